#include "camera_init.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <strings.h>

#include "device_table.h"
#include "flash.h"
#include "linkwell/linkwell.h"
#include "packets.h"
#include "platform/trace.h"
#include "process_attach.h"
#include "shared_data.h"

namespace linkwell {

namespace {

constexpr std::uint32_t kRecordBlock = 0;
constexpr std::uint32_t kPresetBlock = 1;
constexpr std::uint32_t kShutterKeepFlag = 1u << 29;
constexpr std::uint32_t kShutterId = 0x81C;
constexpr std::uint32_t kFormatId = 0x1FF;

using F = PresetField;
using W = PushWhen;

constexpr std::array kBasicPush = {
    PushStep{F::Gain, 0x820, kCmdSetValue, W::IfPresent, 0x820},
    PushStep{F::Brightness, 0x800, kCmdSetValue, W::IfPresent, 0x800},
    PushStep{F::Shutter, kShutterId, kCmdSetValue, W::IfPresent, kShutterId},
    PushStep{F::Bits, 0x3840, kCmdSetValue, W::Always, 0},
    PushStep{F::Format, kFormatId, kCmdSetValue, W::IfSeveralFormats, 0},
};

constexpr std::array kExtendedPush = {
    PushStep{F::Gain, 0x820, kCmdSetValue, W::IfPresent, 0x820},
    PushStep{F::Brightness, 0x800, kCmdSetValue, W::IfPresent, 0x800},
    PushStep{F::Shutter, kShutterId, kCmdSetValue, W::IfPresent, kShutterId},
    PushStep{F::Sharpness, 0x808, kCmdSetValue, W::IfPresent, 0x808},
    PushStep{F::AutoExposure, 0x804, kCmdSetValue, W::IfPresent, 0x804},
    PushStep{F::Iris, 0x824, kCmdSetValue, W::IfPresent, 0x824},
    PushStep{F::Bits, 0x3840, kCmdSetValue, W::Always, 0},
    PushStep{F::Format, kFormatId, kCmdSetValue, W::IfSeveralFormats, 0},
    PushStep{F::Pan, 0x884, kCmdSetValue, W::IfPresent, 0x884},
    PushStep{F::Tilt, 0x888, kCmdSetValue, W::IfPresent, 0x888},
    PushStep{F::FrameExposure, 0x810, kCmdSetValue, W::IfPresent, 0x810},
    PushStep{F::TriggerMode, 0x830, kCmdSetOnOff, W::IfPresent, 0x830},
    PushStep{F::CommandDelay, 0x1E50, kCmdSetValue, W::Always, 0},
    PushStep{F::CommandExposure, 0x1E54, kCmdSetValue, W::Always, 0},
};

// The four outputs follow the extended push, each with its bit of uiStateComplete.
constexpr std::uint32_t kFirstOutputId = 0x1E00;
constexpr int kOutputCount = 4;

bool stepApplies(const PushStep& step, DeviceState& device) {
    switch (step.when) {
        case W::Always: return true;
        case W::IfSeveralFormats: return usableFormatCount(device.record) >= 2;
        case W::IfPresent: {
            const std::uint32_t* inquiry = featureInquiry(device.record, step.presenceIdentifier);
            return inquiry != nullptr && featurePresent(*inquiry);
        }
    }
    return false;
}

template <std::size_t N>
void appendSteps(const std::array<PushStep, N>& steps, DeviceState& device, int preset,
                 std::vector<PushCommand>& commands) {
    for (const PushStep& step : steps) {
        if (stepApplies(step, device)) {
            std::uint32_t value = readPresetField(device.working(), device.layout(), preset, step.field).value_or(0);
            commands.push_back({step.command, step.identifier, value});
        }
    }
}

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

std::vector<PushCommand> presetPushCommands(DeviceState& device, int preset) {
    std::vector<PushCommand> commands;
    if (device.layout() == PresetLayout::Basic) {
        appendSteps(kBasicPush, device, preset, commands);
        return commands;
    }
    appendSteps(kExtendedPush, device, preset, commands);
    std::uint32_t outputs = readPresetField(device.working(), device.layout(), preset, F::uiStateComplete).value_or(0);
    for (int output = 0; output < kOutputCount; ++output) {
        commands.push_back({kCmdSetValue, kFirstOutputId + static_cast<std::uint32_t>(output), (outputs >> output) & 1u});
    }
    return commands;
}

void applyPresetToRecord(DeviceState& device, int preset, bool honourShutterFlag) {
    auto field = [&](PresetField f) { return readPresetField(device.working(), device.layout(), preset, f).value_or(0); };
    const std::uint32_t left = field(F::Left);
    const std::uint32_t top = field(F::Top);
    const std::uint32_t width = field(F::Width);
    const std::uint32_t height = field(F::Height);
    const std::uint32_t format = field(F::Format);
    CameraDataRecord& record = device.record;
    record.uCurrentFormat = format;
    if (format < LINKWELL_MAX_FORMATS) {
        FormatEntry& entry = record.Formats[format];
        entry.uHeight = height;
        entry.uWidth = width;
        entry.uPosition = left << 16 | top;
    }
    std::uint32_t* shutter = featureInquiry(record, kShutterId);
    if (!honourShutterFlag || (*shutter & kShutterKeepFlag) == 0) {
        *shutter = (*shutter & ~0xFFFu) | (height & 0xFFFu);
    }
    device.scanArea = {left, top, width, height};
}

bool presetBlockUsable(DeviceState& device, std::span<const std::uint8_t> block) {
    const int preset = block[0];
    if (preset >= kPresetCount) {
        return false;
    }
    auto format = readPresetField(block, device.layout(), preset, F::Format);
    return format && *format < usableFormatCount(device.record);
}

}  // namespace linkwell

using namespace linkwell;

extern "C" uint32_t USBInitDevice(const char* szCameraName) {
    auto index = deviceIndexOfName(szCameraName);
    if (!index) {
        return 0;
    }
    DeviceState& device = deviceState(*index);
    if (device.record.uFirmwareVersion > 2) {
        uint32_t status = 0;
        if (!GetCameraStatus(static_cast<int8_t>(*index), &status)) {
            return 0;
        }
        if (status != 0) {
            return LINKWELL_CAMERA_NOT_READY;
        }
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
    applyPresetToRecord(device, preset, true);
    for (const PushCommand& command : presetPushCommands(device, preset)) {
        if (!SendCommand(static_cast<int8_t>(*index), command.command, command.identifier, command.value, 0)) {
            return 0;
        }
    }
    clearReload(*index);
    if (!device.read.threadHeld) {
        device.read.bStopped = true;
        device.read.bStopRequest = false;
    }
    return LINKWELL_INIT_DONE;
}
