/*
 * Starts programs detached from the caller and tells whether a pid still names a running process.
 * A spawned child gets a new session, /dev/null for descriptors 0 to 2, no other inherited
 * descriptors, an empty signal mask and default handling of every signal. Liveness combines
 * `kill(pid, 0)` with the state and start time read from /proc/<pid>/stat. Comparing a start time
 * recorded earlier lets a caller reject a pid that was reused by a later process.
 */
#include "platform/ipc/process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>

// Passed to `posix_spawn`, so the child gets this process's environment.
extern char** environ;

namespace platform {

namespace {

// Fills the spawn settings; returns 0 or the error number of the step that failed.
int prepareSpawn(posix_spawn_file_actions_t& actions, posix_spawnattr_t& attributes) {
    // Every step still runs, but only the first nonzero error number is kept.
    int failure = 0;
    auto step = [&failure](int result) {
        if (failure == 0) {
            failure = result;
        }
    };
    step(posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0));
    step(posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0));
    step(posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0));
    // Closes every descriptor from 3 up in the child, so none of the parent's other descriptors
    // reach it.
    step(posix_spawn_file_actions_addclosefrom_np(&actions, 3));
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    step(posix_spawnattr_setsigmask(&attributes, &none));
    step(posix_spawnattr_setsigdefault(&attributes, &all));
    // Without these flags the mask and default set above are not applied.
    step(posix_spawnattr_setflags(&attributes,
                                  POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
    return failure;
}

}  // namespace

std::optional<pid_t> spawnDetached(const std::vector<std::string>& argv, std::string* error) {
    if (argv.empty() || argv[0].empty()) {
        if (error != nullptr) {
            *error = "no program to start";
        }
        return std::nullopt;
    }
    std::vector<char*> arguments;
    for (const std::string& argument : argv) {
        // `posix_spawn` takes `char*`. These pointers point into `argv`, which outlives the call.
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    pid_t pid = 0;
    int failure = prepareSpawn(actions, attributes);
    if (failure == 0) {
        // `posix_spawn` does no PATH search, so `argv[0]` must be a path to the program.
        failure = posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, arguments.data(), environ);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0) {
        if (error != nullptr) {
            *error = "cannot start " + argv[0] + ": " + std::strerror(failure);
        }
        return std::nullopt;
    }
    return pid;
}

namespace {

// What /proc/<pid>/stat says of a process: its state letter and its start time.
struct ProcessStat {
    char state = '?';
    std::uint64_t startTime = 0;
};

// The command name (field 2) is in parentheses and may itself hold spaces and parentheses; the fields
// after its last ')' are separated by single spaces: state is field 3, the start time field 22.
std::optional<ProcessStat> parseProcessStat(const std::string& line) {
    constexpr int kStartTimeField = 22;
    constexpr int kStateField = 3;
    std::size_t close = line.rfind(')');
    // Requires the space after the last ')' and at least one character after it. For "12 (a) b) S
    // 1 ..." the last ')' ends the name, and parsing starts at "S".
    if (close == std::string::npos || close + 2 >= line.size()) {
        return std::nullopt;
    }
    std::istringstream fields(line.substr(close + 2));
    ProcessStat stat;
    fields >> stat.state;
    std::string skipped;
    // Skips fields 4 to 21.
    for (int field = kStateField + 1; field < kStartTimeField; ++field) {
        fields >> skipped;
    }
    if (!(fields >> stat.startTime)) {
        return std::nullopt;
    }
    return stat;
}

std::optional<ProcessStat> readProcessStat(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    // An unreadable file gives an empty string, which has no ')' and yields nullopt.
    return parseProcessStat(std::string(std::istreambuf_iterator<char>(file), {}));
}

bool processExists(pid_t pid) {
    // EPERM means the pid exists but cannot be signalled by us. A pid of 0 or less is refused,
    // since `kill` would then target process groups.
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

bool running(const ProcessStat& stat) {
    return stat.state != 'Z' && stat.state != 'X';
}

}  // namespace

bool processAlive(pid_t pid) {
    // A start time of 0 accepts any start time.
    return processAlive(pid, 0);
}

std::optional<std::uint64_t> processStartTime(pid_t pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    auto stat = readProcessStat(pid);
    return stat ? std::optional(stat->startTime) : std::nullopt;
}

bool processAlive(pid_t pid, std::uint64_t startTime) {
    if (!processExists(pid)) {
        return false;
    }
    auto stat = readProcessStat(pid);
    if (!stat) {
        return processExists(pid);  // no /proc to ask, or the process went away meanwhile
    }
    // For example, if 5000 was recorded at spawn and the pid now shows start time 7000, the pid
    // was reused and this is false.
    return running(*stat) && (startTime == 0 || stat->startTime == startTime);
}

}  // namespace platform
