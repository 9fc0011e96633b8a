// Where things sit in a camera's flash records: the fields of one preset of a SaveData block in either
// layout, basic (firmware version 1, 138 bytes) or extended (any other version, 202 bytes), and the
// feature inquiry words of the camera data record. Fields that a layout lacks read as absent and are
// not written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace linkwell {

enum class PresetLayout { Basic, Extended };

enum class PresetField {
    Left,
    Top,
    Width,
    Height,
    Shutter,
    Brightness,
    Gain,
    Red,
    Green,
    Blue,
    Gamma,
    Saturation,
    Bits,
    Format,
    TriggerMode,
    CommandDelay,
    CommandExposure,
    SignalInfo,
    uiStateComplete,
    FrameExposure,
    Sharpness,
    AutoExposure,
    Iris,
    Pan,
    Tilt,
};

inline constexpr int kPresetCount = 4;
inline constexpr std::size_t kSaveDataBasicSize = 138;
inline constexpr std::size_t kSaveDataExtendedSize = 202;
inline constexpr std::size_t kSaveDataMaxSize = kSaveDataExtendedSize;

PresetLayout layoutForFirmware(std::uint32_t firmwareVersion);
std::size_t saveDataSize(PresetLayout layout);
std::size_t presetSize(PresetLayout layout);

// Offset and width in bytes of a field within a preset, or nullopt when the layout has no such field.
struct FieldPlace {
    std::size_t offset;
    std::size_t width;  // 1 or 2
};
std::optional<FieldPlace> fieldPlace(PresetLayout layout, PresetField field);

// The preset `preset` (0 to 3) of a SaveData block of the layout's size.
std::optional<std::uint32_t> readPresetField(std::span<const std::uint8_t> block, PresetLayout layout,
                                             int preset, PresetField field);
// Stores the value truncated to the field's width; false when the layout has no such field.
bool writePresetField(std::span<std::uint8_t> block, PresetLayout layout, int preset, PresetField field,
                      std::uint32_t value);

// The place of a feature's inquiry word in the camera data record: 0 to 12 for 0x800 to 0x830, 13 to 16
// for 0x880 to 0x88C (steps of 4); nothing for any other identifier.
std::optional<std::size_t> featureInquiryIndex(std::uint32_t identifier);

}  // namespace linkwell
