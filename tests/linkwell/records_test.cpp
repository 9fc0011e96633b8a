// The byte layout of the records a camera keeps in flash, field by field.
#include <cstddef>

#include <gtest/gtest.h>

#include "linkwell/records.h"

namespace {

// Field: one layout check. offset and width are measured from the compiled struct by FIELD, while
// expected and expectedWidth come from the table.
struct Field {
    const char* name;
    std::size_t offset;
    std::size_t expected;
    std::size_t width;
    std::size_t expectedWidth;
};

// FIELD builds the name "Type.member" by stringizing its arguments. offsetof and
// sizeof(type::member) take their values from the compiled struct, so any padding, reordering or
// resizing makes the comparison fail.
#define FIELD(type, member, at, bytes)                                             \
    Field {                                                                        \
#type "." #member, offsetof(type, member), at, sizeof(type::member), bytes \
    }

class RecordLayout : public testing::TestWithParam<Field> {};

// The name is streamed with each check because the generated test names are only indexes.
TEST_P(RecordLayout, OffsetAndWidth) {
    EXPECT_EQ(GetParam().offset, GetParam().expected) << GetParam().name;
    EXPECT_EQ(GetParam().width, GetParam().expectedWidth) << GetParam().name;
}

// Formats holds 16 entries of 88 bytes (1408 bytes), so uCurrentPreset starts at 8 + 1408 = 1416.
// A FormatEntry is 52 + 9 × 4 = 88 bytes, and a CameraDescriptor is 252 + 2 + 1 = 255 bytes,
// matching the Descriptor width. Reserved's 2 bytes move 1934 up to 1936, so the inquiry words
// that follow start on a 4-byte boundary.
INSTANTIATE_TEST_SUITE_P(
    CameraData, RecordLayout,
    testing::Values(
        FIELD(CameraDataRecord, uFormatCount, 0, 4), FIELD(CameraDataRecord, uCurrentFormat, 4, 4),
        FIELD(CameraDataRecord, Formats, 8, 88 * 16), FIELD(CameraDataRecord, uCurrentPreset, 1416, 4),
        FIELD(CameraDataRecord, uFirmwareVersion, 1420, 4), FIELD(CameraDataRecord, Descriptor, 1424, 255),
        FIELD(CameraDataRecord, szSecondName, 1679, 255), FIELD(CameraDataRecord, Reserved, 1934, 2),
        FIELD(CameraDataRecord, uBasicFunctionInquiry, 1936, 4),
        FIELD(CameraDataRecord, uFeaturePresenceHigh, 1940, 4),
        FIELD(CameraDataRecord, uFeaturePresenceLow, 1944, 4),
        FIELD(CameraDataRecord, uFeatureInquiry, 1948, 68), FIELD(FormatEntry, szName, 0, 52),
        FIELD(FormatEntry, uHeight, 52, 4), FIELD(FormatEntry, uWidth, 56, 4),
        FIELD(FormatEntry, uTransferBits, 60, 4), FIELD(FormatEntry, uOutputBits, 64, 4),
        FIELD(FormatEntry, uPixelCode, 68, 4), FIELD(FormatEntry, uPartial, 72, 4),
        FIELD(FormatEntry, uMaxSize, 76, 4), FIELD(FormatEntry, uUnitSize, 80, 4),
        FIELD(FormatEntry, uPosition, 84, 4), FIELD(CameraDescriptor, szName, 0, 252),
        FIELD(CameraDescriptor, wValue, 252, 2), FIELD(CameraDescriptor, bValue, 254, 1)));

// A PresetExtended ends at 40 + 10 = 50 bytes, and four of them give the 200 bytes of
// SaveDataExtended.Presets. A Basic preset ends at 34 bytes, and four of them give 136. Both
// arrays start at 2, just after the 1-byte uCurrentPreset.
INSTANTIATE_TEST_SUITE_P(
    Presets, RecordLayout,
    testing::Values(FIELD(PresetBasic, Left, 0, 2), FIELD(PresetBasic, Height, 6, 2),
                    FIELD(PresetBasic, Shutter, 8, 2), FIELD(PresetBasic, Brightness, 10, 2),
                    FIELD(PresetBasic, Gain, 12, 1), FIELD(PresetBasic, Blue, 15, 1),
                    FIELD(PresetBasic, Gamma, 16, 1), FIELD(PresetBasic, Reserved, 17, 1),
                    FIELD(PresetBasic, Saturation, 18, 2), FIELD(PresetBasic, Bits, 20, 2),
                    FIELD(PresetBasic, Format, 22, 2), FIELD(PresetBasic, TriggerMode, 24, 2),
                    FIELD(PresetBasic, CommandDelay, 26, 2), FIELD(PresetBasic, CommandExposure, 28, 2),
                    FIELD(PresetBasic, SignalInfo, 30, 2), FIELD(PresetBasic, uiStateComplete, 32, 2),
                    FIELD(PresetExtended, Gamma, 16, 1), FIELD(PresetExtended, Saturation, 17, 1),
                    FIELD(PresetExtended, Bits, 18, 1), FIELD(PresetExtended, Format, 19, 1),
                    FIELD(PresetExtended, TriggerMode, 20, 1), FIELD(PresetExtended, CommandExposure, 21, 1),
                    FIELD(PresetExtended, CommandDelay, 22, 1), FIELD(PresetExtended, Reserved, 23, 1),
                    FIELD(PresetExtended, SignalInfo, 24, 2), FIELD(PresetExtended, uiStateComplete, 26, 2),
                    FIELD(PresetExtended, FrameExposure, 28, 2), FIELD(PresetExtended, Sharpness, 30, 2),
                    FIELD(PresetExtended, AutoExposure, 32, 2), FIELD(PresetExtended, Iris, 34, 2),
                    FIELD(PresetExtended, Pan, 36, 2), FIELD(PresetExtended, Tilt, 38, 2),
                    FIELD(PresetExtended, Reserved2, 40, 10), FIELD(SaveDataBasic, uCurrentPreset, 0, 1),
                    FIELD(SaveDataBasic, Presets, 2, 136), FIELD(SaveDataExtended, Presets, 2, 200)));

}  // namespace
