// When the transfers of a stream are due, with the time given by the test.
#include "camsim/transfer_clock.h"

#include <gtest/gtest.h>

namespace camsim {
namespace {

using Clock = TransferClock::Clock;
using std::chrono::milliseconds;

// A fixed instant on the test's own time line, an hour past the clock's epoch.
const Clock::time_point kStart = Clock::time_point{} + std::chrono::hours(1);
// 40 ms, the transfer time of one frame at 25 frames per second.
const Clock::duration kPeriod = milliseconds(40);

TEST(TransferClock, TransferTimeIsFramesOverFrameRate) {
    // transferTime(frames, rate) is frames / rate seconds. 2 / 3 truncates to 666 666 666 ns, and
    // 0xFFFFFFFF frames at rate 1 must give that many seconds without 32-bit wrapping.
    EXPECT_EQ(TransferClock::transferTime(1, 25), milliseconds(40));
    EXPECT_EQ(TransferClock::transferTime(33, 1000), milliseconds(33));
    EXPECT_EQ(TransferClock::transferTime(2, 3), std::chrono::nanoseconds(666'666'666));
    EXPECT_EQ(TransferClock::transferTime(0xFFFFFFFF, 1), std::chrono::seconds(0xFFFFFFFF)) << "no wrap";
}

// A reader that asks at the start time gets each transfer in turn. Transfer n is due at start + (n
// + 1) periods, so 0 is due at 40 ms and 3 at 160 ms.
TEST(TransferClock, AReaderAheadWaitsForEachTransferInTurn) {
    TransferClock clock;
    clock.start(kStart, kPeriod);
    for (std::uint64_t n = 0; n < 4; ++n) {
        TransferClock::Slot slot = clock.next(kStart);
        EXPECT_EQ(slot.sequence, n);
        EXPECT_EQ(slot.due, kStart + kPeriod * static_cast<int>(n + 1));
    }
}

TEST(TransferClock, AReaderOnTimeLosesNothing) {
    TransferClock clock;
    clock.start(kStart, kPeriod);
    for (std::uint64_t n = 0; n < 4; ++n) {
        // Each call comes 39 ms after its transfer is due, less than one period late, so no
        // sequence number is skipped.
        Clock::time_point now = kStart + kPeriod * static_cast<int>(n + 1) + milliseconds(39);
        EXPECT_EQ(clock.next(now).sequence, n);
    }
}

TEST(TransferClock, AReaderMoreThanATransferBehindGetsTheNewest) {
    TransferClock clock;
    clock.start(kStart, kPeriod);
    // At 3.5 periods transfers 0, 1 and 2 are complete; the camera holds only the last one.
    TransferClock::Slot late = clock.next(kStart + kPeriod * 3 + milliseconds(20));
    EXPECT_EQ(late.sequence, 2u);
    EXPECT_EQ(late.due, kStart + kPeriod * 3);
    // After catching up, the next transfer follows the newest one: sequence 3, due at 4 periods.
    TransferClock::Slot next = clock.next(late.due);
    EXPECT_EQ(next.sequence, 3u);
    EXPECT_EQ(next.due, kStart + kPeriod * 4);
}

// With a zero period each slot is due at the time asked, and the sequence rises by one per call
// however long the gap.
TEST(TransferClock, AsFastAsPossibleEveryTransferIsDueAtOnce) {
    TransferClock clock;
    clock.start(kStart, Clock::duration::zero());
    for (std::uint64_t n = 0; n < 3; ++n) {
        Clock::time_point now = kStart + milliseconds(500) * static_cast<int>(n);
        TransferClock::Slot slot = clock.next(now);
        EXPECT_EQ(slot.sequence, n) << "none is lost, however late";
        EXPECT_EQ(slot.due, now);
    }
}

TEST(TransferClock, AChangeOfPeriodKeepsCountingAndAStartBeginsAgain) {
    TransferClock clock;
    clock.start(kStart, Clock::duration::zero());
    clock.next(kStart);
    clock.next(kStart);
    // After two zero-period slots, changePeriod keeps the count at 2 and dates the next slot one
    // new period after the time it was given.
    clock.changePeriod(kStart, kPeriod);
    TransferClock::Slot paced = clock.next(kStart);
    EXPECT_EQ(paced.sequence, 2u);
    EXPECT_EQ(paced.due, kStart + kPeriod);
    // start resets the count, so the next slot is 0 again.
    clock.start(kStart, kPeriod);
    EXPECT_EQ(clock.next(kStart).sequence, 0u);
}

}  // namespace
}  // namespace camsim
