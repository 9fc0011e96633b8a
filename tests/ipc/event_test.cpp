/*
 * Tests platform::Event in its manual- and automatic-reset kinds, both as a local event and as a
 * named one. A table of expected zero-timeout wait results drives one fixed sequence of calls
 * through both kinds of event. The other tests cover wakeups across threads, how waitAny picks an
 * event, moved-from events, sharing by name and removal of the backing file, and signalling
 * between processes through the ipc_peer roles started by ipctest::startPeer. Timing rests on
 * kLongMs, kShortMs and short sleeps.
 */
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ipc_test_support.h"
#include "peer_protocol.h"
#include "platform/ipc/event.h"

namespace {

using ipctest::IpcTest;
using platform::Event;
using platform::EventReset;
using platform::kWaitForever;
using platform::WaitResult;

constexpr int kLongMs = 10000;  // bounds a wait that must succeed; never reached when it works
constexpr int kShortMs = 200;   // lets a wait that must not succeed run out

struct Semantics {
    const char* name;
    EventReset reset;
    bool initiallySignalled;
    WaitResult firstWait;  // before any set()
    WaitResult secondWait;
    WaitResult afterSetFirst;
    WaitResult afterSetSecond;
};

// Automatic events hand out one Signalled result per signal. AutoSet's initial signal is taken by
// the first wait, so the second times out, and after set() only one wait succeeds. Manual events
// stay signalled until they are reset.
const Semantics kSemantics[] = {
    {"ManualSet", EventReset::Manual, true, WaitResult::Signalled, WaitResult::Signalled,
     WaitResult::Signalled, WaitResult::Signalled},
    {"ManualClear", EventReset::Manual, false, WaitResult::Timeout, WaitResult::Timeout,
     WaitResult::Signalled, WaitResult::Signalled},
    {"AutoSet", EventReset::Automatic, true, WaitResult::Signalled, WaitResult::Timeout,
     WaitResult::Signalled, WaitResult::Timeout},
    {"AutoClear", EventReset::Automatic, false, WaitResult::Timeout, WaitResult::Timeout,
     WaitResult::Signalled, WaitResult::Timeout},
};

// Runs the table against one event: two checks, set, two checks, reset, one check.
void checkSemantics(Event& event, const Semantics& c) {
    // wait(0) polls without blocking, so two polls in a row tell the two kinds apart.
    EXPECT_EQ(event.wait(0), c.firstWait);
    EXPECT_EQ(event.wait(0), c.secondWait);
    event.set();
    EXPECT_EQ(event.wait(0), c.afterSetFirst);
    EXPECT_EQ(event.wait(0), c.afterSetSecond);
    // set() followed by reset() must leave every kind unsignalled, including a manual event that
    // would otherwise stay set.
    event.set();
    event.reset();
    EXPECT_EQ(event.wait(0), WaitResult::Timeout);
}

class EventSemantics : public IpcTest, public testing::WithParamInterface<Semantics> {};

TEST_P(EventSemantics, LocalEvent) {
    Event event = Event::create(GetParam().reset, GetParam().initiallySignalled);
    checkSemantics(event, GetParam());
}

TEST_P(EventSemantics, NamedEvent) {
    // The same name is used by every row; each instance creates it afresh, with that row's kind
    // and initial state.
    auto event = Event::createNamed("semantics", GetParam().reset, GetParam().initiallySignalled);
    ASSERT_TRUE(event);
    checkSemantics(*event, GetParam());
}

// Names each instance after its row, such as Table/EventSemantics.LocalEvent/AutoSet.
INSTANTIATE_TEST_SUITE_P(Table, EventSemantics, testing::ValuesIn(kSemantics),
                         [](const auto& row) { return std::string(row.param.name); });

using EventTest = IpcTest;

TEST_F(EventTest, WaitTimesOutOnAnUnsignalledEvent) {
    Event event = Event::create(EventReset::Manual, false);
    EXPECT_EQ(event.wait(30), WaitResult::Timeout);
}

TEST_F(EventTest, SetFromAnotherThreadWakesAnEndlessWait) {
    Event event = Event::create(EventReset::Automatic, false);
    std::atomic<bool> woken{false};
    std::thread waiter([&] { woken = event.wait(kWaitForever) == WaitResult::Signalled; });
    // Makes it likely the waiter is already blocked, so set() exercises the wakeup; if set() came
    // first, the wait would still take the pending signal.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    event.set();
    waiter.join();
    EXPECT_TRUE(woken);
    // The waiter consumed the only signal.
    EXPECT_EQ(event.wait(0), WaitResult::Timeout);  // taken by the waiter
}

TEST_F(EventTest, AutomaticResetReleasesExactlyOneOfTwoWaiters) {
    Event event = Event::create(EventReset::Automatic, false);
    std::atomic<int> released{0};
    auto wait = [&] {
        // Waits 600 ms, so the thread that is not released times out and both joins return.
        if (event.wait(kShortMs * 3) == WaitResult::Signalled) {
            ++released;
        }
    };
    std::thread first(wait);
    std::thread second(wait);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    event.set();
    first.join();
    second.join();
    EXPECT_EQ(released.load(), 1);
}

TEST_F(EventTest, ManualResetReleasesEveryWaiter) {
    Event event = Event::create(EventReset::Manual, false);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        // Some threads may only start waiting after set(); a manual event stays signalled, so they
        // pass as well.
        waiters.emplace_back([&] { released += event.wait(kLongMs) == WaitResult::Signalled ? 1 : 0; });
    }
    event.set();
    for (auto& waiter : waiters) {
        waiter.join();
    }
    EXPECT_EQ(released.load(), 3);
}

TEST_F(EventTest, WaitAnyTakesOnlyTheEventThatReleasedIt) {
    Event first = Event::create(EventReset::Automatic, false);
    Event second = Event::create(EventReset::Automatic, false);
    Event* both[] = {&first, &second};

    second.set();
    auto result = platform::waitAny(both, 0);
    EXPECT_EQ(result.result, WaitResult::Signalled);
    // Index 1 is second, the only signalled event.
    EXPECT_EQ(result.index, 1u);
    // waitAny consumed second's automatic signal.
    EXPECT_EQ(second.wait(0), WaitResult::Timeout);

    first.set();
    second.set();
    result = platform::waitAny(both, 0);
    EXPECT_EQ(result.index, 0u);                       // the lowest index wins
    EXPECT_EQ(second.wait(0), WaitResult::Signalled);  // and the other stays signalled

    // first was taken by waitAny and second by the poll above, so nothing is left.
    EXPECT_EQ(platform::waitAny(both, 20).result, WaitResult::Timeout);

    // second is set while waitAny blocks for up to 10 s.
    std::thread setter([&] { second.set(); });
    result = platform::waitAny(both, kLongMs);
    setter.join();
    EXPECT_EQ(result.result, WaitResult::Signalled);
    EXPECT_EQ(result.index, 1u);
}

TEST_F(EventTest, WaitAnyRefusesMovedFromEvents) {
    Event event = Event::create(EventReset::Manual, true);
    Event taken = std::move(event);
    EXPECT_FALSE(event.valid());
    EXPECT_TRUE(taken.valid());
    Event* list[] = {&event};
    // The moved-from event makes waitAny report Failed instead of waiting.
    EXPECT_EQ(platform::waitAny(list, 0).result, WaitResult::Failed);
    // The moved-to handle keeps the initial signal.
    EXPECT_EQ(taken.wait(0), WaitResult::Signalled);
}

TEST_F(EventTest, NamedEventIsSharedByNameAndGoesWithItsLastHandle) {
    EXPECT_FALSE(Event::openNamed("PNPFunctionUSBEvent_Process-1234_"));
    bool existed = true;
    auto created =
        Event::createNamed("PNPFunctionUSBEvent_Process-1234_", EventReset::Automatic, false, &existed);
    ASSERT_TRUE(created);
    EXPECT_FALSE(existed);
    // existed reports that the name was already taken; the requested kind and initial state are
    // then ignored.
    auto again = Event::createNamed("PNPFunctionUSBEvent_Process-1234_", EventReset::Manual, true, &existed);
    ASSERT_TRUE(again);
    EXPECT_TRUE(existed);
    // Still the unsignalled automatic event made above, not a signalled manual one.
    EXPECT_EQ(again->wait(0), WaitResult::Timeout);  // the existing event's state and kind count

    auto opened = Event::openNamed("PNPFunctionUSBEvent_Process-1234_");
    ASSERT_TRUE(opened);
    opened->set();
    EXPECT_EQ(created->wait(0), WaitResult::Signalled);
    // again is the same automatic event, and created already took the signal.
    EXPECT_EQ(again->wait(0), WaitResult::Timeout);  // automatic reset: taken once

    // A named event has a file under runtimeDir()/events that lasts while any handle is open.
    std::string file = runtimeDir() + "/events/PNPFunctionUSBEvent_Process-1234_";
    struct stat info {};
    created.reset();
    again.reset();
    EXPECT_EQ(::stat(file.c_str(), &info), 0);  // one handle is still open
    opened.reset();
    EXPECT_NE(::stat(file.c_str(), &info), 0);
    EXPECT_FALSE(Event::openNamed("PNPFunctionUSBEvent_Process-1234_"));
}

TEST_F(EventTest, SetInAnotherProcessWakesAWaitHere) {
    auto event = Event::createNamed("change", EventReset::Automatic, false);
    ASSERT_TRUE(event);
    // The peer opens "change", sets it and exits with kDone.
    pid_t setter = ipctest::startPeer({"event-set", "change"});
    ASSERT_GT(setter, 0);
    EXPECT_EQ(event->wait(kLongMs), WaitResult::Signalled);
    EXPECT_EQ(ipctest::waitExit(setter), peer::kDone);
    // The peer's signal was taken by the wait above.
    EXPECT_EQ(event->wait(0), WaitResult::Timeout);
}

TEST_F(EventTest, SetHereReleasesExactlyOneWaitingProcess) {
    auto event = Event::createNamed("change", EventReset::Automatic, false);
    auto firstReady = Event::createNamed("ready-1", EventReset::Manual, false);
    auto secondReady = Event::createNamed("ready-2", EventReset::Manual, false);
    ASSERT_TRUE(event && firstReady && secondReady);
    // Each peer sets its ready event and then waits up to 2000 ms on "change".
    pid_t first = ipctest::startPeer({"event-wait", "change", "ready-1", std::to_string(kShortMs * 10)});
    pid_t second = ipctest::startPeer({"event-wait", "change", "ready-2", std::to_string(kShortMs * 10)});
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    ASSERT_EQ(firstReady->wait(kLongMs), WaitResult::Signalled);
    ASSERT_EQ(secondReady->wait(kLongMs), WaitResult::Signalled);
    // A ready event is set just before the peer's wait, so this sleep closes that gap.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let both reach their wait
    event->set();
    int firstCode = ipctest::waitExit(first);
    int secondCode = ipctest::waitExit(second);
    // Exactly one peer took the single automatic signal; the other must have run out its 2000 ms.
    EXPECT_EQ((firstCode == peer::kDone) + (secondCode == peer::kDone), 1) << firstCode << " " << secondCode;
    EXPECT_EQ((firstCode == peer::kTimedOut) + (secondCode == peer::kTimedOut), 1);
}

}  // namespace
