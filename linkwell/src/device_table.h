// Device indexes: the per-process table of device paths filled by enumeration, the index that a camera
// name carries in its "-N" suffix, and opening a device by index.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace linkwell {

inline constexpr int kMaxDevices = 8;
inline constexpr std::size_t kDevicePathSlot = 256;  // up to 255 characters and the terminating zero
inline constexpr std::size_t kCameraNameSize = 252;

// The device index a camera name carries: the digit after its first "-", which must be 0 to 7. The
// name is read up to its terminating zero or 252 characters, whichever comes first.
std::optional<int> deviceIndexOfName(const char* name);

// Fills the process's device path table from the given interface paths, in order: slot i takes the i-th
// path; a path longer than 255 characters empties its slot; slots beyond the paths keep their old
// content; paths past the eighth are ignored. Returns the count (0 to 8). Pure; no output, no I/O.
int storeDevicePaths(const std::vector<std::string>& paths);

// The path stored in a slot (empty for an empty slot or an index outside 0 to 7).
std::string devicePath(int index);

// Lists the device sockets, fills the path table, and for each stored device prints
// "Attempting to open <path>" to standard output, opens and closes it, printing
// "FAILED to open <path>" when the open fails. Returns the number of interfaces found (0 to 8).
int enumerateDevices();

// An open device, closed when it goes out of scope.
class Device {
public:
    // Opens the device of the index with the path of the last enumeration; invalid for an index
    // outside 0 to 7, an empty slot or a path that cannot be opened.
    explicit Device(int index);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    bool valid() const { return handle_ >= 0; }
    int handle() const { return handle_; }

private:
    int handle_ = -1;
};

}  // namespace linkwell
