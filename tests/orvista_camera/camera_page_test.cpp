// The camera page's rules without widgets: the scan-area sliders in the format's units and "Центр",
// the preset buttons a camera offers, the camera and mode choices, and the requests its refresh and its
// look at the stream make.
#include <gtest/gtest.h>

#include <cstring>

#include "camera_page_requests.h"
#include "camera_page_rules.h"
#include "camera_page_scan_area.h"
#include "fake_sdk.h"

namespace orvista::test {
namespace {

// Builds a partial-format record in its packed layout, each pair with the first value in the high
// 16 bits: maxWidth 1280 and maxHeight 1024 make 0x05000400. Only uPartial, the three packed
// fields and the window size are set; the rest stays zero.
FormatEntry partialFormat(std::uint32_t maxWidth, std::uint32_t maxHeight, std::uint32_t unitX,
                          std::uint32_t unitY, std::uint32_t left, std::uint32_t top, std::uint32_t width,
                          std::uint32_t height) {
    FormatEntry entry{};
    entry.uPartial = 1;
    entry.uMaxSize = maxWidth << 16 | maxHeight;
    entry.uUnitSize = unitX << 16 | unitY;
    entry.uPosition = left << 16 | top;
    entry.uWidth = width;
    entry.uHeight = height;
    return entry;
}

// With 1280 × 1024 in units of 8 × 2 and a 640 × 480 window, the width slider runs 1 to 1280/8 =
// 160 at 640/8 = 80, and the left slider runs 0 to (1280 − 640)/8 = 80. Vertically the sliders run
// 1 to 512 at 240 and 0 to 544/2 = 272. Centring halves the room left by the size: (160 − 80)/2 =
// 40 units is 320 pixels, and (512 − 240)/2 = 136 units is 272 pixels.
TEST(CameraPageScanArea, APartialFormatGivesSliderRangesInItsUnitsAndCentreCentresTheWindow) {
    const ScanArea area = scanAreaOf(partialFormat(1280, 1024, 8, 2, 0, 0, 640, 480));
    ASSERT_TRUE(area.partial);
    EXPECT_EQ(offsetSlider(area.horizontal), (SliderSetting{0, 80, 0}));
    EXPECT_EQ(sizeSlider(area.horizontal), (SliderSetting{1, 160, 80}));
    EXPECT_EQ(offsetSlider(area.vertical), (SliderSetting{0, 272, 0}));
    EXPECT_EQ(sizeSlider(area.vertical), (SliderSetting{1, 512, 240}));

    const int left = centredOffset(area.horizontal, 80);
    const int top = centredOffset(area.vertical, 240);
    EXPECT_EQ(atPositions(area.horizontal, left, 80).offset, 320u);
    EXPECT_EQ(atPositions(area.vertical, top, 240).offset, 272u);
    EXPECT_EQ(atPositions(area.vertical, top, 240).size, 480u);
}

TEST(CameraPageScanArea, PositionsAndWindowsReadInWholeUnits) {
    // A window not on the unit grid shows at the unit below; an odd room centres one unit short.
    const ScanArea area = scanAreaOf(partialFormat(1280, 1024, 8, 2, 13, 5, 100, 101));
    // Room and position are floored on their own: (1280 − 100)/8 = 147.5 gives 147, and 13/8 gives
    // 1. Vertically, 101/2 gives a size of 50.
    EXPECT_EQ(offsetSlider(area.horizontal), (SliderSetting{0, 147, 1}));
    EXPECT_EQ(sizeSlider(area.vertical), (SliderSetting{1, 512, 50}));
    // At size 159 the room is 1 unit, and half of it rounds down to 0. At 157 the room is 3, so
    // the offset is 1.
    EXPECT_EQ(centredOffset(area.horizontal, 159), 0);
    EXPECT_EQ(centredOffset(area.horizontal, 157), 1);
}

// A record with uPartial 0 takes its whole window as one unit per axis, so both sliders are pinned
// and horizontal.unit equals the width 640.
TEST(CameraPageScanArea, AFixedFormatOffersNothingToMove) {
    FormatEntry entry{};
    entry.uWidth = 640;
    entry.uHeight = 480;
    entry.uMaxSize = 0xFFFFFFFF;  // read only for partial formats
    const ScanArea area = scanAreaOf(entry);
    EXPECT_FALSE(area.partial);
    for (const ScanAxis& axis : {area.horizontal, area.vertical}) {
        EXPECT_EQ(offsetSlider(axis), (SliderSetting{0, 0, 0}));
        EXPECT_EQ(sizeSlider(axis), (SliderSetting{1, 1, 1}));
    }
    EXPECT_EQ(area.horizontal.unit, 640u);
}

TEST(CameraPageScanArea, ARecordWithoutUnitsOrRoomDividesByOneAndNeverGoesBelowZero) {
    // Unit 0 and a window wider than the maximum: units count as 1 pixel, the room as none.
    const ScanArea area = scanAreaOf(partialFormat(100, 50, 0, 0, 0, 0, 120, 50));
    EXPECT_EQ(area.horizontal.unit, 1u);
    EXPECT_EQ(offsetSlider(area.horizontal), (SliderSetting{0, 0, 0}));
    EXPECT_EQ(centredOffset(area.horizontal, 120), 0);
    // An all-zero record is a fixed one with height 0, so its size slider keeps the minimum 1
    // above a maximum and position of 0.
    FormatEntry empty{};
    EXPECT_EQ(sizeSlider(scanAreaOf(empty).vertical), (SliderSetting{1, 0, 0}));
}

TEST(CameraPageScanArea, DraggingTheSizeNarrowsTheOffsetRangeAndPullsTheOffsetIn) {
    const ScanAxis axis = scanAreaOf(partialFormat(1280, 1024, 8, 2, 0, 0, 640, 480)).horizontal;
    struct Case {
        int size;
        int offset;
        SliderSetting expected;
    };
    // The axis spans 160 units, and the offset range becomes 160 minus the dragged size. An offset
    // past the new end is clamped to it: 160 − 140 = 20, so 30 is pulled down to 20.
    const Case cases[] = {
        {80, 30, {0, 80, 30}},    // fits: stays
        {140, 30, {0, 20, 20}},   // no longer fits: moves to the new end
        {160, 30, {0, 0, 0}},     // the whole width
        {1, 159, {0, 159, 159}},  // the smallest window at the far end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(offsetWhileSizing(axis, c.size, c.offset), c.expected);
    }
}

// The low 4 bits of the inquiry give the highest preset, and buttons 0 through it are enabled,
// with none when it is 0. Saving needs the current preset to be above 0 and to have one of the
// eight buttons.
TEST(CameraPageRules, ThePresetButtonsFollowTheHighestPresetAndSavingNeedsAPresetAboveZero) {
    struct Case {
        std::uint32_t inquiry;
        std::uint32_t current;
        std::array<bool, 8> enabled;
        bool group;
        bool save;
    };
    const Case cases[] = {
        {0x0, 0, {false, false, false, false, false, false, false, false}, false, false},
        {0x3, 0, {true, true, true, true, false, false, false, false}, true, false},
        {0x3, 2, {true, true, true, true, false, false, false, false}, true, true},
        {0x5, 1, {true, true, true, true, true, true, false, false}, true, true},
        {0x6, 1, {true, true, true, true, true, true, true, false}, true, true},
        {0x7, 7, {true, true, true, true, true, true, true, true}, true, true},
        {0xFFFFFFF1, 1, {true, true, false, false, false, false, false, false}, true, true},  // low 4 bits
        {0x1, 0, {true, true, false, false, false, false, false, false}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inquiry << " " << c.current);
        const PresetButtons buttons = presetButtons(c.inquiry, c.current);
        EXPECT_EQ(buttons.enabled, c.enabled);
        EXPECT_EQ(buttons.groupEnabled, c.group);
        EXPECT_EQ(buttons.saveEnabled, c.save);
        // checked mirrors the current preset whenever that preset has a button, that is below 8.
        EXPECT_EQ(buttons.checked, static_cast<int>(c.current));
    }
    EXPECT_EQ(presetButtons(0x7, 9).checked, -1) << "a preset the page has no button for checks none";
    EXPECT_FALSE(presetButtons(0x7, 9).saveEnabled);
    EXPECT_FALSE(saveEnabledFor(0));
    EXPECT_TRUE(saveEnabledFor(1));
    EXPECT_TRUE(saveEnabledFor(7));
}

// Entries are named by their index, not by the camera's name, and the choice stays disabled for
// zero or one camera. A name without an exact match falls back to entry 0, whether it is a prefix
// or empty.
TEST(CameraPageRules, TheCameraChoiceSelectsTheCurrentCameraByItsExactName) {
    EXPECT_EQ(cameraEntryText(0), "Цифровая камера 0");
    EXPECT_EQ(cameraEntryText(12), "Цифровая камера 12");
    EXPECT_FALSE(cameraChoiceEnabled(0));
    EXPECT_FALSE(cameraChoiceEnabled(1));
    EXPECT_TRUE(cameraChoiceEnabled(3));
    const std::vector<std::string> three{"Firewire CF200", "USB Colour LC130-0", "USB Mono LM030-1"};
    EXPECT_EQ(cameraEntryOf(three, "USB Colour LC130-0"), 1u);
    EXPECT_EQ(cameraEntryOf(three, "USB Mono LM030-1"), 2u);
    EXPECT_EQ(cameraEntryOf(three, "USB Colour LC130"), 0u) << "a name is compared whole";
    EXPECT_EQ(cameraEntryOf(three, ""), 0u);
}

// A name with no terminating zero is cut at the field's end, here after 52 characters. The
// selection falls back to 0 when uCurrentFormat lies past the list, a single format leaves the
// choice disabled, and at most 16 names are read.
TEST(CameraPageRules, TheModeChoiceListsTheRecordsFormatsWithTheCurrentOneSelected) {
    CameraDataRecord record{};
    std::strcpy(record.Formats[0].szName, "1280 x 1024");
    std::strcpy(record.Formats[1].szName, "640 x 512 binned");
    std::memset(record.Formats[2].szName, 'x', sizeof(record.Formats[2].szName));  // no terminating zero
    record.uFormatCount = 3;
    record.uCurrentFormat = 1;
    ModeChoice choice = modeChoiceOf(record);
    EXPECT_TRUE(choice.enabled);
    EXPECT_EQ(choice.selected, 1);
    ASSERT_EQ(choice.names.size(), 3u);
    EXPECT_EQ(choice.names[1], "640 x 512 binned");
    EXPECT_EQ(choice.names[2], std::string(52, 'x'));

    record.uCurrentFormat = 7;  // names none of the formats
    EXPECT_EQ(modeChoiceOf(record).selected, 0);
    record.uFormatCount = 1;
    record.uCurrentFormat = 0;
    choice = modeChoiceOf(record);
    EXPECT_FALSE(choice.enabled);
    EXPECT_EQ(choice.names, std::vector<std::string>{"1280 x 1024"});
    EXPECT_EQ(choice.selected, 0);
    record.uFormatCount = 40;
    EXPECT_EQ(modeChoiceOf(record).names.size(), 16u) << "the record holds 16 formats";
}

// The text has no padding, so 3 shows as one digit.
TEST(CameraPageRules, TheFirmwareShowsInLowerCaseHexadecimal) {
    EXPECT_EQ(firmwareText(3), "3");
    EXPECT_EQ(firmwareText(0x1AF), "1af");
    EXPECT_EQ(firmwareText(0xFFFFFFFF), "ffffffff");
}

// The first camera answers feature 0x3840 with 2, which is read back as the bit window. The second
// camera has no features.
struct CameraPageRequests : testing::Test {
    FakeSdk sdk;
    void SetUp() override {
        sdk.cameras = {{"USB A-0", recordWith(640, 480, 8, false), {{0x3840, 2}}, false},
                       {"USB B-1", recordWith(1280, 1024, 24, false), {}, false}};
    }
};

// A true third argument lists the cameras before the record is read. False skips the list and
// leaves cameras empty.
TEST_F(CameraPageRequests, AFullRefreshListsTheCamerasThenReadsTheRecordAndTheBitWindow) {
    CameraPageReading reading = readCameraPage(sdk, "USB A-0", true);
    EXPECT_EQ(sdk.log, (std::vector<std::string>{"GetCameraList", "GetCameraParams(USB A-0)",
                                                 "GetCameraFeature(USB A-0, 3840)"}));
    ASSERT_TRUE(reading.cameras);
    EXPECT_EQ(*reading.cameras, (std::vector<std::string>{"USB A-0", "USB B-1"}));
    ASSERT_TRUE(reading.record);
    EXPECT_EQ(reading.record->Formats[0].uWidth, 640u);
    EXPECT_EQ(reading.bits, 2u);

    sdk.log.clear();
    reading = readCameraPage(sdk, "USB B-1", false);
    EXPECT_FALSE(reading.cameras);
    EXPECT_EQ(sdk.log.front(), "GetCameraParams(USB B-1)");
}

// With no cameras listed, the record is never asked for. A camera the SDK does not know fails its
// record read, and its bit window is then not read.
TEST_F(CameraPageRequests, WithoutACameraOrItsRecordTheRefreshStops) {
    sdk.cameras.clear();
    CameraPageReading reading = readCameraPage(sdk, "USB A-0", true);
    EXPECT_EQ(sdk.log, std::vector<std::string>{"GetCameraList"});
    ASSERT_TRUE(reading.cameras);
    EXPECT_TRUE(reading.cameras->empty());
    EXPECT_FALSE(reading.record);

    sdk.log.clear();
    reading = readCameraPage(sdk, "USB Gone-3", false);
    EXPECT_EQ(sdk.log, std::vector<std::string>{"GetCameraParams(USB Gone-3)"}) << "no bit window";
    EXPECT_FALSE(reading.record);
}

// Transmission is feature 0x614. The fixture's first camera lacks it, so it reads as stopped until
// the feature is set to 1, and a camera that cannot be read also counts as stopped.
TEST_F(CameraPageRequests, TheStreamRunsWhenTransmissionReadsAboveZero) {
    EXPECT_FALSE(streamRuns(sdk, "USB A-0"));
    sdk.cameras[0].features[0x614] = 1;
    EXPECT_TRUE(streamRuns(sdk, "USB A-0"));
    EXPECT_FALSE(streamRuns(sdk, "USB Gone-3")) << "a failed read";
    EXPECT_EQ(sdk.log.back(), "GetCameraFeature(USB Gone-3, 614)");
}

// Each call lists the cameras afresh, so the index is checked against the current list. The
// current camera or an index past the end gives nothing.
TEST_F(CameraPageRequests, AChoiceNamesTheListedCameraOnlyWhenItIsAnother) {
    EXPECT_EQ(otherCameraAt(sdk, "USB A-0", 1), std::optional<std::string>("USB B-1"));
    EXPECT_EQ(otherCameraAt(sdk, "USB A-0", 0), std::nullopt);
    EXPECT_EQ(otherCameraAt(sdk, "USB A-0", 2), std::nullopt) << "gone since the page listed it";
    EXPECT_EQ(sdk.log, (std::vector<std::string>{"GetCameraList", "GetCameraList", "GetCameraList"}));
}

// A 300-character name keeps as many characters as the field holds, less one, which leaves room
// for the terminating zero.
TEST(CameraPageRequestsNames, ADescriptorCarriesTheNameCutToItsField) {
    EXPECT_STREQ(descriptorNamed("USB A-0").szName, "USB A-0");
    const CameraDescriptor longName = descriptorNamed(std::string(300, 'n'));
    EXPECT_EQ(std::strlen(longName.szName), sizeof(longName.szName) - 1);
}

}  // namespace
}  // namespace orvista::test
