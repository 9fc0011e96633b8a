// The per-process tables of each device index: the camera data record, the two copies of the presets
// block (as last read from or written to flash, and the working copy that follows every feature
// change), the current scan area, and the live-read state. Zero at load; reused for the life of the
// process.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

#include "linkwell/records.h"
#include "read_parameters.h"
#include "record_fields.h"

namespace linkwell {

struct ScanArea {
    std::uint32_t Left = 0;
    std::uint32_t Top = 0;
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
};

struct DeviceState {
    CameraDataRecord record{};
    std::array<std::uint8_t, kSaveDataMaxSize> flashCopy{};
    std::array<std::uint8_t, kSaveDataMaxSize> workingCopy{};
    ScanArea scanArea;
    ReadParameters read;

    PresetLayout layout() const { return layoutForFirmware(record.uFirmwareVersion); }
    std::span<std::uint8_t> working() { return {workingCopy.data(), saveDataSize(layout())}; }
    std::span<std::uint8_t> flash() { return {flashCopy.data(), saveDataSize(layout())}; }
    // The current preset index, byte 0 of the working copy.
    int currentPreset() const { return workingCopy[0]; }
};

// The tables of device index 0 to 7 (callers resolve the index first).
DeviceState& deviceState(int index);

// The format count a record is used with: never more than the sixteen entries it has room for.
std::uint32_t usableFormatCount(const CameraDataRecord& record);

// The inquiry word of a feature identifier (0x800 to 0x830 and 0x880 to 0x88C in steps of 4), or null.
std::uint32_t* featureInquiry(CameraDataRecord& record, std::uint32_t identifier);

inline bool featurePresent(std::uint32_t inquiry) {
    return (inquiry >> 31) & 1u;
}
// Whether a value lies within the minimum (bits 12-23) and maximum (bits 0-11) of an inquiry word.
inline bool inRange(std::uint32_t value, std::uint32_t inquiry) {
    return value >= ((inquiry >> 12) & 0xFFF) && value <= (inquiry & 0xFFF);
}

}  // namespace linkwell
