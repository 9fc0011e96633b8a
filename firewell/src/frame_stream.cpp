/*
 * Renders a simulated camera's live video on its own thread and tells the caller about each frame.
 * start() builds the stream and launches run() while holding lock_, so the new thread cannot begin
 * until thread_ has been assigned. run() sleeps until each frame is due. It renders into the
 * destination and announces delivery when the whole range is writable, and announces a drop
 * otherwise. requestStop() sets the flag under lock_ and wakes the thread; the destructor does the
 * same and then joins.
 */
#include "frame_stream.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include <unistd.h>

#include "platform/ipc/message_window.h"
#include "platform/memory_check.h"

namespace firewell {

namespace {

constexpr std::intptr_t kNoRoomReason = 4;

// eventCode and zero are locals because the callback takes pointers to them; those pointers are
// valid only for the length of the call.
void callBack(const Announcement& announcement, std::uint32_t code) {
    std::uint32_t eventCode = code;
    std::uint32_t zero = 0;
    announcement.callback(announcement.context, &eventCode, &zero, 0, announcement.userValue);
}

}  // namespace

void Announcement::frameDelivered() const {
    switch (kind) {
        case Kind::message:
            platform::postMessage(window, LINKWELL_WM_FRAME_READY, 0, 0);
            break;
        case Kind::event: {
            const std::uint64_t one = 1;
            // The result is ignored, so a failed write leaves that frame unannounced.
            [[maybe_unused]] const ssize_t written = ::write(eventFd, &one, sizeof(one));
            break;
        }
        case Kind::callback:
            callBack(*this, LINKWELL_FRAME_DELIVERED);
            break;
    }
}

void Announcement::frameDropped() const {
    switch (kind) {
        case Kind::message:
            platform::postMessage(window, LINKWELL_WM_FRAME_ERROR, 0, kNoRoomReason);
            break;
        case Kind::event:
            // frameDelivered writes the same value 1, so any write here would look like a
            // delivered frame; an event therefore announces nothing for a drop.
            break;
        case Kind::callback:
            callBack(*this, LINKWELL_FRAME_NO_ROOM);
            break;
    }
}

FrameStream::FrameStream(const ImageGeometry& geometry, const StreamTarget& target,
                         std::atomic<std::uint32_t>& frameCounter)
    : geometry_(geometry), target_(target), frameCounter_(frameCounter) {}

std::unique_ptr<FrameStream> FrameStream::start(const ImageGeometry& geometry, const StreamTarget& target,
                                                std::atomic<std::uint32_t>& frameCounter) {
    std::unique_ptr<FrameStream> stream(new FrameStream(geometry, target, frameCounter));
    // The thread waits for lock_ before it runs, so it sees thread_ complete.
    std::lock_guard guard(stream->lock_);
    try {
        stream->thread_ = std::thread([raw = stream.get()] { raw->run(); });
    } catch (const std::system_error&) {
        return nullptr;
    }
    return stream;
}

FrameStream::~FrameStream() {
    requestStop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void FrameStream::requestStop() {
    {
        std::lock_guard guard(lock_);
        stopRequested_ = true;
    }
    wake_.notify_all();
}

bool FrameStream::stopRequested() const {
    std::lock_guard guard(lock_);
    return stopRequested_;
}

// Locks lock_ because start() assigns thread_ while the new thread may already be running.
bool FrameStream::onStreamThread() const {
    std::lock_guard guard(lock_);
    return thread_.get_id() == std::this_thread::get_id();
}

void FrameStream::run() {
    using Clock = std::chrono::steady_clock;
    // The period is the length of one frame, for example 7.5 frames per second gives about 133.3
    // ms.
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / geometry_.framesPerSecond));
    auto due = Clock::now() + period;
    std::unique_lock guard(lock_);
    // wait_until returns true once stopRequested_ holds, including a stop that arrives during the
    // wait, and false on a timeout. The lock is released while rendering, so requestStop() called
    // from inside a callback does not deadlock.
    while (!wake_.wait_until(guard, due, [this] { return stopRequested_; })) {
        guard.unlock();
        // Checks the full geometry_.bytes() range before every frame, so a buffer that cannot take
        // the frame gets a drop announcement instead of a write.
        if (platform::isWritableRange(target_.destination, geometry_.bytes())) {
            renderFrame(geometry_, frameCounter_++, target_.saturation.tableNow(), target_.destination);
            target_.announcement.frameDelivered();
        } else {
            target_.announcement.frameDropped();
        }
        // A stream that falls behind its rate goes on from now instead of catching up.
        due = std::max(due + period, Clock::now());
        guard.lock();
    }
}

}  // namespace firewell
