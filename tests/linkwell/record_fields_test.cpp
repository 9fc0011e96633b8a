// Places in the flash records: preset fields by name in both SaveData layouts (where each sits, how
// wide it is, and that a layout without a field neither reads nor writes it), and the feature inquiry
// words of the camera data record.
#include <array>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "record_fields.h"

namespace {

using linkwell::PresetField;
using linkwell::PresetLayout;

// Place: where one preset field sits, as a byte offset from the start of its preset and a width in
// bytes. checkPlace treats a width of 2 as a little-endian pair (low byte first) and any other
// width as a single byte.
struct Place {
    int offset;  // -1: not in the layout
    int width;
};

// FieldCase: one table row per field, giving its place in the Basic and in the Extended layout.
// name becomes the test name through the lambda at the end of the instantiation.
struct FieldCase {
    const char* name;
    PresetField field;
    Place basic;
    Place extended;
};

class PresetFields : public testing::TestWithParam<FieldCase> {};

// Writes 0xA1B2 into preset 2 and checks exactly the bytes the layout gives for the field change.
void checkPlace(PresetLayout layout, PresetField field, Place place) {
    // The block is all zeros and exactly one layout's size, so every byte the write touches stands
    // out in the comparison below.
    const std::size_t size = linkwell::saveDataSize(layout);
    std::vector<std::uint8_t> block(size, 0);
    // Preset 2 is used so that a wrong preset stride moves the bytes and shows up. The two
    // distinct bytes of 0xA1B2 reveal both the byte order and the width.
    bool written = linkwell::writePresetField(block, layout, 2, field, 0xA1B2);
    // For a field the layout lacks, the write and the read must both fail, and the block must stay
    // all zeros.
    if (place.offset < 0) {
        EXPECT_FALSE(written);
        EXPECT_FALSE(linkwell::readPresetField(block, layout, 2, field));
        EXPECT_EQ(block, std::vector<std::uint8_t>(size, 0));
        return;
    }
    ASSERT_TRUE(written);
    // Presets begin 2 bytes into SaveData, after the current-preset byte, and preset 2 follows two
    // whole presets. With Basic presets of 34 bytes (four of them fill 136), Basic Height lands at
    // 2 + 68 + 6 = 76. With Extended presets of 50 bytes, Extended Tilt lands at 2 + 100 + 38 =
    // 140.
    std::size_t at = 2 + 2 * linkwell::presetSize(layout) + static_cast<std::size_t>(place.offset);
    std::vector<std::uint8_t> expected(size, 0);
    expected[at] = 0xB2;
    if (place.width == 2) {
        expected[at + 1] = 0xA1;
    }
    EXPECT_EQ(block, expected);
    // A 1-byte field keeps only the low byte of the written value, so reading it back gives 0xB2
    // rather than 0xA1B2.
    EXPECT_EQ(linkwell::readPresetField(block, layout, 2, field), place.width == 2 ? 0xA1B2u : 0xB2u);
}

TEST_P(PresetFields, SitWhereTheLayoutSays) {
    checkPlace(PresetLayout::Basic, GetParam().field, GetParam().basic);
    checkPlace(PresetLayout::Extended, GetParam().field, GetParam().extended);
}

// These offsets match the struct layouts checked in records_test. Up to Gamma both layouts agree.
// From Saturation on, Extended narrows fields to one byte and packs them, with CommandExposure
// (21) placed before CommandDelay (22). The last six fields exist only in Extended.
INSTANTIATE_TEST_SUITE_P(
    Fields, PresetFields,
    testing::Values(FieldCase{"Left", PresetField::Left, {0, 2}, {0, 2}},
                    FieldCase{"Height", PresetField::Height, {6, 2}, {6, 2}},
                    FieldCase{"Shutter", PresetField::Shutter, {8, 2}, {8, 2}},
                    FieldCase{"Brightness", PresetField::Brightness, {10, 2}, {10, 2}},
                    FieldCase{"Gain", PresetField::Gain, {12, 1}, {12, 1}},
                    FieldCase{"Blue", PresetField::Blue, {15, 1}, {15, 1}},
                    FieldCase{"Gamma", PresetField::Gamma, {16, 1}, {16, 1}},
                    FieldCase{"Saturation", PresetField::Saturation, {18, 2}, {17, 1}},
                    FieldCase{"Bits", PresetField::Bits, {20, 2}, {18, 1}},
                    FieldCase{"Format", PresetField::Format, {22, 2}, {19, 1}},
                    FieldCase{"TriggerMode", PresetField::TriggerMode, {24, 2}, {20, 1}},
                    FieldCase{"CommandDelay", PresetField::CommandDelay, {26, 2}, {22, 1}},
                    FieldCase{"CommandExposure", PresetField::CommandExposure, {28, 2}, {21, 1}},
                    FieldCase{"SignalInfo", PresetField::SignalInfo, {30, 2}, {24, 2}},
                    FieldCase{"uiStateComplete", PresetField::uiStateComplete, {32, 2}, {26, 2}},
                    FieldCase{"FrameExposure", PresetField::FrameExposure, {-1, 0}, {28, 2}},
                    FieldCase{"Sharpness", PresetField::Sharpness, {-1, 0}, {30, 2}},
                    FieldCase{"AutoExposure", PresetField::AutoExposure, {-1, 0}, {32, 2}},
                    FieldCase{"Iris", PresetField::Iris, {-1, 0}, {34, 2}},
                    FieldCase{"Pan", PresetField::Pan, {-1, 0}, {36, 2}},
                    FieldCase{"Tilt", PresetField::Tilt, {-1, 0}, {38, 2}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Only firmware version 1 selects Basic, and the loop shows that 0 and the largest value select
// Extended. The sizes are 2 + 4 × 34 = 138 and 2 + 4 × 50 = 202.
TEST(PresetLayouts, FirmwareOneIsBasicEveryOtherExtended) {
    EXPECT_EQ(linkwell::layoutForFirmware(1), PresetLayout::Basic);
    for (std::uint32_t version : {0u, 2u, 3u, 5u, 0xFFFFFFFFu}) {
        EXPECT_EQ(linkwell::layoutForFirmware(version), PresetLayout::Extended) << version;
    }
    EXPECT_EQ(linkwell::saveDataSize(PresetLayout::Basic), 138u);
    EXPECT_EQ(linkwell::saveDataSize(PresetLayout::Extended), 202u);
}

// Preset indexes 4 and -1 are rejected for both writing and reading. In an Extended read from a
// 138-byte block, preset 3's Tilt would start at 2 + 150 + 38 = 190, past the end, so the read
// must fail.
TEST(PresetLayouts, PresetsOutsideZeroToThreeAreNotTouched) {
    std::vector<std::uint8_t> block(202, 0);
    EXPECT_FALSE(linkwell::writePresetField(block, PresetLayout::Extended, 4, PresetField::Tilt, 1));
    EXPECT_FALSE(linkwell::writePresetField(block, PresetLayout::Extended, -1, PresetField::Left, 1));
    EXPECT_FALSE(linkwell::readPresetField(block, PresetLayout::Extended, 4, PresetField::Left));
    std::vector<std::uint8_t> shortBlock(138, 0);
    EXPECT_FALSE(linkwell::readPresetField(shortBlock, PresetLayout::Extended, 3, PresetField::Tilt))
        << "a block too small for the layout is never read past its end";
}

struct InquiryIndexCase {
    const char* name;
    std::uint32_t identifier;
    std::optional<std::size_t> index;
};

class FeatureInquiryIndex : public testing::TestWithParam<InquiryIndexCase> {};

// An identifier maps to an index into the 17 feature-inquiry words, or to nothing.
TEST_P(FeatureInquiryIndex, MapsIdentifierToWord) {
    EXPECT_EQ(linkwell::featureInquiryIndex(GetParam().identifier), GetParam().index);
}

// Words are 4 bytes apart from 0x800: (0x80C − 0x800) / 4 = 3 and (0x830 − 0x800) / 4 = 12. After
// a gap, 0x880 continues as word 13 and 0x88C ends at word 16, giving 17 words (68 bytes).
// Misaligned identifiers, those in the gap, and those outside either end give nullopt.
INSTANTIATE_TEST_SUITE_P(
    Identifiers, FeatureInquiryIndex,
    testing::Values(InquiryIndexCase{"Brightness", 0x800, 0}, InquiryIndexCase{"WhiteBalance", 0x80C, 3},
                    InquiryIndexCase{"Shutter", 0x81C, 7}, InquiryIndexCase{"Trigger", 0x830, 12},
                    InquiryIndexCase{"Zoom", 0x880, 13}, InquiryIndexCase{"OpticalFilter", 0x88C, 16},
                    InquiryIndexCase{"RedGainHasNone", 0x80D, std::nullopt},
                    InquiryIndexCase{"AfterTrigger", 0x834, std::nullopt},
                    InquiryIndexCase{"BeforeZoom", 0x87C, std::nullopt},
                    InquiryIndexCase{"AfterOpticalFilter", 0x890, std::nullopt},
                    InquiryIndexCase{"BelowBrightness", 0x7FC, std::nullopt}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
