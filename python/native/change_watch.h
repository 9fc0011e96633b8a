// Camera arrivals and departures as a counter that the library's change function advances, so that any
// number of waiters can sleep until the cameras change without running Python on the library's thread.
#pragma once

#include <cstdint>

#include "sdk.h"

namespace optiport_python {

// Registers the process's change function with the library (once); false when the library refused.
bool watchChanges(const Sdk& sdk);
// Changes seen so far.
std::uint64_t changeCount();
// Waits until the count differs from `seen` or `timeoutSeconds` pass; the count then.
std::uint64_t waitForChange(std::uint64_t seen, double timeoutSeconds);

}  // namespace optiport_python
