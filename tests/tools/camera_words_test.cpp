// The camera in words: features by name and their ranges from the inquiry words, the choice of a
// camera, the data record as 'info' prints it, and the scan-area checks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "camera_text.h"
#include "feature_table.h"

namespace {

using namespace cameratool;

// Bit 31 marks an inquiry word as present; decodeInquiry below reads kAuto as the automatic-mode
// flag, and the trigger-mode word built with kOnOff is described as an on/off switch.
constexpr std::uint32_t kPresent = 1u << 31;
constexpr std::uint32_t kAuto = 1u << 25;
constexpr std::uint32_t kOnOff = 1u << 26;

// Shifts bind tighter than the ors, so the minimum lands from bit 12 up and the maximum in the low
// bits: inquiryWord(12, 34, kAuto) is 0x80000000 | 0x02000000 | 0xC000 | 0x22 = 0x8200C022.
std::uint32_t inquiryWord(std::uint32_t min, std::uint32_t max, std::uint32_t flags = 0) {
    return kPresent | flags | min << 12 | max;
}

// strncpy copies at most one byte less than the field holds, and the value-initialised entry keeps
// that last byte zero, so the name stays terminated. Partial formats pack each pair high half
// first: the largest area 1280 x 1024, units of 8 x 2 and the scan area at (16, 4), as the
// description test prints them.
FormatEntry format(const char* name, std::uint32_t width, std::uint32_t height, std::uint32_t outputBits,
                   bool partial) {
    FormatEntry entry{};
    std::strncpy(entry.szName, name, sizeof entry.szName - 1);
    entry.uWidth = width;
    entry.uHeight = height;
    entry.uTransferBits = 8;
    entry.uOutputBits = outputBits;
    entry.uPixelCode = 1;
    entry.uPartial = partial ? 1 : 0;
    if (partial) {
        entry.uMaxSize = 1280u << 16 | 1024;
        entry.uUnitSize = 8u << 16 | 2;
        entry.uPosition = 16u << 16 | 4;
    }
    return entry;
}

// A colour camera of two formats: brightness, white balance (automatic), gain up to 400, trigger, and
// a word for 0x82C, which the tool knows no name for.
CameraDataRecord colourRecord() {
    // The inquiry slots are 0 brightness (0x800), 3 white balance (0x80C), 8 gain (0x820), 11 the
    // unnamed 0x82C and 12 trigger mode (0x830). Format 0 is partial with a 640 x 480 picture
    // inside its 1280 x 1024 largest area.
    CameraDataRecord record{};
    record.uFormatCount = 2;
    record.uCurrentFormat = 0;
    record.Formats[0] = format("1280 x 1024", 640, 480, 24, true);
    record.Formats[1] = format("640 x 512 binned", 640, 512, 8, false);
    record.uFirmwareVersion = 3;
    record.uBasicFunctionInquiry = 3;
    record.uCurrentPreset = 1;
    record.uFeatureInquiry[0] = inquiryWord(0, 255);
    record.uFeatureInquiry[3] = inquiryWord(10, 300, kAuto);
    record.uFeatureInquiry[8] = inquiryWord(0, 400);
    record.uFeatureInquiry[11] = inquiryWord(1, 5);
    record.uFeatureInquiry[12] = inquiryWord(0, 1, kOnOff);
    return record;
}

// Names match regardless of case and with '_' for '-'. Identifiers are read as hex with 0x or as
// decimal (2048 is 0x800). An identifier with no name still yields a feature whose label is its
// lower-case hex.
TEST(ToolFeatures, AreFoundByNameOrByIdentifier) {
    EXPECT_EQ(findFeature("gain")->id, OPTIPORT_FEATURE_GAIN);
    EXPECT_EQ(findFeature("Trigger_Mode")->id, OPTIPORT_FEATURE_TRIGGER_MODE);
    EXPECT_EQ(findFeature("Trigger_Mode")->access, FeatureAccess::OnOff);
    EXPECT_EQ(findFeature("0x820")->name, "gain");
    EXPECT_EQ(findFeature("2048")->name, "brightness");
    const auto unnamed = findFeature("0x82c");
    ASSERT_TRUE(unnamed.has_value());
    EXPECT_EQ(unnamed->name, "");
    EXPECT_EQ(featureLabel(*unnamed), "0x82c");
    EXPECT_EQ(findFeature("exposure"), std::nullopt);
}

TEST(ToolFeatures, TheNameListFillsLinesUpToTheirWidth) {
    const std::string list = featureNameList(40);
    EXPECT_EQ(list.substr(0, list.find('\n', list.find('\n') + 1)),
              "transmission, save-channel,\nmemory-channel, brightness,");
    std::size_t start = 0;
    for (std::size_t end; (end = list.find('\n', start)) != std::string::npos; start = end + 1) {
        EXPECT_LE(end - start, 40u);
    }
    EXPECT_LE(list.size() - start, 40u);
    EXPECT_TRUE(list.ends_with("signal-level, bits"));
}

// Slots run four identifiers apart: 0x800 to 0x830 fill slots 0 to 12, and a second run starting
// at 0x880 begins at slot 13. Red 0x80D and blue 0x80F share the white-balance slot 3. Unaligned
// or outside identifiers have no slot.
TEST(ToolFeatures, InquiryWordsBelongToTheirIdentifiers) {
    const std::pair<std::uint32_t, std::optional<std::size_t>> slots[] = {{0x800, 0},
                                                                          {0x830, 12},
                                                                          {0x880, 13},
                                                                          {0x88C, 16},
                                                                          {0x80D, 3},
                                                                          {0x80F, 3},
                                                                          {0x802, std::nullopt},
                                                                          {0x834, std::nullopt},
                                                                          {0x614, std::nullopt},
                                                                          {0x1E00, std::nullopt}};
    for (const auto& [id, slot] : slots) {
        EXPECT_EQ(inquirySlot(id), slot) << std::hex << id;
        // Only identifiers that are multiples of four can be recovered from their slot, because
        // slot 3 maps back to 0x80C rather than to red or blue.
        if (slot && id % 4 == 0) {
            EXPECT_EQ(inquiryFeature(*slot), id);
        }
    }
    const Inquiry inquiry = decodeInquiry(inquiryWord(12, 34, kAuto));
    EXPECT_TRUE(inquiry.present);
    EXPECT_TRUE(inquiry.autoAvailable);
    EXPECT_FALSE(inquiry.onOffAvailable);
    EXPECT_EQ(inquiry.range, (ValueRange{12, 34}));
}

TEST(ToolFeatures, TakeTheRangeOfTheirInquiryWordNarrowedToWhatTheCameraKeeps) {
    const CameraDataRecord record = colourRecord();
    const CameraKind usbExtended{true, 3};
    const CameraKind usbBasic{true, 1};
    const CameraKind firewire{false, 3};
    struct Case {
        const char* feature;
        CameraKind kind;
        std::optional<ValueRange> range;
        std::string error;
    };
    const Case cases[] = {
        {"brightness", usbExtended, ValueRange{0, 255}, ""},
        // A USB camera keeps the gain in a byte; a 1394 camera takes the word's whole range.
        {"gain", usbExtended, ValueRange{0, 255}, ""},
        {"gain", firewire, ValueRange{0, 400}, ""},
        // The colour gains follow the white-balance word, within a byte.
        {"red", usbExtended, ValueRange{10, 255}, ""},
        {"blue", firewire, ValueRange{10, 255}, ""},
        {"trigger-mode", usbExtended, ValueRange{0, 1}, ""},
        {"bits", usbExtended, ValueRange{0, 3}, ""},
        {"out2", firewire, ValueRange{0, 1}, ""},
        {"command-delay", usbExtended, ValueRange{0, 255}, ""},
        {"command-delay", usbBasic, ValueRange{0, 65535}, ""},
        {"0x1234", usbExtended, ValueRange{0, 65535}, ""},
        {"0x1234", firewire, ValueRange{0, 0xFFFFFFFF}, ""},
        {"shutter", usbExtended, std::nullopt, "the camera has no feature shutter"},
    };
    for (const auto& c : cases) {
        const RangeResult result = featureRange(*findFeature(c.feature), record, c.kind);
        EXPECT_EQ(result.range, c.range) << c.feature;
        EXPECT_EQ(result.error, c.error) << c.feature;
    }
    // Clearing slot 3 makes the white-balance word absent, so the colour gain's error names that
    // word as the reason.
    CameraDataRecord monochrome = record;
    monochrome.uFeatureInquiry[3] = 0;
    EXPECT_EQ(featureRange(*findFeature("green"), monochrome, usbExtended).error,
              "the camera has no feature green (its white-balance word says absent)");
}

// Both ends of the range are inclusive: 255 passes and 256 fails. The error gives the narrowed
// range, so red's lower bound is 10 from the white-balance word. in0 is read-only, and iris has no
// inquiry word in this record.
TEST(ToolFeatures, AValueOutsideTheRangeIsRefusedNamingTheRange) {
    const CameraDataRecord record = colourRecord();
    const CameraKind usb{true, 3};
    EXPECT_EQ(checkFeatureValue(*findFeature("brightness"), 255, record, usb), "");
    EXPECT_EQ(checkFeatureValue(*findFeature("brightness"), 256, record, usb),
              "brightness 256 is out of range: the camera takes 0 to 255");
    EXPECT_EQ(checkFeatureValue(*findFeature("red"), 9, record, usb),
              "red 9 is out of range: the camera takes 10 to 255");
    EXPECT_EQ(checkFeatureValue(*findFeature("in0"), 0, record, usb), "in0 can be read but not set");
    EXPECT_EQ(checkFeatureValue(*findFeature("iris"), 1, record, usb), "the camera has no feature iris");
}

// Bytes 3 and 4 give the model code and bytes 5 to 7 the serial, high byte first. The serial
// 0x010203 = 66051 prints as eight decimal digits, and the model code as four lower-case hex
// digits. printable turns ESC and DEL into '?' and keeps bytes above 0x7F. A name starting with
// "usb" in any case is USB; anything else is IEEE 1394.
TEST(ToolCameraWords, IdentificationBlockGivesModelCodeAndSerial) {
    std::uint8_t block[kIdentificationBytes] = {};
    block[3] = 0x00;
    block[4] = 0x0A;
    block[5] = 0x01;
    block[6] = 0x02;
    block[7] = 0x03;
    const Identity identity = decodeIdentity(block);
    EXPECT_EQ(identity, (Identity{0x000A, 0x010203}));
    EXPECT_EQ(modelCodeText(identity), "000a");
    EXPECT_EQ(serialText(identity), "00066051");
    EXPECT_EQ(busName("usb Colour-0"), "USB");
    EXPECT_EQ(printable("USB \x1b[2JCam\x7f-0 \xd0\x9a"), "USB ?[2JCam?-0 \xd0\x9a");
    EXPECT_EQ(busName("IIDC Colour CF-200 #1"), "IEEE 1394");
}

// A number must be below the camera count; one too large to fit is still reported with its own
// text. A name must match a whole entry, so a prefix is refused. An empty list is refused before
// the text is read.
TEST(ToolCameraWords, ACameraIsChosenByIndexOrName) {
    const std::vector<std::string> names = {"IIDC Colour CF-200 #1", "USB Colour LC130-0"};
    EXPECT_EQ(chooseCamera(names, "1").index, 1u);
    EXPECT_EQ(chooseCamera(names, "USB Colour LC130-0").index, 1u);
    EXPECT_EQ(chooseCamera(names, "2").error, "no camera number 2: the cameras attached are 0 to 1");
    EXPECT_EQ(chooseCamera(names, "99999999999").error,
              "no camera number 99999999999: the cameras attached are 0 to 1");
    EXPECT_EQ(chooseCamera(names, "USB Colour LC130").error,
              "no camera named 'USB Colour LC130' is attached (see 'list')");
    EXPECT_EQ(chooseCamera({}, "0").error, "no camera is attached");
}

// values is keyed by feature identifier. Gain has an inquiry word but no value, so it prints
// "value unreadable". bits (0x3840) has a value but no word, so it prints the value alone. The
// unnamed 0x82C comes last, under its hex label. '*' marks the current format, and 24 output bits
// read as colour and 8 as grey.
TEST(ToolCameraWords, TheDataRecordIsDescribedFormatByFormatAndFeatureByFeature) {
    const CameraDataRecord record = colourRecord();
    const std::map<std::uint32_t, std::uint32_t> values = {{0x800, 128}, {0x80C, 200}, {0x80D, 140},
                                                           {0x80E, 128}, {0x80F, 120}, {0x82C, 3},
                                                           {0x830, 0},   {0x3840, 2}};
    const std::vector<std::string> expected = {
        "USB Colour LC130-0",
        "  bus: USB, model code 000a, serial number 00001021",
        "  firmware version: 0x3",
        "  formats: 2 (current 0)",
        "  * 0 \"1280 x 1024\": 640 x 480 pixels, 24-bit colour, 8 bits per pixel sent, pixel code 1, "
        "partial: "
        "scan area at (16, 4) within 1280 x 1024 in units of 8 x 2",
        "    1 \"640 x 512 binned\": 640 x 512 pixels, 8-bit grey, 8 bits per pixel sent, pixel code 1, "
        "fixed",
        "  features:",
        "    brightness (0x800): 0 to 255, value 128",
        "    white-balance (0x80c): 10 to 300, automatic mode available, value 200",
        "    red (0x80d): 10 to 255, value 140",
        "    green (0x80e): 10 to 255, value 128",
        "    blue (0x80f): 10 to 255, value 120",
        "    gain (0x820): 0 to 255, value unreadable",
        "    trigger-mode (0x830): 0 to 1, on/off switch, value 0",
        "    bits (0x3840): value 2",
        "    0x82c: 1 to 5, value 3",
        "  presets: 0 to 3, current 1",
    };
    EXPECT_EQ(describeCamera(record, "USB Colour LC130-0", Identity{0x000A, 1021}, values), expected);

    CameraDataRecord bare{};
    bare.uFormatCount = 40;  // more than the record has room for: the 16 entries are listed
    bare.uCurrentFormat = 17;
    const auto lines = describeCamera(bare, "IIDC Camera", std::nullopt, {});
    EXPECT_EQ(lines[1], "  bus: IEEE 1394");
    EXPECT_EQ(lines[3], "  formats: 16 (current 17, not among them)");
    EXPECT_EQ(lines[20], "  features: none");
    EXPECT_EQ(lines[21], "  presets: 0 only, current 0");
}

// Three channels follow from 24 output bits and one from 8. The partial format's buffer uses its
// largest area, 1280 * 1024 * 3 = 3932160 bytes, not its 640 x 480 picture. The fixed format uses
// 640 * 512 * 1 = 327680 bytes.
TEST(ToolCameraWords, PictureSizesFollowTheFormat) {
    const CameraDataRecord record = colourRecord();
    EXPECT_EQ(pictureGeometry(record.Formats[0]).channels, 3u);
    EXPECT_EQ(pictureGeometry(record.Formats[1]).channels, 1u);
    // A partial format's buffer holds the largest scan area, a fixed format's its picture.
    EXPECT_EQ(largestPictureBytes(record.Formats[0]), 1280u * 1024 * 3);
    EXPECT_EQ(largestPictureBytes(record.Formats[1]), 640u * 512);
    EXPECT_EQ(highestPreset(record), 3u);
}

// The bounds are the format's largest area, 1280 x 1024, not its picture size. Right edge 640 +
// 640 = 1280 fits, and 648 + 640 = 1288 does not. A zero width is refused as outside. 0xFFFFFFF8 +
// 16 would wrap to 8 in 32 bits, yet it is still refused, with the left printed in decimal.
TEST(ToolCameraWords, AScanAreaMustLieInTheFormatInWholeUnits) {
    const FormatEntry partial = colourRecord().Formats[0];
    struct Case {
        std::array<std::uint32_t, 4> area;  // left, top, width, height
        std::string error;
    };
    const std::string outside = " does not lie within the format's 1280 x 1024 pixels";
    const std::string units = "left and width must be multiples of 8, top and height of 2";
    const Case cases[] = {
        {{8, 2, 640, 480}, ""},
        {{640, 0, 640, 1024}, ""},  // right and bottom edges reached exactly
        {{648, 0, 640, 480}, "the area 640 x 480 at (648, 0)" + outside},
        {{0, 2, 640, 1024}, "the area 640 x 1024 at (0, 2)" + outside},
        {{0, 0, 0, 480}, "the area 0 x 480 at (0, 0)" + outside},
        {{0xFFFFFFF8u, 0, 16, 480},
         "the area 16 x 480 at (4294967288, 0)" + outside},  // no wrap past 32 bits
        {{4, 2, 640, 480}, units},
        {{8, 2, 640, 479}, units},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checkScanArea(partial, c.area[0], c.area[1], c.area[2], c.area[3]), c.error)
            << testing::PrintToString(c.area);
    }
    // A fixed format refuses any area, whatever its size, and names the format.
    EXPECT_EQ(checkScanArea(colourRecord().Formats[1], 0, 0, 64, 64),
              "the current format \"640 x 512 binned\" is fixed: its scan area cannot be set");
}

}  // namespace
