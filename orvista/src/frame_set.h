// The captured frame set: 60 slots, each holding one frame's pixels or nothing, with the counters the
// view navigates by (frames captured, current frame, frames deleted). The camera library writes a
// capture straight into the slots through slotTable().
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvista {

inline constexpr unsigned kFrameSlots = 60;

class FrameSet {
public:
    FrameSet() = default;
    FrameSet(const FrameSet&) = delete;
    FrameSet& operator=(const FrameSet&) = delete;
    ~FrameSet();

    // Frees every frame and puts `count` (at most 60) zero-filled frames of width × height × bits / 8
    // bytes into slots 0 to count − 1; the counters become 0. When one frame cannot be had, every slot
    // stays empty and false is returned.
    bool allocate(unsigned count, int width, int height, int bits);
    // Frees every frame; all counters 0.
    void clear();
    // The capture wrote `count` frames into the slots allocated: they become the set, the first current.
    void setCaptured(unsigned count);

    // The 60 slot pointers, the destinations a capture writes to.
    std::uint8_t** slotTable() { return slots_.data(); }
    const std::uint8_t* frame(unsigned slot) const { return slot < kFrameSlots ? slots_[slot] : nullptr; }
    // The format the frames were allocated for.
    int frameWidth() const { return frameWidth_; }
    int frameHeight() const { return frameHeight_; }
    int frameBits() const { return frameBits_; }
    std::size_t frameBytes() const { return frameBytes_; }

    unsigned captured() const { return captured_; }
    unsigned current() const { return current_; }
    unsigned deleted() const { return deleted_; }
    // Every frame of the set was deleted (also true of an empty set).
    bool allDeleted() const { return deleted_ >= captured_; }

    // Moves to the next (previous) slot that holds a frame, wrapping round at the ends. False, and no
    // move, when the set is empty or every frame was deleted.
    bool next();
    bool previous();

    enum class Deletion {
        NothingToDelete,  // every frame was deleted already
        SlotEmpty,        // the current slot holds no frame: nothing happens
        Deleted,          // deleted; the current frame moved on to the next frame of the set
        LastDeleted,      // that was the last frame: the set is empty again, all counters 0
    };
    Deletion deleteCurrent();

private:
    bool step(int direction);
    void freeSlot(unsigned slot);

    std::array<std::uint8_t*, kFrameSlots> slots_{};
    std::size_t frameBytes_ = 0;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    int frameBits_ = 0;
    unsigned captured_ = 0;
    unsigned current_ = 0;
    unsigned deleted_ = 0;
};

}  // namespace orvista
