// The feature identifiers the library knows: what a set sends and stores, and what a read returns.
#pragma once

#include <cstdint>
#include <optional>

#include "record_fields.h"

namespace linkwell {

// Where a set keeps the value in the current preset of the working copy.
enum class StoreWhen { Never, Always, FirmwareAtLeast2, ExtendedLayout };

// What a read answers.
enum class ReadFrom {
    Camera,                  // asks the camera (command 12) for the identifier
    Stored,                  // the stored value
    StoredFromFirmware2,     // stored value from firmware 2 on; below, success with the result untouched
    StoredExtendedElseZero,  // stored value in the extended layout, 0 in the basic one
    StreamRunning,           // 1 while the device's live read runs
    FlashPresetIndex,        // byte 0 of the flash copy
    WorkingPresetIndex,      // byte 0 of the working copy
    InputSignals,            // bits 8 to 15 of the camera's answer for 0x1E08
    Bits,                    // the stored value, a stored 3 answered as 2
};

struct FeatureRule {
    std::uint32_t identifier;
    bool rangeChecked = false;  // against the minimum and maximum of the feature's inquiry word
    bool sent = true;           // a set sends command 8
    std::optional<PresetField> field;
    StoreWhen store = StoreWhen::Never;
    ReadFrom read = ReadFrom::Camera;
    int outputBit = -1;  // 0x1E00 to 0x1E03: the bit of uiStateComplete a set changes
};

// The rule of an identifier; identifiers the library does not know are sent and read from the camera.
FeatureRule featureRule(std::uint32_t identifier);

inline constexpr std::uint32_t kBitsId = 0x3840;
inline constexpr std::uint32_t kMaxBits = 3;
inline constexpr std::uint32_t kSaturationId = 0x814;

}  // namespace linkwell
