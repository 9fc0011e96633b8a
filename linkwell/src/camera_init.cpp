#include "camera_init.h"

#include <strings.h>
#include <algorithm>
#include <array>
#include <cstring>

#include "camera_status.h"
#include "device_table.h"
#include "entry_points.h"
#include "flash.h"
#include "linkwell/linkwell.h"
#include "platform/trace.h"
#include "preset_push.h"
#include "process_attach.h"
#include "shared_data.h"

namespace linkwell {

namespace {

// The name text the caller gave, up to its terminator. The descriptor's two trailing values stay as the
// camera's flash gives them, which is where a listed descriptor took them from; the caller may have
// passed a bare name, so nothing past its terminator is read.
void storeCameraName(CameraDescriptor& target, const char* name) {
    std::memset(target.szName, 0, sizeof(target.szName));
    std::memcpy(target.szName, name, strnlen(name, sizeof(target.szName) - 1));
}

bool reloadRequested(int index) {
    SharedData* data = sharedData();
    return data == nullptr || loadShared(data->bReloadSaveData[index]) != 0;
}

void clearReload(int index) {
    if (SharedData* data = sharedData()) {
        storeShared(data->bReloadSaveData[index], 0);
    }
}

}  // namespace

bool presetBlockUsable(DeviceState& device, std::span<const std::uint8_t> block) {
    const int preset = block[0];
    if (preset >= kPresetCount) {
        return false;
    }
    auto format = readPresetField(block, device.layout(), preset, PresetField::Format);
    return format && *format < usableFormatCount(device.record);
}

std::uint32_t initDevice(const char* szCameraName) {
    auto index = deviceIndexOfName(szCameraName);
    if (!index) {
        return 0;
    }
    DeviceState& device = deviceState(*index);
    if (auto refusal = statusRefusal(*index, device.record)) {
        return *refusal;
    }
    const bool sameCamera = strncasecmp(szCameraName, device.record.Descriptor.szName, 255) == 0;
    if (sameCamera && !reloadRequested(*index)) {
        return LINKWELL_INIT_DONE;
    }
    if (!sameCamera && !readFlash(*index, kRecordBlock, sizeof(CameraDataRecord),
                                  reinterpret_cast<std::uint8_t*>(&device.record))) {
        return 0;
    }
    auto flash = device.flash();
    if (!readFlash(*index, kPresetBlock, static_cast<std::uint32_t>(flash.size()), flash.data())) {
        return 0;
    }
    if (!presetBlockUsable(device, flash)) {
        platform::trace("USBInitDevice: the preset block of %.252s is unusable\r\n", szCameraName);
        return 0;
    }
    std::copy(flash.begin(), flash.end(), device.working().begin());
    storeCameraName(device.record.Descriptor, szCameraName);
    const int preset = device.currentPreset();
    applyPresetToRecord(device, preset);
    if (!sendPush(*index, presetPushCommands(device, preset, PushPlan::Initialise),
                  [](const PushCommand&) {})) {
        return 0;
    }
    clearReload(*index);
    // A read thread that a stop stopped waiting for still owns the device until its read returns.
    device.read.readyUnlessAThreadLives();
    return LINKWELL_INIT_DONE;
}

}  // namespace linkwell
