/*
 * Keeps a process-wide table of up to eight device paths behind one mutex, maps camera names to
 * indexes by the digit after their first dash, and opens devices by index. enumerateDevices asks
 * the platform for the device directory, lists its sockets and stores them through
 * storeDevicePaths. It then probes each stored index with a Device, whose constructor reads the
 * path back through devicePath under the same lock and whose destructor closes the handle when the
 * probe leaves scope.
 */
#include "device_table.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/device_socket.h"
#include "platform/runtime_dir.h"
#include "platform/trace.h"

namespace linkwell {

namespace {

// The process's device path table. Read threads open devices while the user interface thread may be
// enumerating, so slots are read and written under a lock.
struct DevicePathTable {
    std::mutex lock;
    std::array<std::array<char, kDevicePathSlot>, kMaxDevices> slots{};
};

// A function-local static is built once, on first use, and C++ makes that construction
// thread-safe, so the lock exists before any caller takes it.
DevicePathTable& pathTable() {
    static DevicePathTable table;
    return table;
}

}  // namespace

std::optional<int> deviceIndexOfName(const char* name) {
    if (name == nullptr) {
        return std::nullopt;
    }
    std::size_t length = strnlen(name, kCameraNameSize);
    const void* dash = std::memchr(name, '-', length);
    if (dash == nullptr) {
        return std::nullopt;
    }
    // Example: "Cam-3" has its dash at 3, so digitAt is 4 and the answer is 3; "Cam-" fails
    // because digitAt equals the length, and "A-B-2" fails because only the first dash counts.
    std::size_t digitAt = static_cast<std::size_t>(static_cast<const char*>(dash) - name) + 1;
    if (digitAt >= length || name[digitAt] < '0' || name[digitAt] > '7') {
        return std::nullopt;
    }
    return name[digitAt] - '0';
}

int storeDevicePaths(const std::vector<std::string>& paths) {
    DevicePathTable& table = pathTable();
    std::lock_guard guard(table.lock);
    int count = 0;
    for (const std::string& path : paths) {
        if (count == kMaxDevices) {
            break;
        }
        auto& slot = table.slots[static_cast<std::size_t>(count)];
        // Clearing first drops the tail of a longer earlier path. A path of 256 or more characters
        // leaves the slot all zeros, so devicePath answers empty and Device stays invalid.
        slot.fill('\0');
        if (path.size() < kDevicePathSlot) {
            std::memcpy(slot.data(), path.c_str(), path.size());
        }
        ++count;
    }
    return count;
}

std::string devicePath(int index) {
    if (index < 0 || index >= kMaxDevices) {
        return {};
    }
    DevicePathTable& table = pathTable();
    std::lock_guard guard(table.lock);
    return std::string(table.slots[static_cast<std::size_t>(index)].data());
}

int enumerateDevices() {
    std::string error;
    auto directory = platform::deviceDirectory(&error);
    if (!directory) {
        platform::trace("enumerate: no device directory: %s\r\n", error.c_str());
        return 0;
    }
    std::vector<std::string> paths = platform::listDeviceSockets(*directory);
    int count = storeDevicePaths(paths);
    for (int index = 0; index < count; ++index) {
        const std::string& path = paths[static_cast<std::size_t>(index)];
        std::printf("Attempting to open %s\n", path.c_str());
        Device probe(index);
        if (!probe.valid()) {
            std::printf("FAILED to open %s\n", path.c_str());
        }
    }
    std::fflush(stdout);
    return count;
}

Device::Device(int index) {
    std::string path = devicePath(index);
    if (!path.empty()) {
        handle_ = platform::openDevice(path);
    }
}

Device::~Device() {
    platform::closeDevice(handle_);
}

}  // namespace linkwell
