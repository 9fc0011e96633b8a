#include "frame_stream.h"

#include <time.h>

#include <chrono>
#include <new>

namespace optiport_python {

namespace {

constexpr std::uint32_t kFrameInDestination = 100;
// Ring slots beyond the queue: the landing one, the one being copied or viewed, and views kept a while.
constexpr std::size_t kSlotsBesideTheQueue = 4;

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
      queueDepth_(queueDepth),
      ring_(framering::FrameRing::make(queueDepth + kSlotsBesideTheQueue, shape.bytes())),
      // Enough recycled buffers for the frames the consumer holds at once, as a rule.
      pool_(std::make_shared<FramePool>(shape.bytes(), kSlotsBesideTheQueue)) {}

FrameStream::~FrameStream() {
    stop();
}

std::int32_t FrameStream::start() {
    if (running_) {
        return 1;
    }
    StreamRequestEx request{};
    request.pDestination = ring_->landing();
    const std::int32_t result = sdk_.VideoOnCallbackStart(&camera_, &request, &FrameStream::onFrame,
                                                          reinterpret_cast<std::uintptr_t>(this));
    running_ = result != 0;
    return result;
}

void FrameStream::stop() {
    if (running_) {
        sdk_.StopVideoStream(&camera_);
        running_ = false;
    }
    std::lock_guard lock(mutex_);
    queue_.clear();
}

std::optional<Frame> FrameStream::next(double timeoutSeconds) {
    Frame frame;
    {
        std::unique_lock lock(mutex_);
        const auto timeout = std::chrono::duration<double>(timeoutSeconds);
        if (!arrived_.wait_for(lock, timeout, [this] { return !queue_.empty(); })) {
            return std::nullopt;
        }
        frame = std::move(queue_.front());
        queue_.pop_front();
    }
    if (mode_ == Mode::Copying) {
        frame.pixels = pool_->take();  // std::bad_alloc goes to Python as MemoryError
        copyRightSideUp(shape_, frame.held.data(), frame.pixels.get(), rgb_);
        frame.held.release();
    }
    return frame;
}

std::int32_t FrameStream::onFrame(const void* /*camera*/, std::uint32_t* eventCode, std::uint32_t* /*zero*/,
                                  std::uint32_t /*unused*/, std::uintptr_t self) {
    reinterpret_cast<FrameStream*>(self)->receive(eventCode != nullptr ? *eventCode : 0);
    return 0;
}

// On the library's read thread, before it writes the next frame.
void FrameStream::receive(std::uint32_t eventCode) {
    Frame frame;
    frame.arrival = monotonicSeconds();
    frame.number = announced_++;
    if (eventCode != kFrameInDestination) {
        ++dropped_;
        return;
    }
    frame.held = ring_->takeLanded();
    if (!frame.held) {
        ++dropped_;  // the consumer holds every slot
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (queue_.size() >= queueDepth_) {
            ++dropped_;
            return;  // the frame's slot goes back to the ring
        }
        queue_.push_back(std::move(frame));
    }
    arrived_.notify_one();
}

}  // namespace optiport_python
