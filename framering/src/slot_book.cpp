/*
 * Tracks each slot as free, landing or held, keeps the free slots in a first-in, first-out queue,
 * and counts held slots and dropped frames.
 */
#include "framering/slot_book.h"

#include <stdexcept>

namespace framering {

SlotBook::SlotBook(std::size_t slots) : states_(slots, State::Free) {
    if (slots < 2) {
        throw std::invalid_argument("a frame ring needs at least two slots");
    }
    states_[0] = State::Landing;
    for (std::size_t slot = 1; slot < slots; ++slot) {
        free_.push_back(slot);
    }
}

std::optional<SlotBook::HandOver> SlotBook::handOverLanded() {
    if (free_.empty()) {
        ++dropped_;
        return std::nullopt;
    }
    // With 3 slots, slot 0 lands and {1, 2} are free; two hand-overs hold 0 and then 1 while
    // landing moves to 1 and then 2, and a third finds no slot free and drops.
    const HandOver handOver{landing_, free_.front()};
    free_.pop_front();
    states_[handOver.landed] = State::Held;
    states_[handOver.nextLanding] = State::Landing;
    landing_ = handOver.nextLanding;
    ++held_;
    return handOver;
}

bool SlotBook::release(std::size_t slot) {
    if (slot >= states_.size() || states_[slot] != State::Held) {
        return false;
    }
    states_[slot] = State::Free;
    free_.push_back(slot);
    --held_;
    return true;
}

}  // namespace framering
