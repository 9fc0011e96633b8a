// Helpers shared by the test suites: private temporary directories, environment overrides, and a
// minimal device-socket server written independently of the simulator, so the wire protocol is pinned
// by the tests themselves.
#pragma once

#include <sys/types.h>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A fresh directory (mode 0700) removed with everything in it at destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Sets an environment variable for the lifetime of the object, restoring the old value afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::string old_;
    bool hadOld_ = false;
};

// One request frame as a device server received it.
struct Frame {
    int connection = 0;  // 1, 2, … in accept order
    std::uint32_t code = 0;
    std::vector<std::uint8_t> input;
    std::uint32_t outputCapacity = 0;
};

// What the server does with one request: either answer (result, bytes) or write raw bytes and/or close.
struct Answer {
    std::uint32_t result = 1;
    std::vector<std::uint8_t> bytes;     // reply data (the server sends exactly these)
    std::vector<std::uint8_t> rawReply;  // when not empty: sent as is instead of a well-formed reply
    bool closeInstead = false;           // close the connection without answering
    bool silent = false;                 // never answer (the connection stays open)
    bool closeAfter = false;             // close the connection after answering
};

// A device socket served by a thread of the test: reads request frames, records them, and answers
// through the given policy (default: result 1 with `outputCapacity` zero bytes).
class FakeDevice {
public:
    using Policy = std::function<Answer(const Frame&)>;

    explicit FakeDevice(std::string socketPath, Policy policy = {});
    ~FakeDevice();
    FakeDevice(const FakeDevice&) = delete;
    FakeDevice& operator=(const FakeDevice&) = delete;

    const std::string& path() const { return path_; }
    std::vector<Frame> frames() const;
    int connections() const { return connections_.load(); }
    // Waits (up to five seconds) until the server has accepted at least `count` connections; a client's
    // connect returns before the server gets round to accepting it. Returns the count reached.
    int waitForConnections(int count) const;

private:
    void serve();

    std::string path_;
    Policy policy_;
    int listenFd_ = -1;
    int wakeFd_[2] = {-1, -1};
    std::atomic<int> connections_{0};
    mutable std::mutex lock_;
    std::vector<Frame> frames_;
    std::thread thread_;
};

// Little-endian bytes of a u32, for building expected frames.
std::vector<std::uint8_t> le32(std::uint32_t value);

// Concatenates byte lists.
std::vector<std::uint8_t> concat(std::initializer_list<std::vector<std::uint8_t>> parts);

}  // namespace testsupport

namespace testsupport {

// A child program talking line by line through its standard input and output; its standard error goes
// to the test's. Killed (SIGKILL) at destruction when still running.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool send(const std::string& line);
    // The next line of output (without its newline); empty optional at end of output or after timeoutMs.
    std::optional<std::string> readLine(int timeoutMs = 10000);
    // Waits for the child to end; its exit code, 128 + signal when a signal ended it, -1 on timeout.
    int wait(int timeoutMs = 10000);
    void kill(int signal);

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string pending_;
    bool reaped_ = false;
    int exitCode_ = -1;
};

// The names a shared library exports (its defined dynamic symbols, as nm lists them); empty when nm
// cannot be run.
std::set<std::string> definedDynamicSymbols(const std::string& library);

// Polls `condition` every few milliseconds until it holds or `timeoutMs` passes; its last result.
bool eventually(const std::function<bool()>& condition, int timeoutMs = 10000);

}  // namespace testsupport
