// What happens when a process loads and unloads the library: it maps the shared data (the first
// process creates it and starts the helper process), counts itself in, and keeps per-process
// thread-end events; the last process to leave removes the shared data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ipc/event.h"
#include "shared_data.h"

namespace platform {
class SharedBlock;
}

namespace linkwell {

// What a process loads the library for: an application, or the helper process an application started.
enum class AttachRole { Application, Helper };

// Attaches the calling process. `helperCommand` is the command line that starts the helper process
// when this process creates the shared data (empty: start none). False, with the reason in *error,
// when the library must refuse to load: the shared data cannot be had, or four processes are attached,
// or, for the helper, no application uses the library any more (a helper never creates the shared data,
// since it would start another helper).
bool attachProcess(const std::vector<std::string>& helperCommand, std::uint32_t instanceToken,
                   std::string* error = nullptr, AttachRole role = AttachRole::Application);

// Detaches the calling process (nothing happens when it is not attached).
void detachProcess();

// The shared data while the process is attached, else null.
SharedData* sharedData();

// Whether the process recorded in a process slot still runs: the process with the slot's id and start
// time, not a later process that was given the same id.
bool slotHolderAlive(const SharedData& data, int slot);

// The shared block's lock, for read-modify-write changes of the shared data (no-op when not attached).
class SharedDataLock {
public:
    SharedDataLock();
    ~SharedDataLock();
    SharedDataLock(const SharedDataLock&) = delete;
    SharedDataLock& operator=(const SharedDataLock&) = delete;

private:
    platform::SharedBlock* block_;
};

// The manual-reset event that tells when the read thread of a device index has ended; null when the
// process is not attached or the index is outside 0 to 7.
platform::Event* threadEndEvent(int index);

// This process's id as recorded at attach.
std::uint32_t attachedProcessId();

}  // namespace linkwell
