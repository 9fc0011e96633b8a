// Watches the device directory and reports every change of its entries (a camera's socket appearing or
// disappearing) as a device-change message to a window, as the platform announces device-node changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

namespace linkwell {

// Window message and event of a device-node change.
inline constexpr std::uint32_t WM_DEVICECHANGE = 0x0219;
inline constexpr std::uintptr_t DBT_DEVNODES_CHANGED = 0x0007;
inline constexpr std::uintptr_t DBT_DEVICEARRIVAL = 0x8000;
inline constexpr std::uintptr_t DBT_DEVICEREMOVECOMPLETE = 0x8004;

// Whether a batch of inotify events of the device directory concerns devices. Folders are never
// devices, so events about folders alone (such as a simulator's staging folder) are no device change.
bool concernsDevices(const char* events, std::size_t length);

class DeviceWatch {
public:
    // Starts watching `directory` (created, private, when missing) and posts WM_DEVICECHANGE with
    // DBT_DEVNODES_CHANGED to `window` for each batch of changes. Check running() for success.
    DeviceWatch(const std::string& directory, std::uint32_t window);
    ~DeviceWatch();
    DeviceWatch(const DeviceWatch&) = delete;
    DeviceWatch& operator=(const DeviceWatch&) = delete;

    bool running() const { return thread_.joinable(); }

private:
    void run(std::uint32_t window);

    int inotifyFd_ = -1;
    int stopFd_ = -1;
    std::thread thread_;
};

}  // namespace linkwell
