/*
 * Checks that windows, sends and posts work between processes, using the ipc_peer program whose
 * windows answer the messages of peer_protocol.h. ServingPeer starts a peer in serve mode and
 * waits until both of its windows can be found. On destruction it kills and reaps the peer, unless
 * exitCode has already reaped it. The tests cover plain traffic, nested and crossing sends, dead
 * and stopped peers, and a peer that sends while it exits. IpcTest gives each test its own runtime
 * directory, which the peers inherit through the environment.
 */
#include <atomic>
#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>

#include "ipc_test_support.h"
#include "peer_protocol.h"
#include "platform/ipc/event.h"
#include "platform/ipc/message_window.h"

namespace {

using ipctest::IpcTest;
using namespace platform;

constexpr const char* kPeerClass = "CPeerWindow";

// Starts an ipc_peer serving windows "<name>" and "<name>-2" and finds them.
class ServingPeer {
public:
    explicit ServingPeer(const std::string& name) : name_(name) {
        pid_ = ipctest::startPeer({"serve", kPeerClass, name});
        // The result of eventually is not checked here; if the windows never appear, main_ or
        // second_ stays 0, and each test asserts on main() instead.
        ipctest::eventually([&] {
            main_ = findWindow(kPeerClass, name_.c_str());
            second_ = findWindow(kPeerClass, (name_ + "-2").c_str());
            return main_ != 0 && second_ != 0;
        });
    }
    ~ServingPeer() {
        // pid_ is -1 after exitCode() or a failed start, so a peer that is already reaped or was
        // never started gets no signal.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ipctest::waitExit(pid_);
        }
    }
    pid_t pid() const { return pid_; }
    WindowHandle main() const { return main_; }
    WindowHandle second() const { return second_; }
    // Waits for the peer's exit; its exit code.
    int exitCode() { return ipctest::waitExit(std::exchange(pid_, -1)); }

private:
    std::string name_;
    pid_t pid_ = -1;
    WindowHandle main_ = 0;
    WindowHandle second_ = 0;
};

using MessageWindowProcessTest = IpcTest;

TEST_F(MessageWindowProcessTest, SendAndPostReachAWindowOfAnotherProcess) {
    ServingPeer peerProcess("served");
    ASSERT_NE(peerProcess.main(), 0u);
    WindowHandle own = createWindow("COwn", "own", nullptr);
    ASSERT_NE(own, 0u);
    EXPECT_NE(own, peerProcess.main());  // handles are unique across processes
    EXPECT_NE(own, peerProcess.second());

    // 2 + (-44) = -42: a negative lParam comes back with its sign.
    EXPECT_EQ(sendMessage(peerProcess.main(), peer::kAdd, 2, -44), std::optional<std::intptr_t>(-42));
    const std::uintptr_t wide = std::uintptr_t{1} << 40;  // wParam keeps its 64 bits on the way
    // 2^40 + 1 = 1099511627777, which only fits if wParam and the result keep their upper 32 bits.
    EXPECT_EQ(sendMessage(peerProcess.main(), peer::kAdd, wide, 1), std::optional<std::intptr_t>(wide + 1));
    for (std::uint64_t value : {5u, 3u, 9u}) {
        ASSERT_TRUE(postMessage(peerProcess.main(), peer::kRecord, value, 0));
    }
    // Sent messages overtake posted ones (as on Windows), so the digest is asked until the posts are in.
    const auto digest = std::optional<std::intptr_t>(static_cast<std::intptr_t>(peer::digestOf({5, 3, 9})));
    // ((5 * 31 + 3) * 31) + 9 = 4907 is expected once all three posts have been recorded in order.
    EXPECT_TRUE(
        ipctest::eventually([&] { return sendMessage(peerProcess.main(), peer::kDigest, 0, 0) == digest; }));

    // Closing the second window leaves the process serving; messages to it fail at once.
    EXPECT_EQ(sendMessage(peerProcess.second(), WM_CLOSE, 0, 0), std::optional<std::intptr_t>(0));
    // kWaitForever shows that the failure comes from the closed window at once, not from a time
    // limit.
    EXPECT_EQ(sendMessage(peerProcess.second(), peer::kAdd, 1, 1, kWaitForever), std::nullopt);
    EXPECT_FALSE(postMessage(peerProcess.second(), peer::kRecord, 1, 0));
    EXPECT_EQ(sendMessage(peerProcess.main(), peer::kAdd, 1, 1), std::optional<std::intptr_t>(2));

    // Closing the main window ends the peer's loop, so it exits with kDone and leaves no window of
    // its class.
    ASSERT_TRUE(postMessage(peerProcess.main(), WM_CLOSE, 0, 0));
    EXPECT_EQ(peerProcess.exitCode(), peer::kDone);
    EXPECT_EQ(findWindow(kPeerClass, nullptr), 0u);
}

// kAskBack(21, own) makes the peer send kAdd(21, 0) to our window. Our procedure answers 42, and
// the peer adds 1000, giving 1042. This only completes if our blocked sendMessage handles that
// incoming send.
TEST_F(MessageWindowProcessTest, ProcessWaitingForOurAnswerHandlesOurNestedSend) {
    ServingPeer peerProcess("nested");
    ASSERT_NE(peerProcess.main(), 0u);
    WindowHandle own = createWindow(
        "COwn", "own",
        [](WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
            return message == peer::kAdd ? static_cast<std::intptr_t>(wParam) * 2
                                         : defaultWindowProcedure(window, message, wParam, lParam);
        });
    ASSERT_NE(own, 0u);
    // The peer's procedure sends kAdd to our window while we wait for its answer.
    EXPECT_EQ(sendMessage(peerProcess.main(), peer::kAskBack, 21, own), std::optional<std::intptr_t>(1042));
}

TEST_F(MessageWindowProcessTest, TwoProcessesSendingToEachOtherAtTheSameMomentBothComplete) {
    std::atomic<bool> peerAsked{false};
    WindowHandle own = createWindow(
        "COwn", "own",
        [&](WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
            if (message == peer::kAdd) {
                peerAsked = true;
                return static_cast<std::intptr_t>(wParam) + lParam;
            }
            return defaultWindowProcedure(window, message, wParam, lParam);
        });
    // A manual-reset event, unset at first; it is named so that the child can open it from its
    // arguments.
    auto go = Event::createNamed("go", EventReset::Manual, false);
    ASSERT_TRUE(own != 0 && go);
    pid_t child = ipctest::startPeer({"mutual", kPeerClass, "mutual", "COwn", "own", "go"});
    WindowHandle peerWindow = 0;
    ASSERT_TRUE(ipctest::eventually([&] { return (peerWindow = findWindow(kPeerClass, "mutual")) != 0; }));

    // Setting the event lets the peer start its send to us while we start ours to it, so both
    // sends are under way at once.
    go->set();
    // 30 + 12 = 42 from the peer's window.
    EXPECT_EQ(sendMessage(peerWindow, peer::kAdd, 30, 12), std::optional<std::intptr_t>(42));
    // The peer's send may still be on its way: serve it.
    EXPECT_TRUE(ipctest::eventually([&] {
        // Waits up to 10 ms for the message descriptor, then pump serves whatever came, including
        // the peer's kAdd to our window.
        pollfd watch{messageFd(), POLLIN, 0};
        ::poll(&watch, 1, 10);
        pump();
        return peerAsked.load();
    }));
    ASSERT_TRUE(postMessage(peerWindow, WM_CLOSE, 0, 0));
    EXPECT_EQ(ipctest::waitExit(child), peer::kDone);
}

TEST_F(MessageWindowProcessTest, SendToADeadProcessFailsAtOnce) {
    ServingPeer peerProcess("killed");
    ASSERT_NE(peerProcess.main(), 0u);
    ::kill(peerProcess.pid(), SIGKILL);
    // Reaps the killed peer, so by the time of the send below the process is fully gone.
    peerProcess.exitCode();
    // Its registry entry is still there, but nobody listens: no waiting, even without a time limit.
    EXPECT_EQ(sendMessage(peerProcess.main(), peer::kAdd, 1, 1, kWaitForever), std::nullopt);
    EXPECT_FALSE(postMessage(peerProcess.main(), peer::kRecord, 1, 0));
    // The dead process's window can no longer be found.
    EXPECT_EQ(findWindow(kPeerClass, "killed"), 0u);
}

TEST_F(MessageWindowProcessTest, SendToAProcessThatDoesNotAnswerGivesUp) {
    ServingPeer peerProcess("stopped");
    ASSERT_NE(peerProcess.main(), 0u);
    ASSERT_EQ(::kill(peerProcess.pid(), SIGSTOP), 0);
    int status = 0;
    // waitpid with WUNTRACED returning the pid confirms the stop before the send, so the 100 ms
    // limit is sure to run out.
    ASSERT_EQ(::waitpid(peerProcess.pid(), &status, WUNTRACED), peerProcess.pid());  // it has stopped
    EXPECT_EQ(sendMessage(peerProcess.main(), peer::kAdd, 1, 1, 100), std::nullopt);
    ASSERT_EQ(::kill(peerProcess.pid(), SIGCONT), 0);
    // The late answer to the abandoned send is not taken for the answer to this one.
    EXPECT_EQ(sendMessage(peerProcess.main(), peer::kAdd, 2, 2), std::optional<std::intptr_t>(4));
}

TEST_F(MessageWindowProcessTest, PeerDyingDuringASendReleasesTheSender) {
    ServingPeer peerProcess("dying");
    ASSERT_NE(peerProcess.main(), 0u);
    WindowHandle own = createWindow(
        "COwn", "own",
        [&](WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
            if (message == peer::kAdd) {
                ::kill(peerProcess.pid(), SIGKILL);  // the peer dies while it waits for this answer
            }
            return defaultWindowProcedure(window, message, wParam, lParam);
        });
    ASSERT_NE(own, 0u);
    // The peer's kAskBack sends kAdd to our window, and our procedure kills the peer while it
    // waits. Our outer send must come back with nullopt even though it has no time limit.
    EXPECT_EQ(sendMessage(peerProcess.main(), peer::kAskBack, 1, own, kWaitForever), std::nullopt);
}

TEST_F(MessageWindowProcessTest, ProcessCanStillSendWhileItExits) {
    std::vector<std::uintptr_t> received;
    WindowHandle own = createWindow(
        "COwn", "own",
        [&](WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
            if (message == peer::kAdd) {
                received.push_back(wParam);
                return static_cast<std::intptr_t>(wParam) + lParam;
            }
            return defaultWindowProcedure(window, message, wParam, lParam);
        });
    ASSERT_NE(own, 0u);
    // In send-at-exit mode the peer sends kAdd to our window; the test expects wParam 1 and then
    // 40.
    pid_t child = ipctest::startPeer({"send-at-exit", "COwn", "own"});
    ASSERT_GT(child, 0);
    // Pumps until both sends have arrived; the peer is reaped only after that.
    EXPECT_TRUE(ipctest::eventually([&] {
        pollfd watch{messageFd(), POLLIN, 0};
        ::poll(&watch, 1, 10);
        pump();
        return received.size() == 2;
    }));
    EXPECT_EQ(received, (std::vector<std::uintptr_t>{1, 40}));
    EXPECT_EQ(ipctest::waitExit(child), peer::kDone);
}

}  // namespace
