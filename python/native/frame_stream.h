// Live video from one camera as a queue of frames. The library converts every frame into the landing
// buffer of a frame ring (framering/frame_ring.h) and calls a function on its read thread, which takes
// the frame out of the ring where it landed, no copy, and queues it; a frame that finds the queue full,
// or the ring with every slot held, is dropped and counted. The consumer's thread then either copies the
// frame right side up into an array buffer of its own and gives the slot back (copying), or keeps the
// held frame for a view of it that gives the slot back when it goes (viewing). The read thread never
// waits for the consumer, and no held frame is ever written.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "framering/frame_ring.h"
#include "frames.h"
#include "sdk.h"

namespace optiport_python {

struct Frame {
    FramePool::Buffer pixels;   // copying: right side up, grey or colour in the stream's order
    framering::HeldFrame held;  // viewing: the frame where it landed, bottom row first, B, G, R
    std::uint64_t number = 0;   // counted from 0 at the start, dropped frames included
    double arrival = 0;         // CLOCK_MONOTONIC seconds when the library announced it
};

// Seconds on the clock of Python's time.monotonic().
double monotonicSeconds();

class FrameStream {
public:
    enum class Mode { Copying, Viewing };

    // `rgb`: copied colour frames in R, G, B order rather than the library's B, G, R. The ring has room
    // for a full queue, the frame being copied and, when viewing, a few views the consumer keeps.
    FrameStream(const Sdk& sdk, const CameraDescriptor& camera, PictureShape shape, Mode mode,
                std::size_t queueDepth, bool rgb);
    ~FrameStream();
    FrameStream(const FrameStream&) = delete;
    FrameStream& operator=(const FrameStream&) = delete;

    // The result of VideoOnCallbackStart: non-zero when the stream runs.
    std::int32_t start();
    // Stops the stream; no frame arrives after it returns. Frames held elsewhere stay valid. Harmless
    // when not running.
    void stop();
    // The next frame, waiting up to `timeoutSeconds` for it; nullopt when none came.
    std::optional<Frame> next(double timeoutSeconds);

    const PictureShape& shape() const { return shape_; }
    std::shared_ptr<FramePool> pool() const { return pool_; }
    std::uint64_t announced() const { return announced_; }
    std::uint64_t dropped() const { return dropped_; }

private:
    static std::int32_t onFrame(const void* camera, std::uint32_t* eventCode, std::uint32_t* zero,
                                std::uint32_t unused, std::uintptr_t self);
    void receive(std::uint32_t eventCode);

    const Sdk& sdk_;
    CameraDescriptor camera_;
    const PictureShape shape_;
    const Mode mode_;
    const bool rgb_;
    const std::size_t queueDepth_;
    std::shared_ptr<framering::FrameRing> ring_;  // the library's destination
    std::shared_ptr<FramePool> pool_;
    bool running_ = false;

    std::mutex mutex_;  // guards queue_
    std::condition_variable arrived_;
    std::deque<Frame> queue_;
    std::atomic<std::uint64_t> announced_{0};
    std::atomic<std::uint64_t> dropped_{0};
};

}  // namespace optiport_python
