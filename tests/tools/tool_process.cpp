/*
 * The tool runs as a child whose standard output and standard error go to separate pipes, and poll
 * collects both so neither pipe fills and stalls the child. pump is the shared step: drain closes
 * a descriptor and sets it to -1 at end of file, and that -1 is how readLine and finish know a
 * stream has ended. finish reaps the child only once both streams have ended and then sets pid_ to
 * -1, so the destructor kills and reaps only a child still unreaped.
 */
#include "tool_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace tooltest {

namespace {

using Clock = std::chrono::steady_clock;

// Clamping at 0 keeps poll from getting a negative timeout, which would make it wait without
// limit.
int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Reads what `fd` has into `buffer`; closes it and sets it to -1 at its end.
void drain(int& fd, std::string& buffer) {
    char chunk[4096];
    // A read error leaves the descriptor open, so the next pump polls it again.
    const ssize_t count = ::read(fd, chunk, sizeof chunk);
    if (count > 0) {
        buffer.append(chunk, static_cast<std::size_t>(count));
    } else if (count == 0) {
        ::close(fd);
        fd = -1;
    }
}

}  // namespace

ToolProcess::ToolProcess(const std::string& program, const std::vector<std::string>& arguments) {
    int out[2];
    int err[2];
    // O_CLOEXEC keeps the unused pipe ends out of the executed program, while the dup2 copies,
    // which lack the flag, survive as its outputs.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    pid_ = ::fork();
    // execv takes the program as a path with no PATH search, and 126 is the exit status when it
    // cannot be run.
    if (pid_ == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(126);
    }
    ::close(out[1]);
    ::close(err[1]);
    out_ = out[0];
    err_ = err[0];
}

ToolProcess::~ToolProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {out_, err_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

bool ToolProcess::pump(int timeoutMs) {
    // poll ignores entries whose descriptor is negative, so a stream already at its end is
    // skipped.
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    if (out_ < 0 && err_ < 0) {
        return false;
    }
    if (::poll(fds, 2, timeoutMs) > 0) {
        if (fds[0].revents != 0) {
            drain(out_, outBuffer_);
        }
        if (fds[1].revents != 0) {
            drain(err_, errBuffer_);
        }
    }
    return true;
}

std::optional<std::string> ToolProcess::readLine(int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Lines already buffered are returned before checking for the end, so output left after
        // end of file still comes out line by line.
        if (const auto end = outBuffer_.find('\n'); end != std::string::npos) {
            std::string line = outBuffer_.substr(0, end);
            outBuffer_.erase(0, end + 1);
            return line;
        }
        if (out_ < 0 || remainingMs(deadline) == 0) {
            return std::nullopt;
        }
        pump(remainingMs(deadline));
    }
}

void ToolProcess::signal(int number) {
    ::kill(pid_, number);
}

// finish keeps pumping until both streams end or the deadline passes. In the timeout case the
// status stays -1 and the child is left for the destructor. Otherwise waitpid gives the exit code,
// or 128 plus the signal: SIGTERM gives 143.
Finished ToolProcess::finish(int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (remainingMs(deadline) > 0 && pump(remainingMs(deadline))) {
    }
    Finished finished;
    finished.out = std::move(outBuffer_);
    finished.err = std::move(errBuffer_);
    if (out_ >= 0 || err_ >= 0) {
        return finished;  // still writing: it did not end in time
    }
    int status = 0;
    if (::waitpid(pid_, &status, 0) == pid_) {
        pid_ = -1;
        finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return finished;
}

}  // namespace tooltest
