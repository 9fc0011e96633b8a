// Live video of a simulated camera: a thread that renders frames of the scene at the camera's frame
// rate into the caller's buffer and announces each one by a window message, an event or a callback.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "camera_registers.h"
#include "linkwell/streaming.h"
#include "scene.h"

namespace firewell {

// How the caller learns of each frame.
struct Announcement {
    enum class Kind { message, event, callback };

    Kind kind = Kind::message;
    std::uint32_t window = 0;                  // message: LINKWELL_WM_FRAME_READY is posted here
    int eventFd = -1;                          // event: the 8-byte value 1 is written here
    LinkwellFrameCallback callback = nullptr;  // callback: called with context, code, 0, 0, userValue
    const void* context = nullptr;
    std::uintptr_t userValue = 0;

    // A frame is in the destination.
    void frameDelivered() const;
    // The destination could not take a frame: LINKWELL_WM_FRAME_ERROR with lParam 4, or the callback with
    // LINKWELL_FRAME_NO_ROOM; an event announces nothing.
    void frameDropped() const;
};

struct StreamTarget {
    std::uint8_t* destination = nullptr;
    Saturation saturation;
    Announcement announcement;
};

class FrameStream {
public:
    // Starts the thread; nullptr when no thread can be had. Frames are numbered from `frameCounter`,
    // which the stream advances and which must outlive it.
    static std::unique_ptr<FrameStream> start(const ImageGeometry& geometry, const StreamTarget& target,
                                              std::atomic<std::uint32_t>& frameCounter);

    // Asks the thread to end and waits for it. Must not run on the stream's own thread.
    ~FrameStream();
    FrameStream(const FrameStream&) = delete;
    FrameStream& operator=(const FrameStream&) = delete;

    // Asks the thread to end without waiting; it ends before its next frame (or, asked from inside a
    // callback, once the callback returns).
    void requestStop();
    bool stopRequested() const;
    bool onStreamThread() const;

private:
    FrameStream(const ImageGeometry& geometry, const StreamTarget& target,
                std::atomic<std::uint32_t>& frameCounter);
    void run();

    const ImageGeometry geometry_;
    const StreamTarget target_;
    std::atomic<std::uint32_t>& frameCounter_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    bool stopRequested_ = false;  // guarded by lock_
    std::thread thread_;
};

}  // namespace firewell
