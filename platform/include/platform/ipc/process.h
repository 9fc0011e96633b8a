// Starting helper processes and asking whether a process still runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace platform {

// Starts the program `argv[0]` (a path; no search of PATH) with the arguments `argv` and this process's
// environment, detached from this process as far as a helper must be: it runs in a session of its own
// (no controlling terminal), its standard streams are /dev/null, it inherits no other descriptor, and it
// starts with an empty signal mask and default signal handling. Returns its process id, or nullopt with
// the reason in *error. The new process is still a child of the caller, which may reap it with waitpid.
std::optional<pid_t> spawnDetached(const std::vector<std::string>& argv, std::string* error = nullptr);

// Whether a process with id `pid` exists and has not ended. A process that has ended but not yet been
// reaped (a zombie) counts as ended; a process of another user counts as running.
bool processAlive(pid_t pid);

// When the process `pid` started, in clock ticks since the machine started (as /proc/<pid>/stat gives
// it); nullopt when there is no such process or no /proc to ask. An ended process's id may be given to
// a new process, but never with the same start time: the id and the start time together name one
// process for good.
std::optional<std::uint64_t> processStartTime(pid_t pid);

// Whether the process `pid` that started at `startTime` still runs: false when the id now belongs to a
// process that started at another time. A start time of 0 (not known) asks about the id alone.
bool processAlive(pid_t pid, std::uint64_t startTime);

}  // namespace platform
