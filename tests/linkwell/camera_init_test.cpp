// The device list, the camera data record and camera initialisation against simulated cameras: what is
// read from flash, what is sent, and what the record says afterwards.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "linkwell/linkwell.h"
#include "linkwell/records.h"
#include "process_attach.h"
#include "shared_data.h"
#include "simulated_cameras.h"

namespace {

using linkwelltest::catalogueModel;
using linkwelltest::commandCodes;
using linkwelltest::flashBlocksRead;
using linkwelltest::modelFrom;
using linkwelltest::Sent;
using linkwelltest::valueCommands;

// A camera model for the cases the catalogue does not cover.
std::string testModel(unsigned firmware, const std::string& formats, const std::string& inquiry,
                      const std::string& presets, const std::string& extra = "") {
    // Builds the model JSON by plain concatenation: `formats`, `inquiry` and `presets` are spliced
    // raw into their brackets, and `extra` lands after the presets array, so it must start with a
    // comma. For example, testModel(3, kFormat640, "", "") gives a camera with one format, an
    // empty feature inquiry and no presets. Every model made here is named "Test camera", so the
    // first one plugged is listed as "Test camera-0".
    return R"({"name": "Test camera", "modelCode": 1, "serial": 5, "firmwareVersion": )" +
           std::to_string(firmware) + R"(, "formats": [)" + formats + R"(], "featureInquiry": {)" + inquiry +
           R"(}, "presets": [)" + presets + "]" + extra + "}";
}

// One 640 x 480 format with 8 transfer and output bits; kTwoFormats repeats it so that a preset
// may pick format 1.
const std::string kFormat640 =
    R"({"name": "640 x 480", "width": 640, "height": 480, "transferBits": 8, "outputBits": 8, "pixelCode": 1})";
const std::string kTwoFormats = kFormat640 + ", " + kFormat640;

// Adds record reading to the simulated-camera fixture; every test lists the cameras before it
// names one, since the names carry the list's indexes.
class CameraInit : public linkwelltest::SimulatedCameras {
protected:
    // Copies at most size-1 bytes into a zeroed descriptor, so the name stays terminated even when
    // it is too long. A failed EXPECT does not end the test, and the record is then returned still
    // zero.
    CameraDataRecord readRecord(const char* name) {
        CameraDescriptor descriptor{};
        std::strncpy(descriptor.szName, name, sizeof(descriptor.szName) - 1);
        CameraDataRecord record{};
        EXPECT_EQ(USBReadDeviceParams(&descriptor, &record), 1);
        return record;
    }
};

// ---- Device list --------------------------------------------------------------------------------------

TEST_F(CameraInit, ListNamesEachCameraWithItsIndexAndMarksItPresent) {
    // The plug order gives the index suffixes: the colour camera is 0 and the mono camera is 1.
    plug(catalogueModel("colour.json"));
    plug(catalogueModel("mono.json"));
    EXPECT_EQ(listCameras(), (std::vector<std::string>{"USB Colour LC130-0", "USB Mono LM030-1"}));
    EXPECT_EQ(linkwell::sharedData()->bPresence[0], 1u);
    EXPECT_EQ(linkwell::sharedData()->bPresence[1], 1u);
    // Slot 2 has no camera, so its presence flag stays 0.
    EXPECT_EQ(linkwell::sharedData()->bPresence[2], 0u);
}

TEST_F(CameraInit, CameraWithUnreadableFlashIsLeftOutButKeepsTheIndexes) {
    // Only the colour camera's first request fails. It drops out of the list, and the mono camera
    // still gets suffix -1, not -0.
    plug(catalogueModel("colour.json")).failNextRequests(1);
    plug(catalogueModel("mono.json"));
    EXPECT_EQ(listCameras(), std::vector<std::string>{"USB Mono LM030-1"});
    EXPECT_EQ(linkwell::sharedData()->bPresence[0], 0u);
}

TEST_F(CameraInit, NoCameraListsNothing) {
    EXPECT_TRUE(listCameras().empty());
}

// A suffix that does not fit in the 252-byte name text with its terminator is not appended.
TEST_F(CameraInit, LongNamesAreListedWithoutSuffix) {
    // The lengths sit around the limit. 249 plus "-0" is 251 characters and fits with its
    // terminator. 250 plus "-1" would need one byte more, so it is listed bare. 253 is cut to 252
    // characters.
    for (std::size_t length : {249u, 250u, 253u}) {
        // Longer than a model file may give (its reader refuses what cannot be opened): set directly.
        camsim::Model model =
            modelFrom(R"({"name": "n", "modelCode": 1, "serial": 1, "firmwareVersion": 3})");
        model.name = std::string(length, 'n');
        plug(model);
    }
    auto names = listCameras();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], std::string(249, 'n') + "-0");
    EXPECT_EQ(names[1], std::string(250, 'n'));
    EXPECT_EQ(names[2], std::string(252, 'n')) << "the 252-byte name text, no suffix";
    // The bare, cut name carries no index, and the link call given its bytes as a descriptor
    // answers false.
    EXPECT_FALSE(USBControlLink(reinterpret_cast<const CameraDescriptor*>(names[2].c_str())));
}

// ---- The record handed out ------------------------------------------------------------------------------

TEST_F(CameraInit, RecordOfACameraNeverInitialisedIsZero) {
    plug(catalogueModel("colour.json"));
    listCameras();
    CameraDataRecord record = readRecord("USB Colour LC130-0");
    CameraDataRecord zero{};
    EXPECT_EQ(std::memcmp(&record, &zero, sizeof(record)), 0);
    uint32_t firmware = 99;
    // Listing alone makes the name known: the call answers 1, and the firmware word of a record
    // never initialised comes back 0.
    EXPECT_EQ(USBGetUrgentInfo("USB Colour LC130-0", &firmware), 1);
    EXPECT_EQ(firmware, 0u);
    // A name without its index suffix answers 2, not 1.
    EXPECT_EQ(USBGetUrgentInfo("USB Colour LC130", &firmware), 2);
    CameraDescriptor unnamed{};
    // An empty descriptor name finds no camera, so the read answers 0.
    EXPECT_EQ(USBReadDeviceParams(&unnamed, &record), 0);
}

TEST_F(CameraInit, RecordAfterInitialisationCarriesTheCurrentPreset) {
    // This catalogue model has three formats, and its preset 0 selects format 1, 1024 x 768.
    plug(catalogueModel("colour-lc500.json"));
    listCameras();
    ASSERT_EQ(USBInitDevice("USB Colour LC500-0"), LINKWELL_INIT_DONE);
    CameraDataRecord record = readRecord("USB Colour LC500-0");
    EXPECT_EQ(record.uFirmwareVersion, 5u);
    EXPECT_STREQ(record.Descriptor.szName, "USB Colour LC500-0");
    EXPECT_EQ(record.uCurrentFormat, 1u) << "preset 0's format";
    EXPECT_EQ(record.uCurrentPreset, 0u);
    EXPECT_EQ(record.Formats[1].uWidth, 1024u);
    EXPECT_EQ(record.Formats[1].uHeight, 768u);
    // Only the low 12 bits hold the shutter maximum, which can reach 4095. Here it is 768, the
    // height of format 1.
    EXPECT_EQ(record.uFeatureInquiry[7] & 0xFFF, 768u) << "the shutter maximum follows the height";
    uint32_t firmware = 0;
    EXPECT_EQ(USBGetUrgentInfo("USB Colour LC500-0", &firmware), 1);
    EXPECT_EQ(firmware, 5u);
}

// ---- What initialisation sends -------------------------------------------------------------------------

struct PushCase {
    const char* name;
    // A model string that starts with '{' is parsed as JSON, and any other is a catalogue file
    // name, so it must never be empty.
    std::string model;  // catalogue file, or JSON text
    std::string cameraName;
    std::vector<Sent> expected;
};

class InitPush : public CameraInit, public testing::WithParamInterface<PushCase> {};

TEST_P(InitPush, SendsTheCurrentPresetInOrder) {
    const PushCase& c = GetParam();
    auto& camera = plug(c.model.front() == '{' ? modelFrom(c.model) : catalogueModel(c.model));
    listCameras();
    // Listing already read the flash, so the requests are cleared first to count only what the
    // initialisation sends.
    camera.clearRequests();
    ASSERT_EQ(USBInitDevice(c.cameraName.c_str()), LINKWELL_INIT_DONE);
    EXPECT_EQ(valueCommands(camera), c.expected);
    // The first initialisation reads flash block 0 and then block 1.
    EXPECT_EQ(flashBlocksRead(camera), (std::vector<int>{0, 1}));
    for (std::uint8_t code : commandCodes(camera)) {
        EXPECT_NE(code, 100) << "the first initialisation has no record yet and asks for no status";
    }
}

// valueCommands is compared as a vector, so each case fixes both the commands and their order.
INSTANTIATE_TEST_SUITE_P(
    Layouts, InitPush,
    testing::Values(
        // Basic layout, one format, current preset 1: gain, brightness, shutter, bits; nothing else.
        PushCase{"BasicLayoutOneFormat",
                 "mono.json",
                 "USB Mono LM030-0",
                 {{8, 0x820, 60}, {8, 0x800, 100}, {8, 0x81C, 120}, {8, 0x3840, 0}}},
        // Extended layout with every feature and three formats.
        PushCase{"ExtendedEveryFeature",
                 "colour-lc500.json",
                 "USB Colour LC500-0",
                 {{8, 0x820, 40},
                  {8, 0x800, 128},
                  {8, 0x81C, 768},
                  {8, 0x808, 3},
                  {8, 0x804, 128},
                  {8, 0x824, 50},
                  {8, 0x3840, 0},
                  {8, 0x1FF, 1},
                  {8, 0x884, 180},
                  {8, 0x888, 45},
                  {8, 0x810, 1},
                  {18, 0x830, 0},
                  {8, 0x1E50, 5},
                  {8, 0x1E54, 40},
                  {8, 0x1E00, 0},
                  {8, 0x1E01, 0},
                  {8, 0x1E02, 0},
                  {8, 0x1E03, 0}}},
        // Extended layout with some features: those absent are skipped.
        PushCase{"ExtendedSomeFeatures",
                 "colour.json",
                 "USB Colour LC130-0",
                 {{8, 0x820, 16},
                  {8, 0x800, 128},
                  {8, 0x81C, 1024},
                  {8, 0x3840, 0},
                  {8, 0x1FF, 0},
                  {18, 0x830, 0},
                  {8, 0x1E50, 0},
                  {8, 0x1E54, 10},
                  {8, 0x1E00, 0},
                  {8, 0x1E01, 0},
                  {8, 0x1E02, 0},
                  {8, 0x1E03, 0}}},
        // Extended layout, no feature present, two formats: bits, format, the command timings and the
        // four outputs from the bits of uiStateComplete.
        PushCase{"ExtendedNoFeature",
                 testModel(3, kTwoFormats, "",
                           R"({"Width": 640, "Height": 480, "Bits": 2, "Format": 1, "CommandDelay": 7,)"
                           R"( "CommandExposure": 9, "uiStateComplete": 5, "Gain": 33})"),
                 "Test camera-0",
                 {{8, 0x3840, 2},
                  {8, 0x1FF, 1},
                  {8, 0x1E50, 7},
                  {8, 0x1E54, 9},
                  {8, 0x1E00, 1},
                  {8, 0x1E01, 0},
                  {8, 0x1E02, 1},
                  {8, 0x1E03, 0}}},
        // Basic layout with two formats: the format goes out after the bits.
        PushCase{"BasicLayoutTwoFormats",
                 testModel(1, kTwoFormats, R"("0x820": {"min": 0, "max": 255})",
                           R"({"Width": 640, "Height": 480, "Gain": 7, "Bits": 1, "Format": 1})"),
                 "Test camera-0",
                 {{8, 0x820, 7}, {8, 0x3840, 1}, {8, 0x1FF, 1}}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// After one initialisation the name matches without regard to letter case, and neither repeat
// sends a request.
TEST_F(CameraInit, SameCameraAgainSendsNothingWhateverTheLetterCase) {
    auto& camera = plug(catalogueModel("mono.json"));
    listCameras();
    ASSERT_EQ(USBInitDevice("USB Mono LM030-0"), LINKWELL_INIT_DONE);
    camera.clearRequests();
    EXPECT_EQ(USBInitDevice("USB Mono LM030-0"), LINKWELL_INIT_DONE);
    EXPECT_EQ(USBInitDevice("usb MONO lm030-0"), LINKWELL_INIT_DONE);
    EXPECT_TRUE(camera.requests().empty());
}

// While the flag is clear a repeat sends nothing. Setting it makes the next initialisation re-read
// the presets and push them again.
TEST_F(CameraInit, ReloadFlagRereadsThePresetsAndPushesAgain) {
    auto& camera = plug(catalogueModel("colour.json"));
    listCameras();
    ASSERT_EQ(USBInitDevice("USB Colour LC130-0"), LINKWELL_INIT_DONE);
    EXPECT_EQ(linkwell::sharedData()->bReloadSaveData[0], 0u) << "cleared by the initialisation";
    auto firstPush = valueCommands(camera);

    linkwell::sharedData()->bReloadSaveData[0] = 1;  // as another process's preset load does
    camera.clearRequests();
    ASSERT_EQ(USBInitDevice("USB Colour LC130-0"), LINKWELL_INIT_DONE);
    EXPECT_EQ(flashBlocksRead(camera), std::vector<int>{1}) << "the record is not read again";
    EXPECT_EQ(commandCodes(camera).front(), 100) << "firmware 3: the status is asked first";
    auto pushes = valueCommands(camera);
    // Only the tail is compared, the last firstPush.size() commands, because the status request
    // comes before the push.
    EXPECT_EQ(std::vector<Sent>(pushes.end() - static_cast<long>(firstPush.size()), pushes.end()), firstPush);
    EXPECT_EQ(linkwell::sharedData()->bReloadSaveData[0], 0u);
}

// Status word 5 makes the initialisation stop after the status request with answer three.
TEST_F(CameraInit, CameraNotReadyAnswersThreeAndSendsNothingElse) {
    auto& camera = plug(catalogueModel("colour.json"));
    listCameras();
    ASSERT_EQ(USBInitDevice("USB Colour LC130-0"), LINKWELL_INIT_DONE);
    linkwell::sharedData()->bReloadSaveData[0] = 1;
    camera.setStatusWord(5);
    camera.clearRequests();
    EXPECT_EQ(USBInitDevice("USB Colour LC130-0"), LINKWELL_CAMERA_NOT_READY);
    EXPECT_EQ(commandCodes(camera), std::vector<std::uint8_t>{100});
    // The flag stays set, so a later call after the camera is ready will still push.
    EXPECT_EQ(linkwell::sharedData()->bReloadSaveData[0], 1u);
}

// Both cameras are built from the same model text, so they are listed as -0 and -1. Only the
// second sets flag29 on the shutter feature.
TEST_F(CameraInit, ShutterMaximumFollowsTheHeightUnlessBit29IsSet) {
    const std::string preset = R"({"Width": 640, "Height": 480, "Shutter": 100})";
    plug(modelFrom(testModel(3, kFormat640, R"("0x81C": {"min": 1, "max": 2000})", preset)));
    plug(modelFrom(testModel(3, kFormat640, R"("0x81C": {"min": 1, "max": 2000, "flag29": true})", preset)));
    listCameras();
    ASSERT_EQ(USBInitDevice("Test camera-0"), LINKWELL_INIT_DONE);
    ASSERT_EQ(USBInitDevice("Test camera-1"), LINKWELL_INIT_DONE);
    // Without the flag, the maximum of 2000 gives way to the height of the format, 480.
    EXPECT_EQ(readRecord("Test camera-0").uFeatureInquiry[7] & 0xFFF, 480u);
    EXPECT_EQ(readRecord("Test camera-1").uFeatureInquiry[7] & 0xFFF, 2000u);
}

// Preset blocks that would make the library read outside the four presets or the sixteen formats are
// refused; a format count above 16 is used as 16.
struct BadBlockCase {
    const char* name;
    std::string model;
    // 0 means refused. A refused block must send no value commands and must leave the record
    // without the name.
    uint32_t result;
};

class InitBadBlock : public CameraInit, public testing::WithParamInterface<BadBlockCase> {};

TEST_P(InitBadBlock, RefusedWithoutSendingOrUsedWithinBounds) {
    auto& camera = plug(modelFrom(GetParam().model));
    listCameras();
    EXPECT_EQ(USBInitDevice("Test camera-0"), GetParam().result);
    // The record is only checked for a refusal; a clamped count is expected to initialise
    // normally.
    if (GetParam().result == 0) {
        EXPECT_TRUE(valueCommands(camera).empty());
        CameraDataRecord record = readRecord("Test camera-0");
        EXPECT_STRNE(record.Descriptor.szName, "Test camera-0") << "not taken as initialised";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, InitBadBlock,
    testing::Values(
        BadBlockCase{"PresetIndexAboveThree",
                     testModel(3, kFormat640, "", R"({"Width": 640, "Height": 480})",
                               R"(, "savedPresetIndexOverride": 4)"),
                     0},
        BadBlockCase{"FormatNotBelowTheCount",
                     testModel(3, kTwoFormats, "", R"({"Width": 640, "Height": 480, "Format": 2})"), 0},
        BadBlockCase{"FormatCountAboveSixteen",
                     testModel(3, kTwoFormats, "", R"({"Width": 640, "Height": 480, "Format": 15})",
                               R"(, "formatCountOverride": 40)"),
                     LINKWELL_INIT_DONE}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(CameraInit, FailedRecordReadFailsAndTheNextCallReloadsInFull) {
    auto& camera = plug(catalogueModel("mono.json"));
    listCameras();
    // One request fails after ten go through, inside the flash read.
    camera.failRequestsAfter(10, 1);  // somewhere inside the read of block 0
    EXPECT_EQ(USBInitDevice("USB Mono LM030-0"), 0u);
    EXPECT_TRUE(valueCommands(camera).empty());
    camera.clearRequests();
    // The failed read stored no name, so the retry reads both blocks again.
    EXPECT_EQ(USBInitDevice("USB Mono LM030-0"), LINKWELL_INIT_DONE);
    EXPECT_EQ(flashBlocksRead(camera), (std::vector<int>{0, 1}));
}

TEST_F(CameraInit, FailedCommandEndsThePushAndTheReloadFlagStays) {
    auto& camera = plug(catalogueModel("mono.json"));
    listCameras();
    ASSERT_EQ(linkwell::sharedData()->bReloadSaveData[0], 1u) << "device 0 starts with a reload pending";
    // Block 0 is 32 exchanges (write and read each), block 1 three; then the second command fails.
    camera.failRequestsAfter(2 * (32 + 3) + 1, 1);
    EXPECT_EQ(USBInitDevice("USB Mono LM030-0"), 0u);
    EXPECT_EQ(valueCommands(camera).size(), 2u) << "nothing is sent after the failed command";
    EXPECT_EQ(linkwell::sharedData()->bReloadSaveData[0], 1u);
    camera.clearRequests();
    EXPECT_EQ(USBInitDevice("USB Mono LM030-0"), LINKWELL_INIT_DONE);
    // The retry sends the whole push again: the four commands of the mono preset.
    EXPECT_EQ(flashBlocksRead(camera), std::vector<int>{1}) << "the name was stored: only the presets again";
    EXPECT_EQ(valueCommands(camera).size(), 4u);
}

TEST_F(CameraInit, UnresolvableNameFailsWithoutTouchingAnything) {
    auto& camera = plug(catalogueModel("mono.json"));
    listCameras();
    camera.clearRequests();
    // A name without an index, and an index with no camera, both fail before any request goes to
    // the camera.
    EXPECT_EQ(USBInitDevice("USB Mono LM030"), 0u);
    EXPECT_EQ(USBInitDevice("USB Mono LM030-9"), 0u);
    EXPECT_TRUE(camera.requests().empty());
}

}  // namespace
