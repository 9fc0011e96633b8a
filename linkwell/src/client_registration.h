// Registration with the helper process: application windows that want device-change messages, and the
// process's change function with its change-notification thread.
#pragma once

#include <cstdint>
#include <string>

#include "linkwell/linkwell.h"

namespace linkwell {

// How long the registrations wait for the helper's window to appear before they give up.
inline constexpr int kHelperWindowWaitMs = 10000;

// The helper's window once it exists (polling every `checkIntervalMs`, scaled as a pause), or 0 when the
// process is not attached or the window did not appear within the bound.
std::uint32_t waitForHelperWindow(unsigned checkIntervalMs);

// The name of a process's change event: "PNPFunctionUSBEvent_Process-<id>_".
std::string changeEventName(std::uint32_t processId);

// The event code passed to change functions.
inline constexpr std::uint32_t kDeviceChangeCode = 3;

}  // namespace linkwell
