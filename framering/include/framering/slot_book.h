// Which slot of a frame ring is what: one slot is the landing slot, where the stream writes its frames,
// the others are free or held by a consumer. A landed frame is handed over by making the landing slot
// held and a free slot the landing slot; with no free slot the frame is dropped and counted, and the
// next frame lands in the same slot, which no consumer holds. So a held slot is never written. Pure
// bookkeeping: no memory, no locking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace framering {

class SlotBook {
public:
    struct HandOver {
        std::size_t landed;       // the slot that holds the frame, now held
        std::size_t nextLanding;  // the slot the next frames land in
    };

    // `slots`: at least 2. Slot 0 is the first landing slot; the others are free.
    explicit SlotBook(std::size_t slots);

    std::size_t landing() const { return landing_; }
    // Hands the frame in the landing slot over; nothing (the frame is dropped) when no slot is free.
    // Free slots are taken in the order they were given back, the longest free first.
    std::optional<HandOver> handOverLanded();
    // Gives a held slot back. False, changing nothing, for a slot that is not held.
    bool release(std::size_t slot);

    std::size_t held() const { return held_; }
    std::uint64_t dropped() const { return dropped_; }

private:
    enum class State : std::uint8_t { Free, Landing, Held };

    std::vector<State> states_;
    std::deque<std::size_t> free_;  // longest free first
    std::size_t landing_ = 0;
    std::size_t held_ = 0;
    std::uint64_t dropped_ = 0;
};

}  // namespace framering
