/*
 * Owns up to 60 frame buffers, made with new[] and freed with delete[], and the counters that
 * navigation uses. allocate has to run before a capture writes into the slots through slotTable().
 * setCaptured then says how many frames were written. next, previous and deleteCurrent move
 * current_ only among slots that still hold a frame.
 */
#include "frame_set.h"

#include <new>

namespace orvista {

FrameSet::~FrameSet() {
    clear();
}

void FrameSet::freeSlot(unsigned slot) {
    delete[] slots_[slot];
    // A null slot marks a deleted or free frame: step skips it, deleteCurrent reports it, and
    // clear can free it again harmlessly.
    slots_[slot] = nullptr;
}

void FrameSet::clear() {
    for (unsigned slot = 0; slot < kFrameSlots; ++slot) {
        freeSlot(slot);
    }
    captured_ = current_ = deleted_ = 0;
}

bool FrameSet::allocate(unsigned count, int width, int height, int bits) {
    clear();
    if (count > kFrameSlots || width <= 0 || height <= 0 || bits <= 0) {
        return false;
    }
    // Computed in size_t, e.g. 1280 × 1024 × 24 / 8 = 3 932 160 bytes per frame.
    frameBytes_ = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                  static_cast<std::size_t>(bits) / 8;
    frameWidth_ = width;
    frameHeight_ = height;
    frameBits_ = bits;
    for (unsigned slot = 0; slot < count; ++slot) {
        // The () zero-fills the frame, and nothrow gives null instead of an exception; the slots
        // filled so far are then freed by clear.
        slots_[slot] = new (std::nothrow) std::uint8_t[frameBytes_]();
        if (slots_[slot] == nullptr) {
            clear();
            return false;
        }
    }
    return true;
}

void FrameSet::setCaptured(unsigned count) {
    captured_ = count <= kFrameSlots ? count : kFrameSlots;
    current_ = 0;
    deleted_ = 0;
}

bool FrameSet::step(int direction) {
    if (captured_ == 0 || allDeleted()) {
        return false;
    }
    // At most one round through the set, so slots that were emptied some other way cannot loop for good.
    for (unsigned tried = 0; tried < captured_; ++tried) {
        if (direction > 0) {
            current_ = current_ + 1 >= captured_ ? 0 : current_ + 1;
        } else {
            // With 5 frames captured, previous from frame 0 wraps round to frame 4.
            current_ = current_ == 0 ? captured_ - 1 : current_ - 1;
        }
        if (slots_[current_] != nullptr) {
            return true;
        }
    }
    return false;
}

bool FrameSet::next() {
    return step(+1);
}

bool FrameSet::previous() {
    return step(-1);
}

FrameSet::Deletion FrameSet::deleteCurrent() {
    if (allDeleted()) {
        return Deletion::NothingToDelete;
    }
    if (slots_[current_] == nullptr) {
        return Deletion::SlotEmpty;
    }
    freeSlot(current_);
    ++deleted_;
    if (allDeleted()) {
        captured_ = current_ = deleted_ = 0;
        return Deletion::LastDeleted;
    }
    // The freed slot is now null, so the step lands on the next frame that remains.
    step(+1);
    return Deletion::Deleted;
}

}  // namespace orvista
