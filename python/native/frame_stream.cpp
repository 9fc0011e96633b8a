#include "frame_stream.h"

#include <time.h>

#include <chrono>
#include <new>

namespace optiport_python {

namespace {

constexpr std::uint32_t kFrameInDestination = 100;

}  // namespace

double monotonicSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

FrameStream::FrameStream(const Sdk& sdk, const CameraDescriptor& camera, PictureShape shape, Mode mode,
                         std::size_t queueDepth, bool rgb)
    : sdk_(sdk),
      camera_(camera),
      shape_(shape),
      mode_(mode),
      rgb_(rgb),
      queueDepth_(mode == Mode::Lending ? 1 : queueDepth),
      destination_(shape.bytes()),
      // Enough recycled buffers for a full queue and the frames the consumer holds meanwhile.
      pool_(std::make_shared<FramePool>(shape.bytes(), queueDepth + 4)) {}

FrameStream::~FrameStream() { stop(); }

std::int32_t FrameStream::start() {
    if (running_) {
        return 1;
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }
    StreamRequestEx request{};
    request.pDestination = destination_.data();
    const std::int32_t result =
        sdk_.VideoOnCallbackStart(&camera_, &request, &FrameStream::onFrame, reinterpret_cast<std::uintptr_t>(this));
    running_ = result != 0;
    return result;
}

void FrameStream::stop() {
    {
        // A read thread kept for a lent frame goes on, and is never kept again: the stop below waits
        // for it to end.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        holding_ = false;
        queue_.clear();
    }
    givenBack_.notify_all();
    if (running_) {
        sdk_.StopVideoStream(&camera_);
        running_ = false;
    }
}

std::optional<Frame> FrameStream::next(double timeoutSeconds) {
    std::unique_lock lock(mutex_);
    if (holding_) {
        holding_ = false;
        givenBack_.notify_all();
    }
    const auto timeout = std::chrono::duration<double>(timeoutSeconds);
    if (!arrived_.wait_for(lock, timeout, [this] { return !queue_.empty(); })) {
        return std::nullopt;
    }
    Frame frame = std::move(queue_.front());
    queue_.pop_front();
    holding_ = mode_ == Mode::Lending;
    return frame;
}

std::int32_t FrameStream::onFrame(const void* /*camera*/, std::uint32_t* eventCode, std::uint32_t* /*zero*/,
                                  std::uint32_t /*unused*/, std::uintptr_t self) {
    reinterpret_cast<FrameStream*>(self)->receive(eventCode != nullptr ? *eventCode : 0);
    return 0;
}

// On the library's read thread: the frame in the destination stays there until this returns.
void FrameStream::receive(std::uint32_t eventCode) {
    Frame frame;
    frame.arrival = monotonicSeconds();
    frame.number = announced_++;
    if (eventCode != kFrameInDestination) {
        ++dropped_;
        return;
    }
    if (mode_ == Mode::Lending) {
        lend(std::move(frame));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (queue_.size() >= queueDepth_) {
            ++dropped_;
            return;
        }
    }
    try {
        frame.pixels = pool_->take();
    } catch (const std::bad_alloc&) {
        ++dropped_;
        return;
    }
    copyRightSideUp(shape_, destination_.data(), frame.pixels.get(), rgb_);
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(frame));
    }
    arrived_.notify_one();
}

// On the library's read thread: hands the frame in the destination to the consumer and keeps the thread
// until the consumer gives it back (asks for the next one) or the stream stops.
void FrameStream::lend(Frame frame) {
    std::unique_lock lock(mutex_);
    if (stopping_) {
        return;
    }
    queue_.push_back(std::move(frame));
    arrived_.notify_one();
    // Taken (out of the queue) and given back (no longer held), or the stream stops.
    givenBack_.wait(lock, [this] { return (queue_.empty() && !holding_) || stopping_; });
}

}  // namespace optiport_python
