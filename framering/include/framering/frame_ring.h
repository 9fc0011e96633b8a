// A ring of frame buffers that a camera stream writes into and consumers hold without a copy. The stream
// writes every frame into the landing buffer (landing(), the stream's destination); between frames, on
// the stream's thread, takeLanded() hands the frame over as a HeldFrame: its bytes stay where they are,
// unchanged, until the HeldFrame is destroyed, which gives its slot back to the ring. A held slot is out
// of the ring: the stream never writes it. When every slot is held, the landed frame is dropped and
// counted, and the next one lands over it; no frame is ever torn or overwritten while held.
//
// The ring lives as long as its last HeldFrame, so frames may outlive the stream and whoever started it,
// and may be given back from any thread, in any order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "framering/slot_book.h"
#include "framering/slot_memory.h"

namespace framering {

class FrameRing;

// One frame held out of its ring; empty when default-made or moved from.
class HeldFrame {
public:
    HeldFrame() = default;
    HeldFrame(HeldFrame&&) noexcept = default;
    HeldFrame& operator=(HeldFrame&& other) noexcept;
    HeldFrame(const HeldFrame&) = delete;
    HeldFrame& operator=(const HeldFrame&) = delete;
    ~HeldFrame() { release(); }

    explicit operator bool() const { return ring_ != nullptr; }
    // The frame's bytes (the ring's frame size), as the stream wrote them; the holder may change them.
    std::uint8_t* data() const { return data_; }
    std::size_t slot() const { return slot_; }
    // Gives the slot back now (the destructor does it otherwise).
    void release();

private:
    friend class FrameRing;
    HeldFrame(std::shared_ptr<FrameRing> ring, std::size_t slot, std::uint8_t* data)
        : ring_(std::move(ring)), slot_(slot), data_(data) {}

    std::shared_ptr<FrameRing> ring_;
    std::size_t slot_ = 0;
    std::uint8_t* data_ = nullptr;
};

class FrameRing : public std::enable_shared_from_this<FrameRing> {
public:
    // `slots` (at least 2) buffers of `frameBytes`: the landing slot, and those consumers may hold at
    // once. Throws std::bad_alloc when the memory cannot be had.
    static std::shared_ptr<FrameRing> make(std::size_t slots, std::size_t frameBytes);

    // Where the stream writes its frames: the same address for the ring's whole life.
    std::uint8_t* landing() const { return memory_.landing(); }
    std::size_t frameBytes() const { return memory_.frameBytes(); }
    // Whether hand-overs move pages rather than copy (see slot_memory.h).
    bool movesPages() const { return memory_.movesPages(); }

    // On the stream's thread, after a frame is complete in landing() and before the next one is
    // written: the frame, held; empty when every slot is held (the frame is dropped).
    HeldFrame takeLanded();

    std::size_t held() const;
    std::uint64_t dropped() const;

private:
    friend class HeldFrame;
    FrameRing(std::size_t slots, std::size_t frameBytes) : book_(slots), memory_(slots, frameBytes) {}
    void release(std::size_t slot);

    mutable std::mutex lock_;  // guards book_
    SlotBook book_;
    SlotMemory memory_;
};

}  // namespace framering
