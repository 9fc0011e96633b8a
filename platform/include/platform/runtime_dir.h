// The runtime directory: where every process of one user keeps what they share.
#pragma once

#include <optional>
#include <string>

namespace platform {

// Checks that `path` is a directory owned by this user and closed to others (no group or other
// permission bits), creating it with mode 0700 when it does not exist. Returns an error text when the
// directory is refused, an empty optional when it is fit for use.
std::optional<std::string> ensurePrivateDirectory(const std::string& path);

// $LINKWELL_RUNTIME_DIR if set, else $XDG_RUNTIME_DIR/linkwell, else /tmp/linkwell-<uid>. The directory is
// created when missing; nullopt (with the reason in *error) when it is refused.
std::optional<std::string> runtimeDirectory(std::string* error = nullptr);

// $LINKWELL_DEVICE_DIR if set, else <runtime directory>/devices. Not created: the device directory belongs
// to whoever serves the devices. nullopt when the runtime directory is refused.
std::optional<std::string> deviceDirectory(std::string* error = nullptr);

}  // namespace platform
