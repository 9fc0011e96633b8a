/*
 * Exercises the window message API inside one process: send, post, merged posts, window lookup,
 * destruction, timers, and watching the message descriptor from an outside poll loop.
 * RecordingWindow logs each message its procedure gets and answers kAdd, kRelay and kSlowPost.
 * WindowThread puts one such window on a thread of its own with a getMessage/dispatchMessage loop,
 * so tests can send across threads. A send from the owning thread runs the procedure at once.
 * Posts, timers and sends from other threads wait until the owner fetches or pumps.
 */
#include <atomic>
#include <future>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <poll.h>

#include "ipc_test_support.h"
#include "platform/ipc/event.h"
#include "platform/ipc/message_window.h"

namespace {

using ipctest::IpcTest;
using namespace platform;

// Numbers from WM_USER upward, so they do not clash with system messages such as WM_CREATE or
// WM_TIMER.
constexpr std::uint32_t kAdd = WM_USER;        // returns wParam + lParam
constexpr std::uint32_t kNote = WM_USER + 1;   // recorded
constexpr std::uint32_t kRelay = WM_USER + 2;  // sends kAdd(wParam, 0) to window lParam, returns answer + 100
constexpr std::uint32_t kSlowPost = WM_USER + 3;  // posts kNote to window lParam (if any), then takes 30 ms

// A window whose procedure records what it got and answers the messages above; destroying it ends the
// thread's loop.
struct RecordingWindow {
    // Filled on the window's own thread; other threads read it only after joining that thread.
    std::vector<Message> received;
    WindowHandle handle = 0;
    // With two windows sharing one latch, neither relays until both have reached this point.
    std::latch* meetBeforeRelay = nullptr;  // when set, kRelay waits here before it sends

    // The procedure captures this, so the RecordingWindow must not move or end while its window
    // exists.
    WindowHandle create(const std::string& name = "recording") {
        handle = createWindow(
            "CTestWindow", name,
            [this](WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                   std::intptr_t lParam) -> std::intptr_t {
                // Logged before handling, so WM_CREATE, which arrives during createWindow, comes
                // first in the list.
                received.push_back({window, message, wParam, lParam});
                switch (message) {
                    case kAdd:
                        return static_cast<std::intptr_t>(wParam) + lParam;
                    case kRelay: {
                        if (meetBeforeRelay != nullptr) {
                            meetBeforeRelay->arrive_and_wait();
                        }
                        // A send nested inside the procedure: kRelay(5, w) yields kAdd(5, 0) = 5
                        // from w, then 5 + 100 = 105.
                        auto answer = sendMessage(static_cast<WindowHandle>(lParam), kAdd, wParam, 0);
                        // -1 stands for a failed nested send.
                        return answer ? *answer + 100 : -1;
                    }
                    case kSlowPost:
                        if (lParam != 0) {
                            // The post happens before the sleep, so the note is already waiting
                            // while the sender is still blocked on the answer.
                            postMessage(static_cast<WindowHandle>(lParam), kNote, wParam, 0);
                        }
                        std::this_thread::sleep_for(std::chrono::milliseconds(30));
                        return 0;
                    case WM_DESTROY:
                        // Quit code 5 ends runLoop, and it is also the value pump returns once the
                        // window is destroyed on the current thread.
                        postQuitMessage(5);
                        return 0;
                    default:
                        return defaultWindowProcedure(window, message, wParam, lParam);
                }
            });
        return handle;
    }
    std::vector<std::uint32_t> numbers() const {
        std::vector<std::uint32_t> list;
        for (const Message& message : received) {
            list.push_back(message.message);
        }
        return list;
    }
};

// Runs until getMessage returns anything other than Fetch::Message, such as the quit request that
// WM_DESTROY posts.
void runLoop() {
    Message message;
    while (getMessage(message) == Fetch::Message) {
        dispatchMessage(message);
    }
}

struct WindowThreadOptions {
    std::latch* meetBeforeRelay = nullptr;  // see RecordingWindow
    Event* holdBeforeLoop = nullptr;        // the thread waits for this event before its loop
    // With false, the thread ends right after creating its window (and after the hold, if any),
    // leaving the window without a loop.
    bool loop = true;                       // false: the thread ends instead of running its loop
};

// A thread that owns one RecordingWindow and runs its loop until the window is destroyed.
class WindowThread {
public:
    // The promise blocks the constructor until the thread has created its window, so handle() is
    // valid as soon as construction returns.
    explicit WindowThread(std::string name = "worker", WindowThreadOptions options = {}) : options_(options) {
        // Set before the thread starts, because the window's procedure may read this field from
        // that thread.
        window_.meetBeforeRelay = options.meetBeforeRelay;
        std::promise<WindowHandle> made;
        auto handle = made.get_future();
        thread_ = std::thread([this, name, &made] {
            made.set_value(window_.create(name));
            // The window exists but gets no service until the event is set, which lets tests make
            // the owner look busy.
            if (options_.holdBeforeLoop != nullptr) {
                options_.holdBeforeLoop->wait(kWaitForever);
            }
            if (options_.loop) {
                runLoop();
            }
        });
        handle_ = handle.get();
    }
    ~WindowThread() {
        // joinable() is false when join() was already called, so a test that joined itself is not
        // joined twice.
        if (thread_.joinable()) {
            if (options_.loop) {
                // WM_CLOSE leads to WM_DESTROY (see the end of the cross-thread test), whose quit
                // request ends runLoop so that join can return.
                sendMessage(handle_, WM_CLOSE, 0, 0);
            }
            thread_.join();
        }
    }
    WindowHandle handle() const { return handle_; }
    // Only after join().
    const RecordingWindow& window() const { return window_; }
    void join() { thread_.join(); }

private:
    WindowThreadOptions options_;
    RecordingWindow window_;
    WindowHandle handle_ = 0;
    std::thread thread_;
};

using MessageWindowTest = IpcTest;

TEST_F(MessageWindowTest, SendWithinTheThreadCallsTheProcedureAtOncePostWaitsForTheLoop) {
    RecordingWindow window;
    ASSERT_NE(window.create(), 0u);
    // The send from the owning thread runs the procedure at once (2 + 40 = 42); the post is still
    // queued, so only WM_CREATE and kAdd are logged.
    EXPECT_EQ(sendMessage(window.handle, kAdd, 2, 40), std::optional<std::intptr_t>(42));
    EXPECT_TRUE(postMessage(window.handle, kNote, 1, 0));
    EXPECT_EQ(window.numbers(), (std::vector<std::uint32_t>{WM_CREATE, kAdd}));

    // pump dispatches the queued note and returns nullopt because no quit request is pending.
    EXPECT_EQ(pump(), std::nullopt);
    EXPECT_EQ(window.numbers(), (std::vector<std::uint32_t>{WM_CREATE, kAdd, kNote}));
    EXPECT_TRUE(destroyWindow(window.handle));
    // A second destroy of the same handle fails.
    EXPECT_FALSE(destroyWindow(window.handle));
}

TEST_F(MessageWindowTest, PostedMessagesComeInOrderAndTheQuitRequestAfterThem) {
    RecordingWindow window;
    ASSERT_NE(window.create(), 0u);
    for (std::uintptr_t value : {3u, 1u, 2u}) {
        ASSERT_TRUE(postMessage(window.handle, kNote, value, -static_cast<std::intptr_t>(value)));
    }
    // Requested after the three posts, and fetched only after them.
    postQuitMessage(9);
    Message message;
    for (std::uintptr_t expected : {3u, 1u, 2u}) {
        ASSERT_EQ(getMessage(message), Fetch::Message);
        EXPECT_EQ(message.window, window.handle);
        EXPECT_EQ(message.message, kNote);
        EXPECT_EQ(message.wParam, expected);
        EXPECT_EQ(message.lParam, -static_cast<std::intptr_t>(expected));
    }
    // The quit comes out as WM_QUIT carrying its code 9 in wParam.
    ASSERT_EQ(getMessage(message), Fetch::Quit);
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 9u);
}

TEST_F(MessageWindowTest, PostOnceMergesOnlyWithTheSameMessageStillWaiting) {
    RecordingWindow window;
    ASSERT_NE(window.create(), 0u);
    RecordingWindow other;
    ASSERT_NE(other.create("other"), 0u);
    // Merging applies while an equal message (same window, number, wParam and lParam) is still
    // waiting. Of the six posts, only the second merges, so the window gets kNote, kNote, kAdd,
    // kNote and the other window gets one kNote.
    EXPECT_TRUE(postMessageOnce(window.handle, kNote, 1, 0));
    EXPECT_TRUE(postMessageOnce(window.handle, kNote, 1, 0));  // merged with the first
    EXPECT_TRUE(postMessageOnce(window.handle, kNote, 1, 7));  // other parameters
    EXPECT_TRUE(postMessageOnce(window.handle, kAdd, 1, 0));   // another number
    EXPECT_TRUE(postMessageOnce(other.handle, kNote, 1, 0));   // another window
    EXPECT_TRUE(postMessage(window.handle, kNote, 1, 0));      // a plain post is never merged
    EXPECT_EQ(pump(), std::nullopt);
    EXPECT_EQ(window.numbers(), (std::vector<std::uint32_t>{WM_CREATE, kNote, kNote, kAdd, kNote}));
    EXPECT_EQ(other.numbers(), (std::vector<std::uint32_t>{WM_CREATE, kNote}));

    // The queue is empty now, so this post is queued again: WM_CREATE + 4 + 1 = 6 entries.
    EXPECT_TRUE(postMessageOnce(window.handle, kNote, 1, 0));  // the earlier ones were handled
    EXPECT_EQ(pump(), std::nullopt);
    EXPECT_EQ(window.received.size(), 6u);
    EXPECT_EQ(window.received.back().message, kNote);
}

TEST_F(MessageWindowTest, WindowCanRefuseItsCreation) {
    WindowHandle refused = createWindow(
        "CTestWindow", "refused", [](WindowHandle, std::uint32_t message, std::uintptr_t, std::intptr_t) {
            // A -1 answer to WM_CREATE makes createWindow return 0 and leaves no window that can
            // be found.
            return message == WM_CREATE ? std::intptr_t{-1} : 0;
        });
    EXPECT_EQ(refused, 0u);
    EXPECT_EQ(findWindow("CTestWindow", "refused"), 0u);
}

TEST_F(MessageWindowTest, SendAndPostReachAWindowOfAnotherThread) {
    WindowThread worker;
    ASSERT_NE(worker.handle(), 0u);
    EXPECT_TRUE(postMessage(worker.handle(), kNote, 1, 0));
    EXPECT_TRUE(postMessage(worker.handle(), kNote, 2, 0));
    // 20 + 22 = 42, answered by the worker's loop; the two notes posted before it are handled
    // first, in order.
    EXPECT_EQ(sendMessage(worker.handle(), kAdd, 20, 22), std::optional<std::intptr_t>(42));
    EXPECT_TRUE(postMessage(worker.handle(), WM_CLOSE, 0, 0));  // queued behind the notes
    // Returns once WM_CLOSE has destroyed the window and its quit request has ended the loop.
    worker.join();

    std::vector<Message> notes;
    for (const Message& message : worker.window().received) {
        if (message.message == kNote) {
            notes.push_back(message);
        }
    }
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].wParam, 1u);
    EXPECT_EQ(notes[1].wParam, 2u);
    EXPECT_EQ(worker.window().numbers().back(), WM_DESTROY);
    // The window is gone with its thread: both fail at once.
    EXPECT_EQ(sendMessage(worker.handle(), kAdd, 1, 1, kWaitForever), std::nullopt);
    EXPECT_FALSE(postMessage(worker.handle(), kNote, 1, 0));
}

TEST_F(MessageWindowTest, ASenderHandlesSendsToItsOwnWindowsWhileItWaits) {
    RecordingWindow own;
    ASSERT_NE(own.create("own"), 0u);
    WindowThread worker;
    // The worker's procedure sends back to our window before it answers us.
    EXPECT_EQ(sendMessage(worker.handle(), kRelay, 5, own.handle), std::optional<std::intptr_t>(105));
    EXPECT_EQ(own.numbers(), (std::vector<std::uint32_t>{WM_CREATE, kAdd}));
}

TEST_F(MessageWindowTest, TwoThreadsSendingToEachOtherAtOnceBothComplete) {
    // Count 2: each worker waits in kRelay until the other has arrived too.
    std::latch bothRelaying(2);
    WindowThread first("first", {.meetBeforeRelay = &bothRelaying});
    WindowThread second("second", {.meetBeforeRelay = &bothRelaying});
    // Each worker relays through the other, and neither sends before both are relaying: both are in a
    // send to the other at the same moment.
    std::optional<std::intptr_t> viaFirst;
    std::optional<std::intptr_t> viaSecond;
    // Separate threads, because each send blocks until its relay, which needs the other worker,
    // has finished.
    std::thread a([&] { viaFirst = sendMessage(first.handle(), kRelay, 1, second.handle()); });
    std::thread b([&] { viaSecond = sendMessage(second.handle(), kRelay, 2, first.handle()); });
    a.join();
    b.join();
    // 1 + 100 and 2 + 100: each answer comes from the other worker's kAdd plus the relay's 100.
    EXPECT_EQ(viaFirst, std::optional<std::intptr_t>(101));
    EXPECT_EQ(viaSecond, std::optional<std::intptr_t>(102));
}

TEST_F(MessageWindowTest, SendToAThreadThatDoesNotAnswerGivesUp) {
    Event release = Event::create(EventReset::Manual, false);
    WindowThread busy("busy", {.holdBeforeLoop = &release});  // not running its loop yet
    // The owner is held before its loop, so a 50 ms send cannot be answered.
    EXPECT_EQ(sendMessage(busy.handle(), kAdd, 1, 1, 50), std::nullopt);
    release.set();
    // Once released, the loop answers a new send with 1 + 1 = 2.
    EXPECT_EQ(sendMessage(busy.handle(), kAdd, 1, 1), std::optional<std::intptr_t>(2));
}

TEST_F(MessageWindowTest, WaitingSenderIsReleasedWhenTheOwningThreadEnds) {
    Event leave = Event::create(EventReset::Manual, false);
    // The owner ends without ever handling the send.
    WindowThread owner("leaving", {.holdBeforeLoop = &leave, .loop = false});
    std::thread releaser([&] {
        // The 20 ms delay makes it likely that the send below is already waiting when the owner
        // ends; it must then return nullopt instead of hanging.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        leave.set();
    });
    EXPECT_EQ(sendMessage(owner.handle(), kAdd, 1, 1, kWaitForever), std::nullopt);
    releaser.join();
}

TEST_F(MessageWindowTest, OnlyTheOwningThreadDestroysAWindowAndNothingReachesItAfterwards) {
    WindowThread worker;
    // Destroying the worker's window from this thread fails, and the window keeps answering (1 + 2
    // = 3).
    EXPECT_FALSE(destroyWindow(worker.handle()));
    EXPECT_EQ(sendMessage(worker.handle(), kAdd, 1, 2), std::optional<std::intptr_t>(3));

    RecordingWindow own;
    ASSERT_NE(own.create(), 0u);
    ASSERT_TRUE(postMessage(own.handle, kNote, 1, 0));
    ASSERT_TRUE(destroyWindow(own.handle));
    // After destruction, sends fail at once even without a time limit, and posts fail too.
    EXPECT_EQ(sendMessage(own.handle, kAdd, 1, 2, kWaitForever), std::nullopt);
    EXPECT_FALSE(postMessage(own.handle, kNote, 2, 0));
    EXPECT_EQ(pump(), std::optional<int>(5));  // the quit request from WM_DESTROY; the note is dropped
    EXPECT_EQ(own.numbers(), (std::vector<std::uint32_t>{WM_CREATE, WM_DESTROY}));
}

struct FindCase {
    const char* className;
    const char* windowName;
    int expected;  // index into the created windows, -1 for none
};

TEST_F(MessageWindowTest, FindWindowMatchesClassAndName) {
    WindowHandle helper = createWindow("LINKWELL_Class", "LINKWELL DLL", nullptr);
    WindowHandle view = createWindow("COrvistaView", "view", nullptr);
    WindowHandle gone = createWindow("CGone", "gone", nullptr);
    // Three windows, one of them destroyed below, so a lookup must never return it.
    ASSERT_TRUE(helper && view && gone);
    ASSERT_TRUE(destroyWindow(gone));
    const WindowHandle windows[] = {helper, view};
    const FindCase cases[] = {
        {"LINKWELL_Class", "LINKWELL DLL", 0},
        {"LINKWELL_Class", nullptr, 0},
        {nullptr, "view", 1},
        {nullptr, nullptr, 0},
        {"LINKWELL_Class", "view", -1},
        {"CGone", nullptr, -1},
    };
    for (const FindCase& c : cases) {
        // An index of -1 means findWindow must return 0.
        WindowHandle expected = c.expected < 0 ? 0 : windows[c.expected];
        EXPECT_EQ(findWindow(c.className, c.windowName), expected)
            << (c.className ? c.className : "any") << " / " << (c.windowName ? c.windowName : "any");
    }
}

TEST_F(MessageWindowTest, TimersDeliverTheirIdUntilKilled) {
    RecordingWindow window;
    ASSERT_NE(window.create(), 0u);
    // Timer id 7 every 2 ms; each tick arrives as WM_TIMER with the id in wParam.
    ASSERT_TRUE(setTimer(window.handle, 7, 2));
    Message message;
    int ticks = 0;
    // Takes three ticks straight from the queue; nothing else is posted, so every fetched message
    // is a tick.
    while (ticks < 3 && getMessage(message) == Fetch::Message) {
        EXPECT_EQ(message.message, WM_TIMER);
        EXPECT_EQ(message.wParam, 7u);
        ticks += 1;
    }
    EXPECT_TRUE(killTimer(window.handle, 7));
    // A second kill of the same id fails, since that timer is gone.
    EXPECT_FALSE(killTimer(window.handle, 7));
    // A later timer is the clock: the killed one must not fire before it.
    ASSERT_TRUE(setTimer(window.handle, 8, 40));
    // The 40 ms timer's tick must be the next message; a late tick of timer 7 would show wParam 7
    // here.
    ASSERT_EQ(getMessage(message), Fetch::Message);
    EXPECT_EQ(message.message, WM_TIMER);
    EXPECT_EQ(message.wParam, 8u);
    EXPECT_FALSE(setTimer(0x7fffffff, 1, 10));  // not a window of this thread
}

// Shows how another event loop uses messageFd: poll it for readability, then call pump, which
// handles what is queued without blocking.
TEST_F(MessageWindowTest, OtherEventLoopWatchesTheDescriptorAndPumps) {
    RecordingWindow window;
    ASSERT_NE(window.create(), 0u);
    int fd = messageFd();
    ASSERT_GE(fd, 0);
    // Empties the queue first, so the descriptor starts idle.
    EXPECT_EQ(pump(), std::nullopt);
    pollfd idle{fd, POLLIN, 0};
    EXPECT_EQ(::poll(&idle, 1, 0), 0);  // nothing to do

    std::thread poster([&] { postMessage(window.handle, kNote, 11, 0); });
    pollfd ready{fd, POLLIN, 0};
    // A post from another thread makes the descriptor readable within the 10 s limit.
    EXPECT_EQ(::poll(&ready, 1, 10000), 1);
    poster.join();
    EXPECT_EQ(pump(), std::nullopt);
    EXPECT_EQ(window.numbers(), (std::vector<std::uint32_t>{WM_CREATE, kNote}));

    ASSERT_TRUE(setTimer(window.handle, 1, 1));
    pollfd timer{fd, POLLIN, 0};
    // A due 1 ms timer makes the descriptor readable as well.
    EXPECT_EQ(::poll(&timer, 1, 10000), 1);
    pump();
    EXPECT_EQ(window.numbers().back(), WM_TIMER);
    ASSERT_TRUE(killTimer(window.handle, 1));

    // A send from another thread is handled by the pump too, and the quit request comes out of it.
    std::optional<std::intptr_t> answer;
    std::thread sender([&] { answer = sendMessage(window.handle, kAdd, 4, 5); });
    // The sender blocks until a pump on this thread handles kAdd; the loop polls in 10 ms steps
    // until it has.
    ASSERT_TRUE(ipctest::eventually([&] {
        pollfd watch{fd, POLLIN, 0};
        ::poll(&watch, 1, 10);
        pump();
        return window.numbers().back() == kAdd;
    }));
    sender.join();
    // 4 + 5 = 9 reaches the other thread once the pump has handled the send.
    EXPECT_EQ(answer, std::optional<std::intptr_t>(9));
    postQuitMessage(3);
    // With nothing else queued, pump returns the quit code 3.
    EXPECT_EQ(pump(), std::optional<int>(3));
}

// Work that comes in while this thread is blocked in sendMessage must still leave the descriptor
// readable afterwards, or an outside loop polling it would miss that work.
TEST_F(MessageWindowTest, DescriptorStillShowsWorkThatCameWhileASendWaited) {
    RecordingWindow window;
    ASSERT_NE(window.create(), 0u);
    int fd = messageFd();
    WindowThread worker;
    // Handles anything already pending, so readiness below comes only from what arrives during the
    // send.
    pump();

    // A message posted to us while we wait for the worker's answer.
    ASSERT_EQ(sendMessage(worker.handle(), kSlowPost, 1, window.handle), std::optional<std::intptr_t>(0));
    pollfd posted{fd, POLLIN, 0};
    EXPECT_EQ(::poll(&posted, 1, 0), 1);
    pump();
    EXPECT_EQ(window.numbers().back(), kNote);

    // A timer that fell due while we waited.
    ASSERT_TRUE(setTimer(window.handle, 1, 5));
    // lParam 0: the worker posts nothing and only sleeps.
    ASSERT_EQ(sendMessage(worker.handle(), kSlowPost, 0, 0), std::optional<std::intptr_t>(0));
    pollfd timer{fd, POLLIN, 0};
    EXPECT_EQ(::poll(&timer, 1, 0), 1);
    pump();
    EXPECT_EQ(window.numbers().back(), WM_TIMER);
}

}  // namespace
