/*
 * Paces transfers: transferTime turns frames per transfer and a frame rate into a period. start
 * restarts the numbering with the first slot one period ahead, and next returns each slot's due
 * time and sequence number.
 */
#include "camsim/transfer_clock.h"

#include <algorithm>

namespace camsim {

TransferClock::Clock::duration TransferClock::transferTime(std::uint32_t framesPerTransfer,
                                                           std::uint32_t frameRate) {
    // Below 2^32 frames of a second's 10^9 nanoseconds each: the product fits 64 bits.
    std::uint64_t nanoseconds = std::uint64_t{framesPerTransfer} * 1'000'000'000u / std::max(frameRate, 1u);
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(nanoseconds));
}

void TransferClock::start(Clock::time_point now, Clock::duration period) {
    sequence_ = 0;
    changePeriod(now, period);
}

void TransferClock::changePeriod(Clock::time_point now, Clock::duration period) {
    period_ = period;
    due_ = now + period;
}

TransferClock::Slot TransferClock::next(Clock::time_point now) {
    // A zero period paces nothing: each slot is due at once.
    if (period_ == Clock::duration::zero()) {
        return {now, sequence_++};
    }
    if (now > due_) {
        // Whole missed periods are skipped along with their numbers. For example, with a period of
        // 10 ms, due at 100 and now at 135, lost is 3 and the slot is at 130.
        auto lost = static_cast<std::uint64_t>((now - due_) / period_);
        due_ += period_ * static_cast<Clock::rep>(lost);
        sequence_ += lost;
    }
    Slot slot{due_, sequence_++};
    due_ += period_;
    return slot;
}

}  // namespace camsim
