/*
 * Tests the process helpers: spawnDetached starts a program detached from the test, processAlive
 * tells whether a pid names a running process, optionally with a given start time, and
 * processStartTime reads that start time in clock ticks. Children are ipc_peer in report or
 * event-wait mode, or sleep started through a symlink. The report and event names live under the
 * test's own runtime directory from IpcTest.
 */
#include <csignal>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ipc_test_support.h"
#include "peer_protocol.h"
#include "platform/ipc/event.h"
#include "platform/ipc/process.h"

namespace {

using ipctest::IpcTest;

// Reads the whole file; a file that cannot be opened yields an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using ProcessTest = IpcTest;

TEST_F(ProcessTest, HelperStartsInItsOwnSessionWithNothingInherited) {
    // What the helper must not inherit: a descriptor without close-on-exec and a blocked signal.
    int leaked = ::open("/dev/zero", O_RDONLY);
    // Opened without O_CLOEXEC, so only spawnDetached can keep it out of the child.
    ASSERT_GE(leaked, 3);
    sigset_t block;
    sigset_t previous;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR1);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &block, &previous), 0);

    std::string reportPath = runtimeDir() + "-report";
    auto pid = platform::spawnDetached({IPC_PEER_PATH, "report", reportPath});
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::close(leaked);
    ASSERT_TRUE(pid);
    EXPECT_EQ(ipctest::waitExit(*pid), peer::kDone);
    // The expected report lists only descriptors 0, 1 and 2, so the leaked descriptor must not
    // have reached the helper.
    EXPECT_EQ(readFile(reportPath), "session=1 null=1 blocked=0 fds=0,1,2,");
    ::unlink(reportPath.c_str());
}

TEST_F(ProcessTest, StartingAMissingProgramFails) {
    std::string error;
    EXPECT_FALSE(platform::spawnDetached({"/nonexistent/linkwell-run"}, &error));
    EXPECT_NE(error.find("/nonexistent/linkwell-run"), std::string::npos) << error;
    // An empty argument list fails as well.
    EXPECT_FALSE(platform::spawnDetached({}, &error));
}

TEST_F(ProcessTest, AliveUntilEndedEvenBeforeItIsReaped) {
    EXPECT_TRUE(platform::processAlive(::getpid()));
    // Neither 0 nor -1 names a single process.
    EXPECT_FALSE(platform::processAlive(0));
    EXPECT_FALSE(platform::processAlive(-1));

    auto hold = platform::Event::createNamed("hold", platform::EventReset::Manual, false);
    auto ready = platform::Event::createNamed("ready", platform::EventReset::Manual, false);
    ASSERT_TRUE(hold && ready);
    pid_t child = ipctest::startPeer({"event-wait", "hold", "ready", "20000"});
    ASSERT_GT(child, 0);
    ASSERT_EQ(ready->wait(10000), platform::WaitResult::Signalled);
    EXPECT_TRUE(platform::processAlive(child));

    hold->set();
    siginfo_t info{};
    // WNOWAIT leaves the child as a zombie, so processAlive must already say false before the
    // child is reaped.
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);  // ended, not reaped
    EXPECT_FALSE(platform::processAlive(child));
    EXPECT_EQ(ipctest::waitExit(child), peer::kDone);
    EXPECT_FALSE(platform::processAlive(child));
}

// Clock ticks since the machine started: no process started later than that.
std::uint64_t ticksSinceBoot() {
    std::ifstream uptime("/proc/uptime");
    double seconds = 0;
    uptime >> seconds;
    // Truncating the product of seconds and ticks per second can lose up to one tick; the + 1
    // keeps the bound above any real start time.
    return static_cast<std::uint64_t>(seconds * static_cast<double>(::sysconf(_SC_CLK_TCK))) + 1;
}

// A process id may be given to a new process once its process ended; the start time tells them apart.
TEST_F(ProcessTest, AProcessIsNamedForGoodByItsIdAndStartTime) {
    const auto own = platform::processStartTime(::getpid());
    ASSERT_TRUE(own);
    EXPECT_LE(*own, ticksSinceBoot());
    EXPECT_EQ(platform::processStartTime(::getpid()), own);
    EXPECT_TRUE(platform::processAlive(::getpid(), *own));
    // One tick earlier describes a different process that once had the same id.
    EXPECT_FALSE(platform::processAlive(::getpid(), *own - 1)) << "the process that had this id earlier";
    EXPECT_TRUE(platform::processAlive(::getpid(), 0)) << "start time not known: the id alone decides";
    EXPECT_FALSE(platform::processStartTime(0));

    // A command name with spaces and parentheses does not shift the fields after it.
    const std::string oddName = runtimeDir() + "-x) (y z";
    // The symlink's name becomes the child's command name, so the start-time parser meets its
    // spaces and parentheses.
    ASSERT_EQ(::symlink("/bin/sleep", oddName.c_str()), 0);
    auto child = platform::spawnDetached({oddName, "30"});
    ::unlink(oddName.c_str());
    ASSERT_TRUE(child);
    const auto started = platform::processStartTime(*child);
    ASSERT_TRUE(started);
    EXPECT_GE(*started, *own);
    EXPECT_LE(*started, ticksSinceBoot());
    EXPECT_TRUE(platform::processAlive(*child, *started));
    ::kill(*child, SIGKILL);
    ::waitpid(*child, nullptr, 0);
    EXPECT_FALSE(platform::processAlive(*child, *started));
    // Once the child is reaped, its start time can no longer be read.
    EXPECT_FALSE(platform::processStartTime(*child));
}

}  // namespace
