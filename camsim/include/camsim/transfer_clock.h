// When the transfers of a stream are due, and which frames they carry. Pure: the time comes in from
// the caller.
//
// A camera streaming at its frame rate finishes a transfer of f frames every f / rate seconds after the
// stream starts; a camera streaming as fast as possible has the next one ready whenever it is asked. A
// camera holds one finished transfer: a reader that falls more than a transfer behind finds the ones it
// missed lost, and gets the newest one due, so that the scene keeps moving with the clock.
#pragma once

#include <chrono>
#include <cstdint>

namespace camsim {

class TransferClock {
public:
    using Clock = std::chrono::steady_clock;

    struct Slot {
        Clock::time_point due;   // when the transfer is complete
        std::uint64_t sequence;  // its number in the stream: 0, 1, 2, ... (numbers of lost ones skipped)
    };

    // The transfer time of f frames at `frameRate` frames per second (at least 1).
    static Clock::duration transferTime(std::uint32_t framesPerTransfer, std::uint32_t frameRate);

    // A new stream at `now`: transfer 0 is due one `period` later; a period of zero streams as fast as
    // possible.
    void start(Clock::time_point now, Clock::duration period);
    // Changes the period from `now` on: the next transfer is due one new period after `now`.
    void changePeriod(Clock::time_point now, Clock::duration period);
    // The transfer a read at `now` receives; the one after it comes a period later.
    Slot next(Clock::time_point now);

private:
    Clock::time_point due_{};
    Clock::duration period_{};
    std::uint64_t sequence_ = 0;
};

}  // namespace camsim
