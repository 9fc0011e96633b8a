// The registry of message windows in <runtime>/windows: handle allocation, one entry file per window,
// and lookups by handle or by names. See message_window.h for the layout.
#pragma once

#include <optional>
#include <string>

#include "platform/ipc/message_window.h"
#include "platform/ipc/window_wire.h"

namespace platform::registry {

// <runtime>/windows, created private when missing.
std::optional<std::string> windowsDirectory();

// Takes a fresh handle and publishes `entry` under it. 0 when the registry cannot be written.
WindowHandle registerWindow(const WindowEntry& entry);

void unregisterWindow(WindowHandle window);

std::optional<WindowEntry> lookUp(WindowHandle window);

// The oldest window whose names match (null matches any) and whose process is alive.
WindowHandle findByNames(const char* className, const char* windowName);

}  // namespace platform::registry
