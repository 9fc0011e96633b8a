/*
 * Decides whether a camera may be used: firmware 2 or lower passes unchecked, others pass only
 * when GetCameraStatus reads a zero status.
 */
#include "camera_status.h"

#include "linkwell/linkwell.h"
#include "platform/trace.h"

namespace linkwell {

std::optional<std::uint32_t> statusRefusal(int index, const CameraDataRecord& record,
                                           const char* traceCaller) {
    if (record.uFirmwareVersion <= 2) {
        return std::nullopt;
    }
    uint32_t status = 0;
    if (!GetCameraStatus(static_cast<int8_t>(index), &status)) {
        // A failed status read refuses with 0, distinct from a not-ready camera.
        return 0;
    }
    if (traceCaller != nullptr) {
        platform::trace("%s: Camera-%d Status %d \r\n", traceCaller, index, status);
    }
    return status != 0 ? std::optional<std::uint32_t>(LINKWELL_CAMERA_NOT_READY) : std::nullopt;
}

}  // namespace linkwell
