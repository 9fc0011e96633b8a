/*
 * Spawns the child processes of the IPC tests and collects how they ended. argumentPointers turns
 * a vector of strings into the null-terminated char* array that posix_spawn takes. startPeer puts
 * the peer binary's path in front of the caller's arguments. runCapturingErrors points the child's
 * standard error into a pipe and drains it. Both hand the pid to waitExit, which polls until the
 * child ends or its deadline passes.
 */
#include "ipc_test_support.h"

#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ipctest {

namespace {

// The pointers borrow each string's buffer, so argv must outlive the returned vector and stay
// unchanged until posix_spawn has read it.
std::vector<char*> argumentPointers(const std::vector<std::string>& argv) {
    std::vector<char*> pointers;
    for (const std::string& argument : argv) {
        pointers.push_back(const_cast<char*>(argument.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

pid_t startPeer(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{IPC_PEER_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto pointers = argumentPointers(argv);
    pid_t pid = -1;
    // posix_spawn returns an error number instead of setting errno; any nonzero result becomes -1
    // and pid is not used.
    return ::posix_spawn(&pid, argv[0].c_str(), nullptr, nullptr, pointers.data(), environ) == 0 ? pid : -1;
}

int waitExit(pid_t child, int timeoutMs) {
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // WNOHANG makes waitpid return 0 while the child still runs, so this checks every 5 ms instead
    // of blocking.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        // Past the deadline the child is killed and then reaped with a blocking wait, so no zombie
        // is left behind.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

RunResult runCapturingErrors(const std::vector<std::string>& argv) {
    RunResult result;
    int pipeFds[2];
    // O_CLOEXEC keeps both pipe ends out of the child; only the dup2 copy on descriptor 2 survives
    // exec.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    auto pointers = argumentPointers(argv);
    pid_t pid = -1;
    int failed = ::posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (failed == 0) {
        char buffer[512];
        ssize_t got = 0;
        while ((got = ::read(pipeFds[0], buffer, sizeof(buffer))) > 0) {
            result.errorOutput.append(buffer, static_cast<std::size_t>(got));
        }
        // Reaping only after the pipe is drained: a child blocked on a full pipe would otherwise
        // never exit.
        result.exitCode = waitExit(pid);
    }
    ::close(pipeFds[0]);
    return result;
}

}  // namespace ipctest
