// What a new camera's flash holds, built from its model: the camera data record in block 0 and the
// presets in block 1, read back through the library's record structs.
#include "camsim/flash_content.h"

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "camsim_requests.h"

namespace camsim {
namespace {

using test::Bytes;
using test::PrintTo;

// Parses the model text; on a parse failure it records a non-fatal test failure carrying the
// parser's error and returns a default Model, so the calling test keeps running and fails on its
// own checks.
Model parsed(const std::string& text) {
    ModelResult result = parseModel(text, "test.json");
    EXPECT_TRUE(result.model) << result.error;
    return result.model.value_or(Model{});
}

// A model with the given firmware version and extra fields.
Model modelWith(std::uint32_t firmware, const std::string& extra) {
    // The extra fields follow a comma only when there are any, so an empty `extra` still gives a
    // complete object; for example, modelWith(5, "") yields {"name": "Flash camera", "modelCode":
    // 33, "serial": 9, "firmwareVersion": 5}.
    return parsed(R"({"name": "Flash camera", "modelCode": 33, "serial": 9, "firmwareVersion": )" +
                  std::to_string(firmware) + (extra.empty() ? "" : ", " + extra) + "}");
}

// Copies the leading sizeof(CameraDataRecord) bytes of the camera data block into a record. The
// test then reads the flash through the library's own struct layout instead of through
// hand-counted offsets.
CameraDataRecord recordInFlash(const Model& model) {
    CameraDataRecord record;
    std::memcpy(&record, initialFlashImage(model)[kCameraDataBlock].data(), sizeof(record));
    return record;
}

// True when every byte from `start` to the end of the block holds the erased value; a `start`
// equal to the block size checks an empty range and gives true.
bool erasedFrom(const FlashBlock& block, std::size_t start) {
    return std::all_of(block.begin() + static_cast<std::ptrdiff_t>(start), block.end(),
                       [](std::uint8_t b) { return b == kErasedFlashByte; });
}

// A JSON fragment with no leading comma, so modelWith can add the comma before it, or callers can
// append more fields after ", ". The first format gives its maximum, unit and position; the second
// gives none, so the record's defaults for a fixed format show.
const char* const kTwoFormats = R"(
    "formats": [
        {"name": "1280 x 1024", "width": 1280, "height": 1024, "transferBits": 8, "outputBits": 24,
         "pixelCode": 1, "partial": true, "maxWidth": 1296, "maxHeight": 1032, "unitWidth": 8,
         "unitHeight": 2, "left": 16, "top": 8},
        {"name": "640 x 480 UYVY", "width": 640, "height": 480, "transferBits": 16, "outputBits": 24,
         "pixelCode": 10}
    ])";

TEST(CameraDataRecordInFlash, HoldsEveryFieldOfTheModel) {
    Model model = modelWith(5, std::string(kTwoFormats) + R"(,
        "currentFormat": 1,
        "basicFunctionInquiry": "0x80000003",
        "featureInquiry": {"0x800": "0x800000FF", "0x81C": {"min": 1, "max": 1024, "flag29": true},
                           "0x830": {"onOff": true, "max": 1}, "0x88C": {"min": 2, "max": 3, "auto": true}},
        "presets": [{"Width": 1}, {"Width": 2}],
        "currentPreset": 1)");
    CameraDataRecord record = recordInFlash(model);

    EXPECT_EQ(record.uFormatCount, 2u);
    EXPECT_EQ(record.uCurrentFormat, 1u);
    const FormatEntry& partial = record.Formats[0];
    EXPECT_STREQ(partial.szName, "1280 x 1024");
    EXPECT_EQ(partial.uHeight, 1024u);
    EXPECT_EQ(partial.uWidth, 1280u);
    EXPECT_EQ(partial.uTransferBits, 8u);
    EXPECT_EQ(partial.uOutputBits, 24u);
    EXPECT_EQ(partial.uPixelCode, 1u);
    EXPECT_NE(partial.uPartial, 0u);
    // Sizes and positions pack width or left into the high 16 bits and height or top into the low
    // 16 bits: 1296 << 16 | 1032 is 0x05100408.
    EXPECT_EQ(partial.uMaxSize, 1296u << 16 | 1032u);
    EXPECT_EQ(partial.uUnitSize, 8u << 16 | 2u);
    EXPECT_EQ(partial.uPosition, 16u << 16 | 8u);
    const FormatEntry& fixed = record.Formats[1];
    EXPECT_STREQ(fixed.szName, "640 x 480 UYVY");
    EXPECT_EQ(fixed.uTransferBits, 16u);
    EXPECT_EQ(fixed.uPixelCode, 10u);
    EXPECT_EQ(fixed.uPartial, 0u);
    EXPECT_EQ(fixed.uMaxSize, 640u << 16 | 480u) << "a fixed format's maximum is its size";
    // A format given without a unit size gets 1 by 1, which packs to 0x00010001.
    EXPECT_EQ(fixed.uUnitSize, 1u << 16 | 1u);
    EXPECT_EQ(fixed.uPosition, 0u);
    // Only two formats are given, so the third entry stays zero.
    EXPECT_EQ(record.Formats[2].uWidth, 0u);

    EXPECT_EQ(record.uCurrentPreset, 1u);
    EXPECT_EQ(record.uFirmwareVersion, 5u);
    EXPECT_STREQ(record.Descriptor.szName, "Flash camera");
    EXPECT_EQ(record.uBasicFunctionInquiry, 0x80000003u);
    EXPECT_EQ(record.uFeaturePresenceHigh, 0u);
    EXPECT_EQ(record.uFeaturePresenceLow, 0u);
    // The 0x800 word is given raw and is copied as it is. The others are built from their fields:
    // for 0x81C, bit 31 (present) and bit 29 (flag29) give 0xA0000000, min 1 in bits 12 and up
    // gives 0x1000, and max 1024 in the low bits gives 0x400, so the word is 0xA0001400.
    std::uint32_t expectedWords[LINKWELL_FEATURE_INQUIRY_COUNT] = {};
    expectedWords[0] = 0x800000FF;   // 0x800
    expectedWords[7] = 0xA0001400;   // 0x81C: present, own flag, min 1, max 1024
    expectedWords[12] = 0x84000001;  // 0x830: present, on/off
    expectedWords[16] = 0x82002003;  // 0x88C: present, automatic mode, min 2, max 3
    // Compares the whole array, so any word the model did not name must also be zero.
    EXPECT_TRUE(
        std::equal(std::begin(expectedWords), std::end(expectedWords), std::begin(record.uFeatureInquiry)));
}

TEST(CameraDataRecordInFlash, FollowedByErasedBytesAndNothingElseInTheSpareBlock) {
    FlashImage image = initialFlashImage(modelWith(3, kTwoFormats));
    // Blocks 0 and 1 are erased after their own content, which is sized by the firmware 3 save
    // data layout, and block 2 is erased from its first byte.
    EXPECT_TRUE(erasedFrom(image[kCameraDataBlock], sizeof(CameraDataRecord)));
    EXPECT_TRUE(erasedFrom(image[kSaveDataBlock], sizeof(SaveDataExtended)));
    EXPECT_TRUE(erasedFrom(image[2], 0));
}

struct NameCase {
    const char* name;
    std::size_t length;
};

class CameraNameTest : public ::testing::TestWithParam<NameCase> {};

// The name fills the descriptor from its start; it ends with a zero while there is room for one in the
// descriptor, and the second name text after it starts with a zero in any case.
TEST_P(CameraNameTest, FillsTheDescriptorFromItsStart) {
    // A run of 'n' ending in 'z', so a name that is cut short or shifted fails at its last byte.
    std::string name(GetParam().length, 'n');
    name.back() = 'z';
    Model model = modelWith(3, "");
    model.name = name;
    FlashImage image = initialFlashImage(model);
    // The descriptor is located in the raw block bytes with offsetof, so the check covers the
    // bytes as stored rather than a copy made through the struct.
    const std::uint8_t* descriptor = image[kCameraDataBlock].data() + offsetof(CameraDataRecord, Descriptor);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(descriptor), name.size()), name);
    // A name as long as the descriptor leaves no room for a terminator, so a terminator is checked
    // only for shorter names.
    if (name.size() < sizeof(CameraDescriptor)) {
        EXPECT_EQ(descriptor[name.size()], 0);
    }
    // The second name text must start with a zero for every length, including one that fills the
    // whole descriptor.
    EXPECT_EQ(image[kCameraDataBlock][offsetof(CameraDataRecord, szSecondName)], 0);
}

INSTANTIATE_TEST_SUITE_P(Lengths, CameraNameTest,
                         ::testing::Values(NameCase{"One", 1}, NameCase{"EndsInsideTheNameText", 251},
                                           NameCase{"FillsTheNameText", 252},
                                           NameCase{"RunsIntoTheTrailingValues", 254},
                                           NameCase{"FillsTheDescriptor", 255}),
                         test::caseName<NameCase>);

// Where each preset field lives, as the preset block defines it: name, basic offset and width,
// extended offset and width (0 width: not in that layout).
struct PresetFieldCase {
    const char* name;
    std::size_t basicOffset;
    std::size_t basicWidth;
    std::size_t extendedOffset;
    std::size_t extendedWidth;
};

class PresetFieldTest : public ::testing::TestWithParam<PresetFieldCase> {
protected:
    // Block 1 of a camera whose preset 2 has only the field set, to a value as wide as the layout allows.
    Bytes saveData(std::uint32_t firmware, std::size_t width) {
        // One-byte fields get 0xA5 and two-byte fields get 0xB6A5, so the low byte 0xA5 lands at
        // the field's offset and 0xB6 at the byte after it.
        std::string value = width == 1 ? "\"0xA5\"" : "\"0xB6A5\"";
        // Two empty presets come before the one that names the field, so the field is set only in
        // the preset at index 2.
        return saveDataBlock(modelWith(
            firmware, std::string(R"("presets": [{}, {}, {")") + GetParam().name + "\": " + value + "}]"));
    }
};

// The preset's bytes are zero except for the field, little-endian at its offset.
void expectOnlyField(const Bytes& block, std::size_t presetSize, std::size_t offset, std::size_t width) {
    Bytes expected(block.size(), 0);
    // Two leading bytes (byte 0 is the current preset index) come before the presets, and two
    // whole presets come before preset 2. For Gain in the basic layout, the expected byte is 2 + 2
    // * sizeof(PresetBasic) + 12.
    std::size_t at = 2 + 2 * presetSize + offset;
    expected[at] = 0xA5;
    if (width == 2) {
        expected[at + 1] = 0xB6;
    }
    // The whole block is compared, so a stray byte anywhere, including in the leading bytes, fails
    // the test.
    EXPECT_EQ(block, expected);
}

TEST_P(PresetFieldTest, SitsAtItsOffsetInEachLayout) {
    const PresetFieldCase& c = GetParam();
    // Firmware 1 selects the basic layout and firmware 3 the extended one. Fields with a basic
    // width of 0 exist only in the extended layout, so they are checked only there.
    if (c.basicWidth != 0) {
        expectOnlyField(saveData(1, c.basicWidth), sizeof(PresetBasic), c.basicOffset, c.basicWidth);
    }
    expectOnlyField(saveData(3, c.extendedWidth), sizeof(PresetExtended), c.extendedOffset, c.extendedWidth);
}

// The two layouts agree up to Gamma and differ from Saturation on. In the extended layout,
// CommandExposure (21) comes before CommandDelay (22).
INSTANTIATE_TEST_SUITE_P(
    Fields, PresetFieldTest,
    ::testing::Values(
        PresetFieldCase{"Left", 0, 2, 0, 2}, PresetFieldCase{"Top", 2, 2, 2, 2},
        PresetFieldCase{"Width", 4, 2, 4, 2}, PresetFieldCase{"Height", 6, 2, 6, 2},
        PresetFieldCase{"Shutter", 8, 2, 8, 2}, PresetFieldCase{"Brightness", 10, 2, 10, 2},
        PresetFieldCase{"Gain", 12, 1, 12, 1}, PresetFieldCase{"Red", 13, 1, 13, 1},
        PresetFieldCase{"Green", 14, 1, 14, 1}, PresetFieldCase{"Blue", 15, 1, 15, 1},
        PresetFieldCase{"Gamma", 16, 1, 16, 1}, PresetFieldCase{"Saturation", 18, 2, 17, 1},
        PresetFieldCase{"Bits", 20, 2, 18, 1}, PresetFieldCase{"Format", 22, 2, 19, 1},
        PresetFieldCase{"TriggerMode", 24, 2, 20, 1}, PresetFieldCase{"CommandDelay", 26, 2, 22, 1},
        PresetFieldCase{"CommandExposure", 28, 2, 21, 1}, PresetFieldCase{"SignalInfo", 30, 2, 24, 2},
        PresetFieldCase{"uiStateComplete", 32, 2, 26, 2}, PresetFieldCase{"FrameExposure", 0, 0, 28, 2},
        PresetFieldCase{"Sharpness", 0, 0, 30, 2}, PresetFieldCase{"AutoExposure", 0, 0, 32, 2},
        PresetFieldCase{"Iris", 0, 0, 34, 2}, PresetFieldCase{"Pan", 0, 0, 36, 2},
        PresetFieldCase{"Tilt", 0, 0, 38, 2}),
    test::caseName<PresetFieldCase>);

struct LayoutCase {
    const char* name;
    std::uint32_t firmware;
    std::size_t size;
};

class SaveDataLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(SaveDataLayoutTest, FirmwareVersionSelectsTheSize) {
    Bytes block = saveDataBlock(modelWith(GetParam().firmware, R"("presets": [{}, {}], "currentPreset": 1)"));
    ASSERT_EQ(block.size(), GetParam().size);
    EXPECT_EQ(block[0], 1) << "the current preset index";
    // The model here has no presets, yet the save data block still holds exactly the layout's size
    // before the erased bytes begin.
    EXPECT_TRUE(
        erasedFrom(initialFlashImage(modelWith(GetParam().firmware, ""))[kSaveDataBlock], GetParam().size));
}

// Only firmware 1 selects the 138-byte basic save data. Versions 0, 2, 3 and 5 all give the
// 202-byte extended save data.
INSTANTIATE_TEST_SUITE_P(Firmware, SaveDataLayoutTest,
                         ::testing::Values(LayoutCase{"Zero", 0, 202}, LayoutCase{"One", 1, 138},
                                           LayoutCase{"Two", 2, 202}, LayoutCase{"Three", 3, 202},
                                           LayoutCase{"Five", 5, 202}),
                         test::caseName<LayoutCase>);

// Without presets, one standard preset is built from the current format. Left 16 and Top 8 come
// from the format's position and 1280 by 1024 from its size; Shutter 1024 and Saturation 100 are
// set as well, and every other field keeps its default.
TEST(InitialPresets, WithoutPresetsTheStandardPresetCoversTheCurrentFormat) {
    Model model = modelWith(3, std::string(kTwoFormats) + R"(, "currentFormat": 0)");
    std::vector<PresetValues> presets = initialPresets(model);
    ASSERT_EQ(presets.size(), 1u);
    PresetValues expected;
    expected.Left = 16;
    expected.Top = 8;
    expected.Width = 1280;
    expected.Height = 1024;
    expected.Shutter = 1024;
    expected.Saturation = 100;
    expected.Format = 0;
    EXPECT_EQ(presets[0], expected);
    // The basic function word holds the highest preset number, so one preset gives 0.
    EXPECT_EQ(recordInFlash(model).uBasicFunctionInquiry, 0u) << "the standard preset only";

    // The second format gives no position, so only its index and its width 640 are checked.
    Model second = modelWith(3, std::string(kTwoFormats) + R"(, "currentFormat": 1)");
    EXPECT_EQ(initialPresets(second)[0].Format, 1);
    EXPECT_EQ(initialPresets(second)[0].Width, 640);
}

TEST(InitialPresets, GivenPresetsSetTheHighestPresetNumber) {
    Model model = modelWith(3, R"("presets": [{"Gain": 1}, {"Gain": 2}, {"Gain": 3}])");
    // Three given presets give a highest preset number of 3 − 1 = 2.
    EXPECT_EQ(recordInFlash(model).uBasicFunctionInquiry, 2u);
    Bytes block = saveDataBlock(model);
    // Preset index 3 was not given, so its Gain byte holds zero rather than the erased value.
    EXPECT_EQ(block[2 + 3 * sizeof(PresetExtended) + offsetof(PresetExtended, Gain)], 0)
        << "preset 3 not given";
}

// With firmware 1, the count override 17 replaces the true count of two formats. The preset index
// override 9 reaches both the record and byte 0 of the basic preset block.
TEST(BrokenFlashContent, OverridesReachTheRecordAndThePresetBlock) {
    Model model = modelWith(1, std::string(kTwoFormats) + R"(,
        "formatCountOverride": 17, "savedPresetIndexOverride": 9)");
    EXPECT_EQ(recordInFlash(model).uFormatCount, 17u);
    EXPECT_EQ(recordInFlash(model).uCurrentPreset, 9u);
    EXPECT_EQ(saveDataBlock(model)[0], 9);
}

TEST(BrokenFlashContent, ALongestFormatNameKeepsItsTerminator) {
    Model model = modelWith(3, "");
    // The format is pushed onto the model directly, without going through JSON parsing, and its
    // name is 60 characters long.
    model.formats.push_back({.name = std::string(60, 'f'), .width = 8, .height = 8});
    CameraDataRecord record = recordInFlash(model);
    // The name is cut to 51 characters. Building the std::string stops at the first zero, so this
    // also shows that a terminator sits inside the field.
    EXPECT_EQ(std::string(record.Formats[0].szName), std::string(51, 'f'));
}

}  // namespace
}  // namespace camsim
