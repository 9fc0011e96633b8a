// The six feature functions and the table of identifiers they know.
#include "feature_rules.h"

#include <array>

#include "device_state.h"
#include "device_table.h"
#include "entry_points.h"
#include "linkwell/linkwell.h"
#include "packets.h"
#include "platform/trace.h"
#include "preset_push.h"

namespace linkwell {

namespace {

using F = PresetField;
using S = StoreWhen;
using R = ReadFrom;

// All four input identifiers 0x1E08 to 0x1E0B query the camera with this one identifier, so all
// four read back the same byte.
constexpr std::uint32_t kInputSignalsId = 0x1E08;
constexpr std::uint32_t kOutputStatesId = 0x1E14;

// Fields in order: identifier, rangeChecked, sent, field, store, read, outputBit. Saturation and
// gamma are stored but not sent. The four output registers are read from the camera, and a set of
// one changes its bit of uiStateComplete, which is stored under kOutputStatesId.
const std::array kRules = {
    FeatureRule{0x614, false, true, std::nullopt, S::Never, R::StreamRunning},
    FeatureRule{0x620, false, true, std::nullopt, S::Never, R::FlashPresetIndex},
    FeatureRule{0x624, false, true, std::nullopt, S::Never, R::WorkingPresetIndex},
    FeatureRule{0x800, true, true, F::Brightness, S::Always, R::Stored},
    FeatureRule{0x804, false, true, F::AutoExposure, S::FirmwareAtLeast2, R::StoredFromFirmware2},
    FeatureRule{0x808, false, true, F::Sharpness, S::FirmwareAtLeast2, R::StoredFromFirmware2},
    FeatureRule{0x80D, false, true, F::Red, S::Always, R::Stored},
    FeatureRule{0x80E, false, true, F::Green, S::Always, R::Stored},
    FeatureRule{0x80F, false, true, F::Blue, S::Always, R::Stored},
    FeatureRule{0x810, true, true, F::FrameExposure, S::ExtendedLayout, R::StoredExtendedElseZero},
    FeatureRule{kSaturationId, false, false, F::Saturation, S::Always, R::Stored},
    FeatureRule{0x818, false, false, F::Gamma, S::Always, R::Stored},
    FeatureRule{kShutterId, true, true, F::Shutter, S::Always, R::Stored},
    FeatureRule{0x820, true, true, F::Gain, S::Always, R::Stored},
    FeatureRule{0x824, false, true, F::Iris, S::FirmwareAtLeast2, R::StoredFromFirmware2},
    FeatureRule{0x1C14, false, true, F::SignalInfo, S::Never,
                R::Stored},  // the camera's own description: read only
    FeatureRule{OUT0_SIGNAL_REG, false, true, std::nullopt, S::Never, R::Camera, 0},
    FeatureRule{OUT1_SIGNAL_REG, false, true, std::nullopt, S::Never, R::Camera, 1},
    FeatureRule{OUT2_SIGNAL_REG, false, true, std::nullopt, S::Never, R::Camera, 2},
    FeatureRule{OUT3_SIGNAL_REG, false, true, std::nullopt, S::Never, R::Camera, 3},
    FeatureRule{0x1E08, false, true, std::nullopt, S::Never, R::InputSignals},
    FeatureRule{0x1E09, false, true, std::nullopt, S::Never, R::InputSignals},
    FeatureRule{0x1E0A, false, true, std::nullopt, S::Never, R::InputSignals},
    FeatureRule{0x1E0B, false, true, std::nullopt, S::Never, R::InputSignals},
    FeatureRule{kOutputStatesId, false, true, F::uiStateComplete, S::Never, R::Stored},
    FeatureRule{0x1E50, false, true, F::CommandDelay, S::Always, R::Stored},
    FeatureRule{0x1E54, false, true, F::CommandExposure, S::Always, R::Stored},
    FeatureRule{kBitsId, false, true, F::Bits, S::Always, R::Bits},
};

// Firmware and layout decide per rule. For example, AutoExposure on firmware 1 is still sent but
// not kept in the preset.
bool storesValue(const FeatureRule& rule, const DeviceState& device) {
    switch (rule.store) {
        case S::Never:
            return false;
        case S::Always:
            return true;
        case S::FirmwareAtLeast2:
            return device.record.uFirmwareVersion >= 2;
        case S::ExtendedLayout:
            return device.layout() == PresetLayout::Extended;
    }
    return false;
}

// Reads from the current preset of the working copy; a field the layout lacks reads as 0.
std::uint32_t storedValue(DeviceState& device, PresetField field) {
    return readPresetField(device.working(), device.layout(), device.currentPreset(), field).value_or(0);
}

// Changes only the working copy in memory; nothing is written to flash here.
void storeValue(DeviceState& device, PresetField field, std::uint32_t value) {
    writePresetField(device.working(), device.layout(), device.currentPreset(), field, value);
}

// Asks the camera for a value: the first word of its answer, or nothing when the exchange failed.
std::optional<std::uint32_t> cameraValue(int index, std::uint32_t identifier) {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    if (!ReceiveStatus(static_cast<int8_t>(index), kCmdReadValue, identifier, &first, &second)) {
        return std::nullopt;
    }
    return first;
}

}  // namespace

// Linear search; the first match wins. An unlisted identifier gets the defaults: no range check,
// sent, no field, never stored, read from the camera, no output bit.
FeatureRule featureRule(std::uint32_t identifier) {
    for (const FeatureRule& rule : kRules) {
        if (rule.identifier == identifier) {
            return rule;
        }
    }
    FeatureRule unknown;
    unknown.identifier = identifier;
    return unknown;
}

std::int32_t setCameraFeature(const char* szCameraName, uint32_t uFeature, uint32_t uValue) {
    auto index = deviceIndexOfName(szCameraName);
    if (!index) {
        return 0;
    }
    DeviceState& device = deviceState(*index);
    const FeatureRule rule = featureRule(uFeature);
    // The inquiry result is dereferenced, so every range-checked identifier needs an inquiry word
    // in the record.
    if (rule.rangeChecked && !inRange(uValue, *featureInquiry(device.record, uFeature))) {
        return 0;
    }
    // Bits values above 3 are rejected before anything is sent.
    if (uFeature == kBitsId && uValue > kMaxBits) {
        return 0;
    }
    // The send comes before the store, so a failed send leaves the stored value as it was.
    if (rule.sent && !sendValue(*index, kCmdSetValue, uFeature, uValue)) {
        return 0;
    }
    if (rule.field && storesValue(rule, device)) {
        storeValue(device, *rule.field, uValue);
    }
    // Saturation is also mirrored into the live read state.
    if (uFeature == kSaturationId) {
        device.read.SatCoefficient = uValue;
    }
    // Only the low bit of uValue counts. With bit 2, stored 0b1111 and value 0: 0b1111 & ~0b100 =
    // 0b1011, OR 0 stays 0b1011.
    if (rule.outputBit >= 0) {
        std::uint32_t outputs = storedValue(device, F::uiStateComplete) & ~(1u << rule.outputBit);
        storeValue(device, F::uiStateComplete, outputs | (uValue & 1u) << rule.outputBit);
    }
    return 1;
}

std::int32_t getCameraFeature(const char* szCameraName, uint32_t uFeature, uint32_t* puValue) {
    auto index = deviceIndexOfName(szCameraName);
    if (!index || puValue == nullptr) {
        return 0;
    }
    DeviceState& device = deviceState(*index);
    const FeatureRule rule = featureRule(uFeature);
    switch (rule.read) {
        // Every rule read as Stored, StoredFromFirmware2 or StoredExtendedElseZero in kRules has a
        // field, which these cases dereference.
        case R::Stored:
            *puValue = storedValue(device, *rule.field);
            return 1;
        case R::StoredFromFirmware2:
            // Below firmware 2 the call returns 1 and leaves *puValue unchanged.
            if (device.record.uFirmwareVersion >= 2) {
                *puValue = storedValue(device, *rule.field);
            }
            return 1;
        case R::StoredExtendedElseZero:
            if (device.layout() == PresetLayout::Extended) {
                *puValue = storedValue(device, *rule.field);
            } else {
                platform::trace(
                    "USBGetCameraFeature: Frames Exposure is not implemented in surrent SW version= %d "
                    "\r\n",
                    device.record.uFirmwareVersion);
                *puValue = 0;
            }
            return 1;
        case R::StreamRunning:
            *puValue = device.read.bStopped ? 0 : 1;
            return 1;
        case R::FlashPresetIndex:
            *puValue = device.flashCopy[0];
            return 1;
        case R::WorkingPresetIndex:
            *puValue = device.workingCopy[0];
            return 1;
        case R::Bits: {
            std::uint32_t bits = storedValue(device, F::Bits);
            *puValue = bits == kMaxBits ? 2 : bits;
            return 1;
        }
        case R::InputSignals: {
            auto answer = cameraValue(*index, kInputSignalsId);
            if (!answer) {
                return 0;
            }
            *puValue = (*answer >> 8) & 0xFF;
            return 1;
        }
        case R::Camera: {
            auto answer = cameraValue(*index, uFeature);
            if (!answer) {
                return 0;
            }
            *puValue = *answer;
            return 1;
        }
    }
    // Reached only for a value outside the enumerators.
    return 0;
}

std::int32_t setOnOffFeature(const char* szCameraName, uint32_t uFeature, uint32_t uValue) {
    auto index = deviceIndexOfName(szCameraName);
    // The send comes first; a failed send stores nothing.
    if (!index || !sendValue(*index, kCmdSetOnOff, uFeature, uValue)) {
        return 0;
    }
    // Only TRIGGER_MODE is kept in the preset; other on-off identifiers are only sent.
    if (uFeature == TRIGGER_MODE) {
        platform::trace("%s Set ON_OFF_FEATURE  TRIGGER_MODE  = %d \r\n", szCameraName, uValue);
        storeValue(deviceState(*index), F::TriggerMode, uValue);
    }
    return 1;
}

std::int32_t getOnOffFeature(const char* szCameraName, uint32_t uFeature, uint32_t* puValue) {
    auto index = deviceIndexOfName(szCameraName);
    if (!index) {
        return 0;
    }
    // Only TRIGGER_MODE is answered, from the stored preset. Any other identifier, or a null
    // puValue, returns 1 with nothing written.
    if (uFeature == TRIGGER_MODE && puValue != nullptr) {
        *puValue = storedValue(deviceState(*index), F::TriggerMode);
    }
    return 1;
}

std::int32_t setAutoFeature(const char* szCameraName, uint32_t uFeature, uint32_t uValue) {
    auto index = deviceIndexOfName(szCameraName);
    // Only sends; nothing is stored, and getCameraFeature does not reflect it.
    return index && sendValue(*index, kCmdSetAuto, uFeature, uValue) ? 1 : 0;
}

}  // namespace linkwell
