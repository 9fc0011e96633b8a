#include "framering/frame_ring.h"

namespace framering {

HeldFrame& HeldFrame::operator=(HeldFrame&& other) noexcept {
    if (this != &other) {
        release();
        ring_ = std::move(other.ring_);
        slot_ = other.slot_;
        data_ = other.data_;
    }
    return *this;
}

void HeldFrame::release() {
    if (ring_ != nullptr) {
        ring_->release(slot_);
        ring_.reset();
        data_ = nullptr;
    }
}

std::shared_ptr<FrameRing> FrameRing::make(std::size_t slots, std::size_t frameBytes) {
    return std::shared_ptr<FrameRing>(new FrameRing(slots, frameBytes));
}

HeldFrame FrameRing::takeLanded() {
    std::optional<SlotBook::HandOver> handOver;
    {
        std::lock_guard guard(lock_);
        handOver = book_.handOverLanded();
    }
    if (!handOver) {
        return {};
    }
    // Both slots are this thread's alone now: the landed one is held by no consumer yet, the next
    // landing one is free of every consumer.
    memory_.handOver(handOver->landed, handOver->nextLanding);
    return HeldFrame(shared_from_this(), handOver->landed, memory_.slot(handOver->landed));
}

void FrameRing::release(std::size_t slot) {
    std::lock_guard guard(lock_);
    book_.release(slot);
}

std::size_t FrameRing::held() const {
    std::lock_guard guard(lock_);
    return book_.held();
}

std::uint64_t FrameRing::dropped() const {
    std::lock_guard guard(lock_);
    return book_.dropped();
}

}  // namespace framering
