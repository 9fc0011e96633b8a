// Live video from one camera as a queue of frames. The library converts every frame into one image
// buffer and calls a function on its read thread; the next frame overwrites that buffer as soon as the
// function returns. So that no frame is ever seen half overwritten, a stream works in one of two ways:
// - copying: the function copies the frame, right side up, into a buffer of its own; frames wait in a
//   queue of bounded depth for the consumer, and a frame that finds the queue full is dropped and
//   counted;
// - lending: the function keeps the read thread until the consumer asks for the next frame, and the
//   consumer reads the frame in the library's buffer itself (no copy; one frame at a time).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "frames.h"
#include "sdk.h"

namespace optiport_python {

struct Frame {
    FramePool::Buffer pixels;  // right side up, grey or colour in the stream's order; empty when lent
    std::uint64_t number = 0;  // counted from 0 at the start, dropped frames included
    double arrival = 0;        // CLOCK_MONOTONIC seconds when the library announced it
};

// Seconds on the clock of Python's time.monotonic().
double monotonicSeconds();

class FrameStream {
public:
    enum class Mode { Copying, Lending };

    // `rgb`: copied colour frames in R, G, B order rather than the library's B, G, R.
    FrameStream(const Sdk& sdk, const CameraDescriptor& camera, PictureShape shape, Mode mode,
                std::size_t queueDepth, bool rgb);
    ~FrameStream();
    FrameStream(const FrameStream&) = delete;
    FrameStream& operator=(const FrameStream&) = delete;

    // The result of VideoOnCallbackStart: non-zero when the stream runs.
    std::int32_t start();
    // Stops the stream; no frame arrives after it returns. Harmless when not running.
    void stop();
    // The next frame, waiting up to `timeoutSeconds` for it; nullopt when none came. When lending, this
    // first gives the frame lent before back to the library.
    std::optional<Frame> next(double timeoutSeconds);
    // The library's image buffer, bottom row first: where a lent frame is.
    const std::uint8_t* destination() const { return destination_.data(); }

    const PictureShape& shape() const { return shape_; }
    std::shared_ptr<FramePool> pool() const { return pool_; }
    std::uint64_t announced() const { return announced_; }
    std::uint64_t dropped() const { return dropped_; }

private:
    static std::int32_t onFrame(const void* camera, std::uint32_t* eventCode, std::uint32_t* zero,
                                std::uint32_t unused, std::uintptr_t self);
    void receive(std::uint32_t eventCode);
    void lend(Frame frame);

    const Sdk& sdk_;
    CameraDescriptor camera_;
    const PictureShape shape_;
    const Mode mode_;
    const bool rgb_;
    const std::size_t queueDepth_;
    std::vector<std::uint8_t> destination_;  // the library's image buffer
    std::shared_ptr<FramePool> pool_;
    bool running_ = false;

    std::mutex mutex_;  // guards queue_, holding_ and stopping_
    std::condition_variable arrived_;
    std::condition_variable givenBack_;
    std::deque<Frame> queue_;
    bool holding_ = false;   // the consumer holds a lent frame; the read thread waits until it is given back
    bool stopping_ = false;  // no frame is lent or waited for any more
    std::atomic<std::uint64_t> announced_{0};
    std::atomic<std::uint64_t> dropped_{0};
};

}  // namespace optiport_python
