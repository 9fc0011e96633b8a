// The pure pieces of the message-window transport: frame and registry encodings, the peer rule, the
// timer schedule.
#include <chrono>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/device_wire.h"
#include "platform/ipc/peer_credentials.h"
#include "platform/ipc/timer_schedule.h"
#include "platform/ipc/window_wire.h"

namespace {

using namespace platform;

// getU32 reads one 32-bit word from the encoded bytes. The layout is: kind at offset 0 (Reply
// encodes as 3), window at 4, message at 8, status at 12. wParam takes offsets 16 and 20, low half
// first. lParam starts at 24, and sequence at 32.
TEST(WireFrame, RoundTripsEveryFieldAtItsOffset) {
    WireFrame frame;
    frame.kind = FrameKind::Reply;
    frame.window = 0x11223344;
    frame.message = 1528;
    frame.status = 1;
    frame.wParam = 0x8877665544332211ull;
    frame.lParam = static_cast<std::uint64_t>(std::int64_t{-2});
    frame.sequence = 0x0102030405060708ull;
    auto bytes = encodeFrame(frame);
    EXPECT_EQ(getU32(bytes.data()), 3u);
    EXPECT_EQ(getU32(bytes.data() + 4), 0x11223344u);
    EXPECT_EQ(getU32(bytes.data() + 8), 1528u);
    EXPECT_EQ(getU32(bytes.data() + 12), 1u);
    EXPECT_EQ(getU32(bytes.data() + 16), 0x44332211u);
    EXPECT_EQ(getU32(bytes.data() + 20), 0x88776655u);
    // -2 as a 64-bit value has all-ones in its high half, which is the word at offset 28.
    EXPECT_EQ(getU32(bytes.data() + 28), 0xFFFFFFFFu);
    EXPECT_EQ(getU32(bytes.data() + 32), 0x05060708u);

    auto decoded = decodeFrame(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->kind, FrameKind::Reply);
    EXPECT_EQ(decoded->window, frame.window);
    EXPECT_EQ(decoded->message, frame.message);
    EXPECT_EQ(decoded->wParam, frame.wParam);
    EXPECT_EQ(static_cast<std::int64_t>(decoded->lParam), -2);
    EXPECT_EQ(decoded->sequence, frame.sequence);
}

// Kind values 0, 4 and 0xFFFFFFFF are each written over an encoded frame, and decoding refuses
// every one. A status word of 2 is refused in the same way.
TEST(WireFrame, RefusesUnknownKindsAndStatuses) {
    const std::uint32_t badKinds[] = {0, 4, 0xFFFFFFFF};
    for (std::uint32_t kind : badKinds) {
        auto bytes = encodeFrame({});
        putU32(bytes.data(), kind);
        EXPECT_FALSE(decodeFrame(bytes)) << kind;
    }
    auto bytes = encodeFrame({});
    putU32(bytes.data() + 12, 2);
    EXPECT_FALSE(decodeFrame(bytes));
}

// Cuts to 0, 7, 12 or one byte short are refused, and so is a single extra trailing byte, so
// decoding needs the exact encoded length. Setting the word at offset 8 to one above kMaxEntryText
// is refused as well.
TEST(WindowEntry, RoundTripsAndRefusesDamagedBytes) {
    WindowEntry entry{1234, 1240, "/run/user/1000/linkwell/windows/t1234-1240", "LINKWELL_Class",
                      "LINKWELL DLL"};
    auto bytes = encodeWindowEntry(entry);
    auto decoded = decodeWindowEntry(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pid, 1234);
    EXPECT_EQ(decoded->thread, 1240);
    EXPECT_EQ(decoded->socketPath, entry.socketPath);
    EXPECT_EQ(decoded->className, entry.className);
    EXPECT_EQ(decoded->windowName, entry.windowName);

    EXPECT_TRUE(decodeWindowEntry(encodeWindowEntry({})));  // empty texts are fine
    for (std::size_t cut : {std::size_t{0}, std::size_t{7}, std::size_t{12}, bytes.size() - 1}) {
        EXPECT_FALSE(decodeWindowEntry(std::span(bytes.data(), cut))) << cut;
    }
    auto longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(decodeWindowEntry(longer));
    auto huge = bytes;
    putU32(huge.data() + 8, static_cast<std::uint32_t>(kMaxEntryText + 1));
    EXPECT_FALSE(decodeWindowEntry(huge));
}

// peerAccepted holds only when the two user ids are equal, root with root included. Root is not
// accepted by another user, and another user is not accepted by root. Both ends of a socketpair
// belong to this process, so they count as the same user. An invalid descriptor is refused.
TEST(PeerCredentials, OnlyOurOwnUserIsAccepted) {
    struct Case {
        uid_t peer;
        uid_t own;
        bool accepted;
    };
    const Case cases[] = {
        {1000, 1000, true}, {1001, 1000, false}, {0, 1000, false},
        {1000, 0, false},   {0, 0, true},        {std::numeric_limits<uid_t>::max(), 1000, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(peerAccepted(c.peer, c.own), c.accepted) << c.peer << " to " << c.own;
    }
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(peerIsSameUser(pair[0]));
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_FALSE(peerIsSameUser(-1));
}

using std::chrono::milliseconds;

// set takes a key, a timer id, an interval and the current time; kill removes one timer, and
// killAll removes every timer under a key. Ids 7 and 8 are due at +10 ms and +25 ms. At +100 ms
// each is handed out once, 7 first because it has been due longest. Both are then rescheduled from
// +100 ms, to +110 and +125, and the missed intervals are dropped. Restarting 7 at 50 ms moves the
// earliest due time to 8 at +125. Killing 8 leaves 7 at +150, and killAll(1) empties the schedule.
TEST(TimerSchedule, DeliversEachDueTimerOnceAndSkipsMissedIntervals) {
    TimerSchedule schedule;
    // A fixed point one hour after the clock's epoch, so the test never reads the real clock.
    const auto start = TimerSchedule::Clock::time_point{} + std::chrono::hours(1);
    EXPECT_FALSE(schedule.nextDue());
    schedule.set(1, 7, milliseconds(10), start);
    schedule.set(2, 8, milliseconds(25), start);
    EXPECT_EQ(schedule.nextDue(), start + milliseconds(10));
    EXPECT_FALSE(schedule.takeDue(start + milliseconds(9)));

    // Far behind: each timer comes once, the one due longest first, then both are due an interval later.
    auto late = start + milliseconds(100);
    auto first = schedule.takeDue(late);
    auto second = schedule.takeDue(late);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->id, 7u);
    EXPECT_EQ(second->id, 8u);
    EXPECT_FALSE(schedule.takeDue(late));
    EXPECT_EQ(schedule.nextDue(), late + milliseconds(10));

    schedule.set(1, 7, milliseconds(50), late);  // restart with a new interval
    EXPECT_EQ(schedule.nextDue(), late + milliseconds(25));
    EXPECT_TRUE(schedule.kill(2, 8));
    EXPECT_FALSE(schedule.kill(2, 8));
    EXPECT_EQ(schedule.nextDue(), late + milliseconds(50));
    schedule.killAll(1);
    EXPECT_FALSE(schedule.nextDue());
}

}  // namespace
