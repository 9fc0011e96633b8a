/*
 * Implements the shared test helpers. TempDir and ScopedEnv undo their change in their
 * destructors. FakeDevice listens on a Unix stream socket, and one server thread accepts
 * connections, reads length-prefixed request frames, records them under a mutex and answers each
 * through the policy; its destructor wakes that thread through a pipe before closing anything.
 * ChildProcess forks and execs a program with pipes on its standard input and output and splits
 * the output into lines. The last two functions list a library's exports through nm and poll a
 * condition until a deadline.
 */
#include "test_support.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

TempDir::TempDir() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/camtest-XXXXXX";
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern is copied into a writable,
    // zero-terminated buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = buffer.data();
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // Whether the variable existed is kept apart from its value, so a variable that was set, even
    // to an empty string, is restored rather than removed.
    if (const char* old = std::getenv(name)) {
        hadOld_ = true;
        old_ = old;
    }
    ::setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (hadOld_) {
        ::setenv(name_.c_str(), old_.c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

namespace {

// Little-endian: the bytes 05 00 00 00 give 5.
std::uint32_t u32At(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

bool readExactly(int fd, std::uint8_t* data, std::size_t length) {
    while (length > 0) {
        // recv may return fewer bytes than asked for, so the loop goes on until all have arrived;
        // zero (peer closed) or an error gives false.
        ssize_t got = ::recv(fd, data, length, 0);
        if (got <= 0) {
            return false;
        }
        data += got;
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

void writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL keeps a client that has already hung up from raising SIGPIPE in the test;
        // such a send fails and the rest of the reply is dropped.
        ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0) {
            return;
        }
        done += static_cast<std::size_t>(sent);
    }
}

}  // namespace

// le32(0x01020304) gives 04 03 02 01.
std::vector<std::uint8_t> le32(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

std::vector<std::uint8_t> concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

FakeDevice::FakeDevice(std::string socketPath, Policy policy)
    : path_(std::move(socketPath)), policy_(std::move(policy)) {
    if (!policy_) {
        // The default policy keeps Answer's default result of 1 and sends outputCapacity zero
        // bytes, the most the client said it can take.
        policy_ = [](const Frame& frame) {
            Answer answer;
            answer.bytes.assign(frame.outputCapacity, 0);
            return answer;
        };
    }
    // The socket appears under its name only once it accepts connections: it is bound and listening in
    // a private folder first and then renamed into place, so nobody who sees the name is refused. The
    // folder sits beside the socket's directory, not in it, so that watchers of the directory see one
    // change only.
    std::string directory = path_.substr(0, path_.find_last_of('/'));
    // For a socket path /tmp/a/dev/cam the directory is /tmp/a/dev and the folder pattern
    // /tmp/a/.fake-XXXXXX.
    std::string folder = directory.substr(0, directory.find_last_of('/') + 1) + ".fake-XXXXXX";
    std::vector<char> folderName(folder.begin(), folder.end());
    folderName.push_back('\0');
    if (::mkdtemp(folderName.data()) == nullptr) {
        throw std::runtime_error("fake device cannot make its folder beside " + path_);
    }
    std::string staging = std::string(folderName.data()) + "/socket";
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, staging.c_str(), sizeof(address.sun_path) - 1);
    // Each step runs only if the one before it succeeded, and the rename comes last, so the name
    // appears only once the socket is listening.
    bool listening = listenFd_ >= 0 &&
                     ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                     ::listen(listenFd_, 16) == 0 && ::rename(staging.c_str(), path_.c_str()) == 0;
    ::rmdir(folderName.data());
    // The pipe is the wake channel: the destructor writes one byte to its write end to end serve's
    // poll.
    if (!listening || ::pipe(wakeFd_) != 0) {
        throw std::runtime_error("fake device cannot listen on " + path_ + ": " + std::strerror(errno));
    }
    thread_ = std::thread([this] { serve(); });
}

FakeDevice::~FakeDevice() {
    char stop = 1;
    // The thread is woken and joined before any descriptor is closed, so it never polls a closed
    // fd; serve itself closes the open connections.
    [[maybe_unused]] ssize_t ignored = ::write(wakeFd_[1], &stop, 1);
    thread_.join();
    ::close(listenFd_);
    ::close(wakeFd_[0]);
    ::close(wakeFd_[1]);
    ::unlink(path_.c_str());
}

int FakeDevice::waitForConnections(int count) const {
    // One-millisecond sleeps, at most 5000 of them, give the five-second bound.
    for (int waited = 0; connections_.load() < count && waited < 5000; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return connections_.load();
}

std::vector<Frame> FakeDevice::frames() const {
    std::lock_guard guard(lock_);
    // A copy is returned under the lock, because serve appends frames from its own thread.
    return frames_;
}

// One thread serves the listening socket and every connection, one request at a time, which is all
// the library under test needs (it makes its requests one after another).
void FakeDevice::serve() {
    std::vector<std::pair<int, int>> open;  // fd, connection id
    for (;;) {
        // The watch list is rebuilt on every pass: slot 0 is the wake pipe, slot 1 the listener,
        // and slots 2 onward are the open connections.
        std::vector<pollfd> watch{{wakeFd_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}};
        for (auto [fd, id] : open) {
            watch.push_back({fd, POLLIN, 0});
        }
        if (::poll(watch.data(), watch.size(), -1) < 0) {
            // A failed poll, for example one interrupted by a signal, is simply retried.
            continue;
        }
        if (watch[0].revents != 0) {
            // Any event on the wake pipe, even an error, ends serving before further requests are
            // read.
            break;
        }
        if (watch[1].revents & POLLIN) {
            int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                // Connection ids count up from 1 in accept order; a new connection is watched from
                // the next pass on.
                open.emplace_back(fd, ++connections_);
            }
        }
        for (std::size_t i = 2; i < watch.size(); ++i) {
            if (watch[i].revents == 0) {
                continue;
            }
            int fd = watch[i].fd;
            auto entry =
                std::find_if(open.begin(), open.end(), [fd](auto& item) { return item.first == fd; });
            // A request is a header of three little-endian u32 values (code, input length, output
            // capacity) followed by the input; 05 00 00 00 02 00 00 00 10 00 00 00 is code 5, two
            // input bytes, capacity 16.
            std::uint8_t header[12];
            Frame frame;
            frame.connection = entry->second;
            bool alive = readExactly(fd, header, sizeof(header));
            if (alive) {
                frame.code = u32At(header);
                frame.input.resize(u32At(header + 4));
                frame.outputCapacity = u32At(header + 8);
                alive = readExactly(fd, frame.input.data(), frame.input.size());
            }
            if (alive) {
                {
                    std::lock_guard guard(lock_);
                    // The frame is recorded before the policy runs, so requests answered by
                    // closing or by silence still show up in frames().
                    frames_.push_back(frame);
                }
                Answer answer = policy_(frame);
                // closeInstead closes without writing, closeAfter writes and then closes, and
                // silent leaves the connection open without writing.
                alive = !answer.closeInstead && !answer.closeAfter;
                if (!answer.closeInstead && !answer.silent) {
                    // A well-formed reply is the result, then the byte count, then the bytes;
                    // result 1 with the bytes AB CD is sent as 01 00 00 00 02 00 00 00 AB CD.
                    writeAll(fd, answer.rawReply.empty()
                                     ? concat({le32(answer.result),
                                               le32(static_cast<std::uint32_t>(answer.bytes.size())),
                                               answer.bytes})
                                     : answer.rawReply);
                }
            }
            if (!alive) {
                ::close(fd);
                // The loop walks watch, not open, so erasing here does not disturb the rest of
                // this pass; entry is looked up afresh for each fd.
                open.erase(entry);
            }
        }
    }
    for (auto [fd, id] : open) {
        ::close(fd);
    }
}

}  // namespace testsupport

namespace testsupport {

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
    int in[2];
    int out[2];
    // O_CLOEXEC keeps the pipe ends out of the executed program, and dup2 clears that flag on the
    // copies made at 0 and 1.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        std::vector<char*> args;
        for (const auto& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        // args[0] is both the program path, which execv does not look up in PATH, and the
        // program's own argv[0]; when exec fails, the child exits with 126.
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(126);
    }
    ::close(in[0]);
    ::close(out[1]);
    // The parent keeps only the write end of the child's input and the read end of its output.
    toChild_ = in[1];
    fromChild_ = out[0];
}

ChildProcess::~ChildProcess() {
    // A child that wait never reaped is killed and reaped here, so no zombie outlives the object.
    if (!reaped_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    ::close(toChild_);
    ::close(fromChild_);
}

bool ChildProcess::send(const std::string& line) {
    std::string text = line + "\n";
    // A short write counts as a failure, and nothing is retried.
    return ::write(toChild_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

std::optional<std::string> ChildProcess::readLine(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Buffered lines are handed out before any further read, so one read that brings several
        // lines serves several calls.
        if (auto newline = pending_.find('\n'); newline != std::string::npos) {
            std::string line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        pollfd watch{fromChild_, POLLIN, 0};
        // The time left is worked out again on each pass, so timeoutMs bounds the whole call, not
        // each poll; a timeout or a poll error gives an empty result.
        if (left.count() <= 0 || ::poll(&watch, 1, static_cast<int>(left.count())) <= 0) {
            return std::nullopt;
        }
        char buffer[4096];
        ssize_t got = ::read(fromChild_, buffer, sizeof(buffer));
        // Zero means the child closed its output; a partial line still in pending_ is not
        // returned.
        if (got <= 0) {
            return std::nullopt;
        }
        pending_.append(buffer, static_cast<std::size_t>(got));
    }
}

int ChildProcess::wait(int timeoutMs) {
    if (reaped_) {
        return exitCode_;
    }
    // Checks every 5 ms, so the default of 10000 ms makes about 2001 checks.
    for (int waited = 0; waited <= timeoutMs; waited += 5) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            reaped_ = true;
            // A child ended by SIGTERM (15) gives 143.
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return exitCode_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

void ChildProcess::kill(int signal) {
    ::kill(pid_, signal);
}

std::set<std::string> definedDynamicSymbols(const std::string& library) {
    std::set<std::string> names;
    // --defined-only leaves out undefined, imported symbols, so only what the library itself
    // provides is listed.
    std::string command = "nm -D --defined-only '" + library + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return names;
    }
    char line[512];
    while (std::fgets(line, sizeof(line), pipe) != nullptr) {
        char type = 0;
        char name[400] = {};
        // Each line is read as address, type letter and name; %*s skips the address, and a line
        // with fewer fields is skipped.
        if (std::sscanf(line, "%*s %c %399s", &type, name) == 2) {
            names.insert(name);
        }
    }
    ::pclose(pipe);
    return names;
}

bool eventually(const std::function<bool()>& condition, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            // One more check at the deadline, so a condition that became true during the last
            // sleep still counts.
            return condition();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace testsupport
