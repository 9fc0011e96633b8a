// The backend behind the exports: the camera set (loaded at first need), the client windows, and every
// export's work on the caller's pointers and records. Every pointer from the caller is checked against
// the process's mappings before it is read or written.
//
// Threads: the exports call it from any application thread. The camera set is loaded once, under
// loaded_, by the first call that needs it and is not changed afterwards; lock_ guards the client
// windows. A running stream works on a thread of its own (see frame_stream.h) and reaches the caller
// only through the destination memory, the saturation pair and the announcement it was started with.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "camera_config.h"
#include "camera_set.h"
#include "firewell/firewell.h"

namespace firewell {

// Message to client windows: cameras are attached (wParam 0, lParam 0).
inline constexpr std::uint32_t kDeviceChangeMessage = LINKWELL_WM_DEVICE_CHANGE;

class Backend {
public:
    using ModelFiles = std::function<std::vector<std::string>()>;

    // `modelFiles` names the cameras' model files; it is asked once, at the first call that needs them.
    explicit Backend(ModelFiles modelFiles = configuredModelFiles);
    ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    const CameraSet& cameras();
    // The camera a descriptor names: 255 readable bytes whose name text is a camera's; nullptr otherwise.
    SimulatedCamera* camera(const void* descriptor);

    // Keeps a non-zero window; when cameras are attached it is told so at once by a posted
    // kDeviceChangeMessage, as a client learns of cameras that arrive. 1.
    std::int32_t registerClient(std::uint32_t window);
    std::int32_t deregisterClient(std::uint32_t window);
    std::vector<std::uint32_t> clients() const;
    // Accepts a change function (or null). The cameras do not change while the process runs, so it is
    // never called. 1.
    std::int32_t registerChangeFunction(FirewellChangeFunction function, std::uintptr_t userValue);

    void listCameras(FirewellDeviceList* list);
    std::int32_t controlLink(const void* descriptor);
    std::int32_t resetCamera(const void* descriptor);
    std::uint32_t initDevice(const void* descriptor);
    std::int32_t readDeviceParams(const void* descriptor, std::uint8_t* description);
    std::uint16_t nodeAddress(const void* descriptor);
    std::int32_t cameraId(const void* descriptor, std::uint8_t* buffer);

    // Register contents in bus byte order.
    std::uint32_t readQuadlet(std::uint32_t address, const void* descriptor);
    std::int32_t writeQuadlet(std::uint32_t busValue, std::uint32_t address, const void* descriptor);

    std::int32_t liveVideoStart(const void* descriptor, const LiveVideoParam* param);
    std::int32_t liveVideoStop(const void* descriptor);
    std::int32_t liveVideoStartEx(const void* descriptor, const LiveVideoParamEx* param);
    std::int32_t videoOnCallbackStart(const void* descriptor, const LiveVideoParamEx* param,
                                      FirewellFrameCallback callback, std::uintptr_t userValue);
    std::int32_t captureFrame(const void* descriptor, const CaptureParam* param);

private:
    std::int32_t startStream(const void* descriptor, std::uint8_t* destination,
                             const std::uint32_t* saturationValue, const std::uint8_t* saturationTable,
                             const Announcement& announcement);

    ModelFiles modelFiles_;
    std::once_flag loaded_;
    std::unique_ptr<CameraSet> cameras_;
    mutable std::mutex lock_;
    std::vector<std::uint32_t> clients_;  // guarded by lock_
};

}  // namespace firewell
