/*
 * Implements the double-buffered hand-over of live frames. The read thread copies the staging
 * buffer into the back picture and swaps it to the front, and the view reads the front under the
 * same lock. An atomic flag limits announcements to one per read.
 */
#include "frame_exchange.h"

#include <algorithm>
#include <cstring>

namespace orvista {

FrameExchange::FrameExchange(std::function<void()> announce)
    : announce_(std::move(announce)), staging_(new std::uint8_t[kStagingBytes]) {}

FrameExchange::~FrameExchange() {
    // Taking both locks waits for a copy or a paint in progress to finish before the pictures are
    // destroyed.
    std::scoped_lock guard(backLock_, lock_);
}

bool FrameExchange::prepare(const PictureFormat& format) {
    // Refusing oversize formats keeps frameArrived's memcpy within the staging buffer.
    if (format.bytes() == 0 || format.bytes() > kStagingBytes) {
        return false;
    }
    std::scoped_lock guard(backLock_, lock_);
    for (LivePicture& picture : pictures_) {
        picture.format = format;
        picture.pixels.assign(format.bytes(), 0);
        picture.sequence = 0;
    }
    arrived_.store(0, std::memory_order_relaxed);
    return true;
}

void FrameExchange::frameArrived() {
    // Numbering starts at 1, so 0 can mean that no frame has arrived since prepare().
    const std::uint64_t sequence = arrived_.fetch_add(1, std::memory_order_relaxed) + 1;
    {
        std::lock_guard filling(backLock_);
        std::memcpy(back_->pixels.data(), staging_.get(), back_->pixels.size());
        back_->sequence = sequence;
        std::lock_guard guard(lock_);
        std::swap(front_, back_);
    }
    // exchange() returns the previous flag, so only the first frame after a withLatest() call
    // announces.
    if (!announcementPending_.exchange(true)) {
        announce_();
    }
}

void FrameExchange::withLatest(const std::function<void(const LivePicture&)>& reader) {
    // Cleared before the read, so a frame arriving during the read is announced again rather than
    // going unnoticed.
    announcementPending_ = false;
    std::lock_guard guard(lock_);
    reader(*front_);
}

}  // namespace orvista
