#include "change_watch.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace optiport_python {

namespace {

std::mutex watchMutex;  // guards changes and registered
std::condition_variable changed;
std::uint64_t changes = 0;
bool registered = false;

std::int32_t onChange(std::uint32_t* /*eventCode*/, std::uint32_t /*reserved1*/, std::uint32_t /*reserved2*/,
                      std::uintptr_t /*userValue*/) {
    {
        std::lock_guard lock(watchMutex);
        ++changes;
    }
    changed.notify_all();
    return 0;
}

}  // namespace

bool watchChanges(const Sdk& sdk) {
    {
        std::lock_guard lock(watchMutex);
        if (registered) {
            return true;
        }
    }
    // Outside the lock: the library may report a change while the function is being registered.
    const bool accepted = sdk.RegisterPNPFunction(&onChange, 0) != 0;
    std::lock_guard lock(watchMutex);
    registered = registered || accepted;
    return registered;
}

std::uint64_t changeCount() {
    std::lock_guard lock(watchMutex);
    return changes;
}

std::uint64_t waitForChange(std::uint64_t seen, double timeoutSeconds) {
    std::unique_lock lock(watchMutex);
    changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [seen] { return changes != seen; });
    return changes;
}

}  // namespace optiport_python
