/*
 * Maps a preset field to its bytes in a SaveData block. Per-layout tables give each field's offset
 * and width inside one preset struct. byteOffset adds the block header and the preset's position,
 * then checks the result against the block's size. readPresetField and writePresetField move one
 * or two little-endian bytes at that place, and featureInquiryIndex turns an inquiry identifier
 * into a word index.
 */
#include "record_fields.h"

#include <array>

#include "linkwell/records.h"

namespace linkwell {

namespace {

constexpr std::size_t kPresetsOffset = 2;  // after the current preset index and a reserved byte

// Each entry takes its offset and width from the struct itself, so the tables follow the struct
// definitions.
#define PLACE(type, member)                          \
    FieldPlace {                                     \
        offsetof(type, member), sizeof(type::member) \
    }

// Indexed by PresetField's value; the last six fields, FrameExposure to Tilt, have no place in
// this layout and come back as nullopt.
constexpr std::array<std::optional<FieldPlace>, 25> kBasic = {
    PLACE(PresetBasic, Left),
    PLACE(PresetBasic, Top),
    PLACE(PresetBasic, Width),
    PLACE(PresetBasic, Height),
    PLACE(PresetBasic, Shutter),
    PLACE(PresetBasic, Brightness),
    PLACE(PresetBasic, Gain),
    PLACE(PresetBasic, Red),
    PLACE(PresetBasic, Green),
    PLACE(PresetBasic, Blue),
    PLACE(PresetBasic, Gamma),
    PLACE(PresetBasic, Saturation),
    PLACE(PresetBasic, Bits),
    PLACE(PresetBasic, Format),
    PLACE(PresetBasic, TriggerMode),
    PLACE(PresetBasic, CommandDelay),
    PLACE(PresetBasic, CommandExposure),
    PLACE(PresetBasic, SignalInfo),
    PLACE(PresetBasic, uiStateComplete),
    std::nullopt,
    std::nullopt,
    std::nullopt,
    std::nullopt,
    std::nullopt,
    std::nullopt,
};

constexpr std::array<std::optional<FieldPlace>, 25> kExtended = {
    PLACE(PresetExtended, Left),
    PLACE(PresetExtended, Top),
    PLACE(PresetExtended, Width),
    PLACE(PresetExtended, Height),
    PLACE(PresetExtended, Shutter),
    PLACE(PresetExtended, Brightness),
    PLACE(PresetExtended, Gain),
    PLACE(PresetExtended, Red),
    PLACE(PresetExtended, Green),
    PLACE(PresetExtended, Blue),
    PLACE(PresetExtended, Gamma),
    PLACE(PresetExtended, Saturation),
    PLACE(PresetExtended, Bits),
    PLACE(PresetExtended, Format),
    PLACE(PresetExtended, TriggerMode),
    PLACE(PresetExtended, CommandDelay),
    PLACE(PresetExtended, CommandExposure),
    PLACE(PresetExtended, SignalInfo),
    PLACE(PresetExtended, uiStateComplete),
    PLACE(PresetExtended, FrameExposure),
    PLACE(PresetExtended, Sharpness),
    PLACE(PresetExtended, AutoExposure),
    PLACE(PresetExtended, Iris),
    PLACE(PresetExtended, Pan),
    PLACE(PresetExtended, Tilt),
};

#undef PLACE

// Sets `width` only when it returns an offset; nullopt for an absent field, a preset outside 0 to
// 3, or a field that would end past the block.
std::optional<std::size_t> byteOffset(std::size_t blockSize, PresetLayout layout, int preset,
                                      PresetField field, std::size_t& width) {
    auto place = fieldPlace(layout, field);
    if (!place || preset < 0 || preset >= kPresetCount) {
        return std::nullopt;
    }
    // For preset 2 this is 2 + 2 × presetSize(layout) + the field's offset within one preset.
    std::size_t offset =
        kPresetsOffset + static_cast<std::size_t>(preset) * presetSize(layout) + place->offset;
    // A block shorter than the layout's size thus loses its later fields rather than being read or
    // written beyond its end.
    if (offset + place->width > blockSize) {
        return std::nullopt;
    }
    width = place->width;
    return offset;
}

}  // namespace

PresetLayout layoutForFirmware(std::uint32_t firmwareVersion) {
    // Only version 1 gets the basic layout; 0 and every version above 1 get the extended one.
    return firmwareVersion == 1 ? PresetLayout::Basic : PresetLayout::Extended;
}

std::size_t saveDataSize(PresetLayout layout) {
    return layout == PresetLayout::Basic ? sizeof(SaveDataBasic) : sizeof(SaveDataExtended);
}

std::size_t presetSize(PresetLayout layout) {
    return layout == PresetLayout::Basic ? sizeof(PresetBasic) : sizeof(PresetExtended);
}

std::optional<FieldPlace> fieldPlace(PresetLayout layout, PresetField field) {
    const auto& table = layout == PresetLayout::Basic ? kBasic : kExtended;
    return table[static_cast<std::size_t>(field)];
}

std::optional<std::uint32_t> readPresetField(std::span<const std::uint8_t> block, PresetLayout layout,
                                             int preset, PresetField field) {
    std::size_t width = 0;
    auto offset = byteOffset(block.size(), layout, preset, field, width);
    if (!offset) {
        return std::nullopt;
    }
    // Low byte first: bytes 0x34 then 0x12 in a 2-byte field read as 0x1234.
    std::uint32_t value = block[*offset];
    if (width == 2) {
        value |= static_cast<std::uint32_t>(block[*offset + 1]) << 8;
    }
    return value;
}

bool writePresetField(std::span<std::uint8_t> block, PresetLayout layout, int preset, PresetField field,
                      std::uint32_t value) {
    std::size_t width = 0;
    auto offset = byteOffset(block.size(), layout, preset, field, width);
    if (!offset) {
        return false;
    }
    // Writing 0x1234 to a 1-byte field stores 0x34 and drops the rest.
    block[*offset] = static_cast<std::uint8_t>(value);
    if (width == 2) {
        block[*offset + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    return true;
}

std::optional<std::size_t> featureInquiryIndex(std::uint32_t identifier) {
    // Identifiers between steps, such as 0x802, are refused before the ranges are checked.
    if (identifier % 4 != 0) {
        return std::nullopt;
    }
    if (identifier >= 0x800 && identifier <= 0x830) {
        return (identifier - 0x800) / 4;
    }
    // Index 13 follows 0x830's index 12, so 0x884 gives 13 + 1 = 14.
    if (identifier >= 0x880 && identifier <= 0x88C) {
        return 13 + (identifier - 0x880) / 4;
    }
    return std::nullopt;
}

}  // namespace linkwell
