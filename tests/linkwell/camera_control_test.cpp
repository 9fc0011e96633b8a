// Camera control against simulated cameras: formats, scan area and camera window, the features, table
// transfers and presets. Each case checks what the camera received and what the library reports.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "device_state.h"
#include "linkwell/linkwell.h"
#include "linkwell/records.h"
#include "process_attach.h"
#include "shared_data.h"
#include "simulated_cameras.h"
#include "test_support.h"

namespace {

using linkwelltest::catalogueModel;
using linkwelltest::commandCodes;
using linkwelltest::modelFrom;
using linkwelltest::Sent;
using linkwelltest::valueCommands;
using Bytes = std::vector<std::uint8_t>;

// Format 0: partial colour, units 8 × 2 inside 1280 × 1024; format 1: fixed colour 800 × 600; format 2:
// fixed monochrome 640 × 480.
const std::string kFormats =
    R"({"name": "partial", "width": 640, "height": 480, "transferBits": 8, "outputBits": 24, "pixelCode": 1,)"
    R"( "partial": true, "maxWidth": 1280, "maxHeight": 1024, "unitWidth": 8, "unitHeight": 2, "left": 64, "top": 32},)"
    R"({"name": "fixed", "width": 800, "height": 600, "transferBits": 8, "outputBits": 24, "pixelCode": 1,)"
    R"( "maxWidth": 800, "maxHeight": 600},)"
    R"({"name": "mono", "width": 640, "height": 480, "transferBits": 8, "outputBits": 8, "pixelCode": 1,)"
    R"( "maxWidth": 640, "maxHeight": 480})";

// A camera of the given firmware with those three formats and the given inquiry words and presets.
std::string controlModel(unsigned firmware, const std::string& inquiry, const std::string& presets,
                         const std::string& extra = "", unsigned basicFunctionInquiry = 3) {
    // Builds the model's JSON text. `extra` is pasted right after the presets array, so it must
    // begin with a comma, as ", \"currentPreset\": 1" does. With basicFunctionInquiry at 1, saving
    // preset 2 is refused, while the default of 3 allows it.
    return R"({"name": "Control camera", "modelCode": 2, "serial": 9, "firmwareVersion": )" +
           std::to_string(firmware) + R"(, "formats": [)" + kFormats + R"(], "basicFunctionInquiry": )" +
           std::to_string(basicFunctionInquiry) + R"(, "featureInquiry": {)" + inquiry +
           R"(}, "presets": [)" + presets + "]" + extra + "}";
}

// Feature ranges that the range-checked tests rely on: 0x800 from 10 to 200, 0x810 up to 8, 0x81C
// up to 1024. 0x830 is given as an on/off feature instead of a range.
const std::string kInquiry =
    R"("0x800": {"min": 10, "max": 200}, "0x810": {"min": 1, "max": 8}, "0x81C": {"min": 1, "max": 1024},)"
    R"( "0x820": {"min": 0, "max": 400}, "0x80C": {"min": 0, "max": 255}, "0x818": {"min": 1, "max": 30},)"
    R"( "0x814": {"min": 0, "max": 200}, "0x830": {"onOff": true, "max": 1})";
// One preset in the extended layout, whose scan area of 64, 32, 640 × 480 matches format 0's
// window.
const std::string kPreset =
    R"({"Left": 64, "Top": 32, "Width": 640, "Height": 480, "Shutter": 100, "Brightness": 50, "Gain": 20,)"
    R"( "Red": 128, "Green": 128, "Blue": 128, "Gamma": 10, "Saturation": 100, "FrameExposure": 3})";
// The same preset for the basic layout, which has no frame exposure.
const std::string kBasicPreset = kPreset.substr(0, kPreset.find(", \"FrameExposure\"")) + "}";
// The name controlModel's camera is listed under, its model name followed by "-0". Names without
// the suffix are refused.
const char* kName = "Control camera-0";

class CameraControl : public linkwelltest::SimulatedCameras {
protected:
    // Set by open() to a camera the base fixture plugged; every other helper needs open() to have
    // run first.
    camsim::SimulatedCamera* camera = nullptr;

    // Plugs, lists and initialises the camera, then forgets what it received so far.
    void open(const std::string& model) {
        // Text that starts with a brace is an inline model; anything else names a catalogue file
        // such as "colour.json".
        camera = &plug(model.front() == '{' ? modelFrom(model) : catalogueModel(model));
        listCameras();
        ASSERT_EQ(USBInitDevice(cameraName().c_str()), LINKWELL_INIT_DONE);
        // Clears the requests made during listing and initialisation, so each check sees only what
        // the test itself causes.
        camera->clearRequests();
    }
    std::string cameraName() const {
        std::string name = camera->model().name + "-0";
        return name;
    }

    CameraDataRecord record() {
        CameraDescriptor descriptor{};
        // The descriptor is zero-initialised and at most size − 1 bytes are copied, so the name
        // always ends in a zero byte.
        std::strncpy(descriptor.szName, cameraName().c_str(), sizeof(descriptor.szName) - 1);
        CameraDataRecord copy{};
        EXPECT_EQ(USBReadDeviceParams(&descriptor, &copy), 1);
        return copy;
    }
    // The scan area as the record handed out reports it: left, top, width, height.
    std::vector<std::uint32_t> scanArea() {
        CameraDataRecord r = record();
        const FormatEntry& f = r.Formats[r.uCurrentFormat];
        // uPosition holds left in its high 16 bits and top in its low 16 bits. For example, left
        // 64 and top 32 are stored as 0x00400020.
        return {f.uPosition >> 16, f.uPosition & 0xFFFF, f.uWidth, f.uHeight};
    }
    // The low 12 bits of inquiry word 7. The tests expect it to follow the scan-area height, for
    // example 480 after a 640 × 480 area.
    std::uint32_t shutterMaximum() { return record().uFeatureInquiry[7] & 0xFFF; }
    std::uint32_t feature(std::uint32_t id) {
        // A value no case expects, so a successful call that never writes the result shows up as a
        // mismatch.
        std::uint32_t value = 0xDEAD;
        EXPECT_EQ(USBGetCameraFeature(cameraName().c_str(), id, &value), 1) << std::hex << id;
        return value;
    }
    // The raw pieces of table transfers: data bytes of every command write whose length word is not a
    // command's (after a table header).
    std::vector<Bytes> writes() {
        std::vector<Bytes> all;
        for (const auto& request : camera->requests()) {
            if (request.code == 0x222050) {
                // Drops the first 8 input bytes, the pipe header: a 64-byte piece arrives as a
                // 72-byte request.
                all.emplace_back(request.input.begin() + 8, request.input.end());
            }
        }
        return all;
    }
};

// ---- Scan area --------------------------------------------------------------------------------------

struct AreaCase {
    // An area for the partial format, and whether it must be accepted.
    const char* name;
    std::uint32_t left, top, width, height;
    bool accepted;
};

class ScanArea : public CameraControl, public testing::WithParamInterface<AreaCase> {};

// Format 0 allows up to 1280 × 1024, in steps of 8 across and 2 down. So 640 + 640 = 1280 fits,
// while 648 + 640 = 1288 does not. Likewise 544 + 480 = 1024 fits and 546 + 480 = 1026 does not.
// 0xFFFFFFF8 + 16 wraps to 8 in 32 bits and must still be refused.
TEST_P(ScanArea, PartialFormatTakesAreasInsideItsMaximumOnItsUnits) {
    open(controlModel(3, kInquiry, kPreset));
    const AreaCase& c = GetParam();
    auto before = scanArea();
    EXPECT_EQ(USBSetScanArea(kName, c.left, c.top, c.width, c.height), c.accepted ? 1u : 0u);
    if (c.accepted) {
        EXPECT_EQ(scanArea(), (std::vector<std::uint32_t>{c.left, c.top, c.width, c.height}));
        // Only the low 12 bits are compared, matching shutterMaximum's mask.
        EXPECT_EQ(shutterMaximum(), c.height & 0xFFF);
    } else {
        EXPECT_EQ(scanArea(), before) << "a refused area leaves the previous one";
    }
    EXPECT_TRUE(valueCommands(*camera).empty()) << "the scan area reaches the camera only as a window";
}

INSTANTIATE_TEST_SUITE_P(Areas, ScanArea,
                         testing::Values(AreaCase{"OnTheUnits", 8, 2, 640, 480, true},
                                         AreaCase{"LeftOffTheUnit", 4, 2, 640, 480, false},
                                         AreaCase{"HeightOffTheUnit", 8, 2, 640, 479, false},
                                         AreaCase{"RightEdgeAtTheMaximum", 640, 0, 640, 480, true},
                                         AreaCase{"OneUnitBeyondTheRight", 648, 0, 640, 480, false},
                                         AreaCase{"BottomEdgeAtTheMaximum", 0, 544, 640, 480, true},
                                         AreaCase{"OneUnitBeyondTheBottom", 0, 546, 640, 480, false},
                                         AreaCase{"ZeroWidth", 0, 0, 0, 480, false},
                                         AreaCase{"ZeroHeight", 0, 0, 640, 0, false},
                                         AreaCase{"SumThatWrapsRound", 0xFFFFFFF8u, 0, 16, 480, false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The fixed format answers 1, but its area stays the whole 800 × 600 whatever the arguments, and
// the shutter maximum follows that height.
TEST_F(CameraControl, FixedFormatIgnoresTheArguments) {
    open(controlModel(3, kInquiry, R"({"Width": 800, "Height": 600, "Format": 1, "Shutter": 100})"));
    EXPECT_EQ(USBSetScanArea(kName, 8, 2, 64, 32), 1u);
    EXPECT_EQ(scanArea(), (std::vector<std::uint32_t>{0, 0, 800, 600}));
    EXPECT_EQ(shutterMaximum(), 600u);
}

// The result is 2 for a name without the "-0" suffix, 3 while the camera's status word is nonzero,
// and 1 once it is zero again.
TEST_F(CameraControl, ScanAreaNamesAndStatus) {
    open(controlModel(3, kInquiry, kPreset));
    EXPECT_EQ(USBSetScanArea("Control camera", 8, 2, 640, 480), 2u);
    camera->setStatusWord(1);
    EXPECT_EQ(USBSetScanArea(kName, 8, 2, 640, 480), 3u);
    camera->setStatusWord(0);
    EXPECT_EQ(USBSetScanArea(kName, 8, 2, 640, 480), 1u);
}

// ---- Formats ----------------------------------------------------------------------------------------

TEST_F(CameraControl, FormatChangeSendsFormatShutterAndFrameExposure) {
    // Bit 29 set: the format change still makes the shutter maximum the new height.
    open(controlModel(3, R"("0x81C": {"min": 1, "max": 2000, "flag29": true})", kPreset));
    // Three commands go out in order: 0x1FF with the format index, 0x81C with the new height of
    // 600, and 0x810 with the preset's FrameExposure of 3.
    ASSERT_EQ(USBSetFormat(kName, 1), 1);
    EXPECT_EQ(valueCommands(*camera), (std::vector<Sent>{{8, 0x1FF, 1}, {8, 0x81C, 600}, {8, 0x810, 3}}));
    EXPECT_EQ(commandCodes(*camera).front(), 100) << "firmware 3 asks for the status first";
    EXPECT_EQ(record().uCurrentFormat, 1u);
    EXPECT_EQ(scanArea(), (std::vector<std::uint32_t>{0, 0, 800, 600}));
    EXPECT_EQ(feature(0x81C), 600u) << "the preset's shutter follows the height";
    EXPECT_EQ(shutterMaximum(), 600u);
}

// Firmware 1 with no inquiry entries. Format 0's window is changed, then the format switches to 1
// and back, and the changed window returns.
TEST_F(CameraControl, EachPartialFormatRemembersItsWindow) {
    open(controlModel(1, "", R"({"Left": 64, "Top": 32, "Width": 640, "Height": 480})"));
    ASSERT_EQ(USBSetScanArea(kName, 16, 8, 320, 240), 1u);
    ASSERT_EQ(USBSetFormat(kName, 1), 1);
    EXPECT_EQ(valueCommands(*camera), (std::vector<Sent>{{8, 0x1FF, 1}, {8, 0x81C, 600}}))
        << "basic layout: no frame exposure";
    ASSERT_EQ(USBSetFormat(kName, 0), 1);
    EXPECT_EQ(scanArea(), (std::vector<std::uint32_t>{16, 8, 320, 240}));
}

// The model has three formats, so index 3 is the first one refused, and neither 3 nor 0xFFFFFFFF
// makes any request.
TEST_F(CameraControl, FormatIndexAtTheCountIsRefusedWithoutACommand) {
    open(controlModel(1, kInquiry, kBasicPreset));
    EXPECT_EQ(USBSetFormat(kName, 3), 0);
    EXPECT_EQ(USBSetFormat(kName, 0xFFFFFFFFu), 0);
    EXPECT_TRUE(camera->requests().empty());
    EXPECT_EQ(USBSetFormat("Control camera", 1), 0);
}

// A nonzero status word makes a format change answer 3 before any value command goes out.
TEST_F(CameraControl, FormatChangeOnANotReadyCameraAnswersThree) {
    open(controlModel(3, kInquiry, kPreset));
    camera->setStatusWord(7);
    EXPECT_EQ(USBSetFormat(kName, 1), 3);
    EXPECT_TRUE(valueCommands(*camera).empty());
}

// ---- Camera window ------------------------------------------------------------------------------------

struct WindowCase {
    const char* name;
    std::int32_t left, top, width, height;
    // Flags choose which of the four values are sent; the checks still run on all four.
    std::uint8_t flags[4];  // left, top, width, height
    std::vector<Sent> sent;
    int result;
};

class CameraWindow : public CameraControl, public testing::WithParamInterface<WindowCase> {};

// Width goes out as 0x10A, height as 0x10B, left as 0x108 and top as 0x109, in that order. Any
// refused value sends nothing, so all checks run before the first command. The cases show the
// rules: width at least 32 and a multiple of 4, height at least 16 and even, left not negative,
// and the right edge no more than 640 + 640.
TEST_P(CameraWindow, ChecksThenSendsTheFlaggedValues) {
    open(controlModel(1, kInquiry, kBasicPreset));
    const WindowCase& c = GetParam();
    EXPECT_EQ(
        SetCameraWindow(0, c.left, c.top, c.width, c.height, c.flags[0], c.flags[1], c.flags[2], c.flags[3]),
        c.result);
    EXPECT_EQ(valueCommands(*camera), c.sent);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, CameraWindow,
    testing::Values(WindowCase{"AllFlagsWidthHeightLeftTop",
                               64,
                               32,
                               640,
                               480,
                               {1, 1, 1, 1},
                               {{8, 0x10A, 640}, {8, 0x10B, 480}, {8, 0x108, 64}, {8, 0x109, 32}},
                               1},
                    WindowCase{"OnlyTheWidth", 64, 32, 640, 480, {0, 0, 1, 0}, {{8, 0x10A, 640}}, 1},
                    WindowCase{"NarrowerThan32", 0, 0, 30, 480, {1, 1, 1, 1}, {}, 0},
                    WindowCase{"LowerThan16", 0, 0, 640, 15, {1, 1, 1, 1}, {}, 0},
                    WindowCase{"WidthNotAMultipleOf4", 0, 0, 34, 480, {1, 1, 1, 1}, {}, 0},
                    WindowCase{"OddHeight", 0, 0, 640, 17, {1, 1, 1, 1}, {}, 0},
                    WindowCase{"NegativeLeft", -4, 0, 640, 480, {1, 1, 1, 1}, {}, 0},
                    WindowCase{"BeyondTheRight", 644, 0, 640, 480, {1, 1, 1, 1}, {}, 0},
                    WindowCase{"AtTheRightEdge",
                               640,
                               544,
                               640,
                               480,
                               {1, 1, 1, 1},
                               {{8, 0x10A, 640}, {8, 0x10B, 480}, {8, 0x108, 640}, {8, 0x109, 544}},
                               1}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(CameraControl, WindowStopsAtTheFirstFailedCommand) {
    open(controlModel(1, kInquiry, kBasicPreset));
    // One request is let through, then one fails. The result is 0, and the left and top commands
    // after the failure are never sent.
    camera->failRequestsAfter(1, 1);
    EXPECT_EQ(SetCameraWindow(0, 0, 0, 640, 480, 1, 1, 1, 1), 0);
    EXPECT_EQ(valueCommands(*camera).size(), 2u) << "the width went out, the height failed, nothing after";
    // A first argument of 8 answers 0, while 0 reaches the opened camera.
    EXPECT_EQ(SetCameraWindow(8, 0, 0, 640, 480, 1, 1, 1, 1), 0);
}

// ---- Features -----------------------------------------------------------------------------------------

TEST_F(CameraControl, RangeCheckedFeaturesSendNothingOutsideTheirRange) {
    // Values outside a feature's inquiry range are refused before any command. Only the accepted
    // 200 reaches the camera and is read back.
    open(controlModel(3, kInquiry, kPreset));
    EXPECT_EQ(USBSetCameraFeature(kName, 0x800, 200), 1) << "the inquiry maximum";
    EXPECT_EQ(USBSetCameraFeature(kName, 0x800, 201), 0);
    EXPECT_EQ(USBSetCameraFeature(kName, 0x800, 9), 0) << "below the minimum";
    EXPECT_EQ(USBSetCameraFeature(kName, 0x81C, 1025), 0);
    EXPECT_EQ(USBSetCameraFeature(kName, 0x810, 9), 0);
    EXPECT_EQ(valueCommands(*camera), (std::vector<Sent>{{8, 0x800, 200}}));
    EXPECT_EQ(feature(0x800), 200u);
}

TEST_F(CameraControl, StoredFeaturesReadBackWithoutAskingTheCamera) {
    open(controlModel(3, kInquiry, kPreset));
    EXPECT_EQ(USBSetCameraFeature(kName, 0x820, 300), 1);
    EXPECT_EQ(USBSetCameraFeature(kName, 0x814, 150), 1);
    EXPECT_EQ(USBSetCameraFeature(kName, 0x818, 22), 1);
    EXPECT_EQ(USBSetCameraFeature(kName, 0x1E50, 12), 1);
    EXPECT_EQ(valueCommands(*camera), (std::vector<Sent>{{8, 0x820, 300}, {8, 0x1E50, 12}}))
        << "gain goes out whole; saturation and gamma are not sent";
    camera->clearRequests();
    // 300 is 0x12C, so keeping the low byte gives 0x2C, which is 44.
    EXPECT_EQ(feature(0x820), 44u) << "only the low byte of the gain is kept";
    EXPECT_EQ(feature(0x814), 150u);
    EXPECT_EQ(feature(0x818), 22u);
    EXPECT_EQ(feature(0x1E50), 12u);
    // Saturation reaches the shared device state even though nothing is sent to the camera.
    EXPECT_EQ(linkwell::deviceState(0).read.SatCoefficient.load(), 150u);
    EXPECT_TRUE(camera->requests().empty());
}

// uiStateComplete 9 is binary 1001. Setting OUT2 adds bit 2 to give 13, and clearing it gives 9
// again. OUT0 takes bit 0 of the value 2, which is 0, so bit 0 is cleared and 9 becomes 8.
TEST_F(CameraControl, OutputSignalsKeepTheirBitsInTheOutputStates) {
    open(controlModel(3, kInquiry,
                      R"({"Width": 640, "Height": 480, "Shutter": 100, "Brightness": 50,)"
                      R"( "uiStateComplete": 9})"));
    EXPECT_EQ(USBSetCameraFeature(kName, OUT2_SIGNAL_REG, 1), 1);
    EXPECT_EQ(feature(0x1E14), 9u | 4u);
    EXPECT_EQ(USBSetCameraFeature(kName, OUT2_SIGNAL_REG, 0), 1);
    EXPECT_EQ(feature(0x1E14), 9u);
    EXPECT_EQ(USBSetCameraFeature(kName, OUT0_SIGNAL_REG, 2), 1) << "only bit 0 of the value counts";
    EXPECT_EQ(feature(0x1E14), 8u);
}

TEST_F(CameraControl, SignalLinesAreSentButTheirDescriptionStays) {
    open(controlModel(3, kInquiry,
                      R"({"Width": 640, "Height": 480, "Shutter": 100, "Brightness": 50,)"
                      R"( "SignalInfo": 4})"));
    // The value 0x77 is sent to the camera, yet reading 0x1C14 back gives the preset's SignalInfo
    // of 4.
    EXPECT_EQ(USBSetCameraFeature(kName, 0x1C14, 0x77), 1);
    EXPECT_EQ(valueCommands(*camera), (std::vector<Sent>{{8, 0x1C14, 0x77}}));
    EXPECT_EQ(feature(0x1C14), 4u) << "the preset keeps the camera's description of its signal lines";
}

// The value 4 is refused and not sent. A stored 3 reads back as 2, while 1 reads back unchanged.
TEST_F(CameraControl, BitsAreZeroToThreeAndThreeReadsAsTwo) {
    open(controlModel(3, kInquiry, kPreset));
    EXPECT_EQ(USBSetCameraFeature(kName, 0x3840, 3), 1);
    EXPECT_EQ(feature(0x3840), 2u);
    EXPECT_EQ(USBSetCameraFeature(kName, 0x3840, 1), 1);
    EXPECT_EQ(feature(0x3840), 1u);
    EXPECT_EQ(USBSetCameraFeature(kName, 0x3840, 4), 0);
    EXPECT_EQ(valueCommands(*camera), (std::vector<Sent>{{8, 0x3840, 3}, {8, 0x3840, 1}}));
}

// Firmware 1 accepts both sets but keeps neither value. A read of 0x804 succeeds without writing
// its result.
TEST_F(CameraControl, BasicLayoutLacksTheExtendedValues) {
    open(controlModel(1, kInquiry, kBasicPreset));
    EXPECT_EQ(USBSetCameraFeature(kName, 0x810, 5), 1);
    EXPECT_EQ(feature(0x810), 0u) << "frame exposure is not kept in the basic layout";
    EXPECT_EQ(USBSetCameraFeature(kName, 0x804, 77), 1);
    std::uint32_t untouched = 1234;
    EXPECT_EQ(USBGetCameraFeature(kName, 0x804, &untouched), 1);
    EXPECT_EQ(untouched, 1234u) << "below firmware 2 the value is not kept and the result is left alone";
}

// Firmware 3 keeps 0x810 and 0x808, and both read back.
TEST_F(CameraControl, ExtendedValuesFromFirmwareTwo) {
    open(controlModel(3, kInquiry, kPreset));
    EXPECT_EQ(USBSetCameraFeature(kName, 0x810, 5), 1);
    EXPECT_EQ(feature(0x810), 5u);
    EXPECT_EQ(USBSetCameraFeature(kName, 0x808, 6), 1);
    EXPECT_EQ(feature(0x808), 6u);
}

// "colour.json" is a catalogue model. A read of 0x828 costs exactly one request, command code 12.
// When that request fails, the call answers 0 and leaves the result as it was.
TEST_F(CameraControl, OtherFeaturesAskTheCamera) {
    open("colour.json");
    ASSERT_EQ(USBSetCameraFeature(cameraName().c_str(), 0x828, 77), 1);
    camera->clearRequests();
    EXPECT_EQ(feature(0x828), 77u);
    EXPECT_EQ(commandCodes(*camera), std::vector<std::uint8_t>{12});
    EXPECT_EQ(feature(0x1E0A), 1u) << "every input signal reads bits 8 to 15 of the answer for 0x1E08";
    EXPECT_EQ(feature(0x614), 0u) << "no live read runs";
    camera->failNextRequests(1);
    std::uint32_t untouched = 5;
    EXPECT_EQ(USBGetCameraFeature(cameraName().c_str(), 0x828, &untouched), 0);
    EXPECT_EQ(untouched, 5u);
}

TEST_F(CameraControl, OnOffAndAutomaticFeatures) {
    open(controlModel(3, kInquiry, kPreset));
    EXPECT_EQ(USBSetOnOffFeature(kName, TRIGGER_MODE, 1), 1);
    EXPECT_EQ(USBSetOnOffFeature(kName, 0x3820, 1), 1);
    EXPECT_EQ(USBSetAutoFeature(kName, 0x81C, 1), 1);
    // On/off sets use command code 18, and TRIGGER_MODE goes out as 0x830. The automatic set uses
    // code 28.
    EXPECT_EQ(valueCommands(*camera), (std::vector<Sent>{{18, 0x830, 1}, {18, 0x3820, 1}, {28, 0x81C, 1}}));
    std::uint32_t value = 9;
    EXPECT_EQ(USBGetOnOffFeature(kName, TRIGGER_MODE, &value), 1);
    EXPECT_EQ(value, 1u);
    value = 9;
    EXPECT_EQ(USBGetOnOffFeature(kName, 0x3820, &value), 1);
    EXPECT_EQ(value, 9u);
    // USBGetAutoFeature answers 0 and writes 0 for the opened camera and for an unknown name
    // alike.
    for (const char* name : {kName, "nobody"}) {
        value = 9;
        EXPECT_EQ(USBGetAutoFeature(name, 0x81C, &value), 0);
        EXPECT_EQ(value, 0u);
    }
    camera->failNextRequests(1);
    EXPECT_EQ(USBSetAutoFeature(kName, 0x81C, 0), 0);
    EXPECT_EQ(USBSetCameraFeature("nobody", 0x800, 50), 0);
}

// ---- Tables -----------------------------------------------------------------------------------------

TEST_F(CameraControl, TableIsAHeaderAndItsPiecesInOrder) {
    // A 512-byte table is sent as one header write followed by 512 / 64 = 8 pieces of 64 bytes, in
    // table order. Byte i holds i × 3, modulo 256.
    open(controlModel(3, kInquiry, kPreset));
    Bytes table(512);
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<std::uint8_t>(i * 3);
    }
    EXPECT_EQ(USBSendTable(kName, 1, 512, table.data()), 1);
    auto sent = writes();
    ASSERT_EQ(sent.size(), 9u);
    EXPECT_EQ(sent[0], (Bytes{1, 6, 1, 0xFF, 0xFF}));
    for (std::size_t piece = 0; piece < 8; ++piece) {
        EXPECT_EQ(sent[piece + 1], Bytes(table.begin() + static_cast<long>(piece * 64),
                                         table.begin() + static_cast<long>(piece * 64 + 64)));
    }
    auto requests = camera->requests();
    EXPECT_EQ(requests[1].input.size(), 72u) << "pipe header with length 64, then the piece";
}

TEST_F(CameraControl, FinalShortPieceCarriesOnlyTheTablesBytes) {
    // A 100-byte table is sent as a header, one piece of 64 bytes and one of 36. A size of 0x10000
    // + 64 counts as 64, giving a header and one piece: 3 + 2 = 5 writes so far.
    open(controlModel(3, kInquiry, kPreset));
    Bytes table(100, 7);
    EXPECT_EQ(USBSendTable(kName, 3, 100, table.data()), 1);
    auto sent = writes();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2], Bytes(36, 7));
    EXPECT_EQ(USBSendTable(kName, 3, 0x10000 + 64, table.data()), 1)
        << "only the low 16 bits of the size count";
    EXPECT_EQ(writes().size(), 5u);
}

TEST_F(CameraControl, SizeZeroSendsOnlyTheHeader) {
    open(controlModel(3, kInquiry, kPreset));
    // Size zero with null data sends just the header. When the next header fails, the call answers
    // 0 and no piece follows. The count of 2 is the earlier header plus the failed one.
    EXPECT_EQ(USBSendTable(kName, 100, 0, nullptr), 1);
    EXPECT_EQ(writes(), std::vector<Bytes>{(Bytes{100, 6, 100, 0xFF, 0xFF})});
    camera->failNextRequests(1);
    Bytes table(64);
    EXPECT_EQ(USBSendTable(kName, 3, 64, table.data()), 0) << "a failed header sends no data";
    EXPECT_EQ(writes().size(), 2u);
}

// In monochrome format 2, table 1 is refused without any request. Table 3 at 256 bytes is
// accepted, as a header and four pieces.
TEST_F(CameraControl, ColourTablesNeedAColourFormatThatTakesTables) {
    open(controlModel(3, kInquiry,
                      R"({"Width": 640, "Height": 480, "Format": 2, "Shutter": 100, "Brightness": 50})"));
    Bytes table(512, 1);
    EXPECT_EQ(USBSendTable(kName, 1, 512, table.data()), 0) << "monochrome format";
    EXPECT_TRUE(camera->requests().empty());
    EXPECT_EQ(USBSendTable(kName, 3, 256, table.data()), 1) << "the gamma table goes to any format";
    EXPECT_EQ(writes().size(), 5u);
}

TEST_F(CameraControl, CameraTakingColourValuesRefusesColourTables) {
    open("colour-lc500.json");  // white balance word with bit 29
    Bytes table(512, 1);
    // Refused before any request reaches the camera.
    EXPECT_EQ(USBSendTable(cameraName().c_str(), 2, 512, table.data()), 0);
    EXPECT_TRUE(camera->requests().empty());
}

// ---- Presets ----------------------------------------------------------------------------------------

TEST_F(CameraControl, SavingCopiesTheCurrentPresetWithTheScanAreaAndFormat) {
    // Two presets, with preset 1 current. The scan area and 0x800 are changed, then saved into
    // preset 2. Flash block 1 must then hold the new area and format 0, brightness 77 taken from
    // 0x800, and preset 1's gain of 20.
    open(controlModel(3, kInquiry, kPreset + ", " + kPreset, R"(, "currentPreset": 1)"));
    ASSERT_EQ(USBSetScanArea(kName, 8, 2, 320, 240), 1u);
    ASSERT_EQ(USBSetCameraFeature(kName, 0x800, 77), 1);
    ASSERT_EQ(USBSaveParams(kName, 2), 1);
    Bytes flash = camera->flashBlock(1);
    // Guards the memcpy below against reading past the end of the flash bytes.
    ASSERT_GE(flash.size(), sizeof(SaveDataExtended));
    SaveDataExtended saved;
    std::memcpy(&saved, flash.data(), sizeof(saved));
    EXPECT_EQ(saved.uCurrentPreset, 2);
    const PresetExtended& p = saved.Presets[2];
    EXPECT_EQ((std::vector<unsigned>{p.Left, p.Top, p.Width, p.Height, p.Format, p.Brightness, p.Gain}),
              (std::vector<unsigned>{8, 2, 320, 240, 0, 77, 20}));
    // After a save, the current index 0x624 and the flash index 0x620 both read 2.
    EXPECT_EQ(feature(0x624), 2u);
    EXPECT_EQ(feature(0x620), 2u);
}

// A model, the preset index to save into, and the expected result. Flash must stay unchanged
// exactly when the result is 0.
struct SaveCase {
    const char* name;
    std::string model;
    std::uint32_t preset;
    int result;
};

class PresetSave : public CameraControl, public testing::WithParamInterface<SaveCase> {};

TEST_P(PresetSave, ValidationDecidesWhetherFlashChanges) {
    open(GetParam().model);
    Bytes before = camera->flashBlock(1);
    EXPECT_EQ(USBSaveParams(kName, GetParam().preset), GetParam().result);
    EXPECT_EQ(camera->flashBlock(1) == before, GetParam().result == 0);
}

// Refused saves: preset 2 when basicFunctionInquiry is 1, index 4, and brightness 250, which is
// above the 0x800 maximum of 200. Accepted saves: AutoExposure 900 despite a 0x804 range of 0 to
// 10, and Red 255 on firmware 3 when the inquiry has no 0x80C entry. Firmware 1 refuses that same
// Red.
INSTANTIATE_TEST_SUITE_P(
    Validation, PresetSave,
    testing::Values(
        SaveCase{"WithinTheCamera", controlModel(3, kInquiry, kPreset), 1, 1},
        SaveCase{"AboveTheHighestMemoryChannel", controlModel(3, kInquiry, kPreset, "", 1), 2, 0},
        SaveCase{"IndexAboveThree", controlModel(3, kInquiry, kPreset), 4, 0},
        SaveCase{"BrightnessOutOfRange",
                 controlModel(3, kInquiry,
                              R"({"Width": 640, "Height": 480, "Shutter": 100, "Brightness": 250,)"
                              R"( "Gamma": 10})"),
                 1, 0},
        SaveCase{
            "AutoExposureIsNotChecked",
            controlModel(3, kInquiry + R"(, "0x804": {"min": 0, "max": 10})",
                         R"({"Width": 640, "Height": 480, "Shutter": 100, "Brightness": 50, "Gamma": 10,)"
                         R"( "AutoExposure": 900, "FrameExposure": 1})"),
            1, 1},
        SaveCase{"ColourNotCheckedWithoutWhiteBalance",
                 controlModel(3, R"("0x800": {"min": 0, "max": 255}, "0x81C": {"min": 1, "max": 1024})",
                              R"({"Width": 640, "Height": 480, "Shutter": 100, "Red": 255})"),
                 1, 1},
        SaveCase{"BasicLayoutChecksColourAlways",
                 controlModel(1, R"("0x800": {"min": 0, "max": 255}, "0x81C": {"min": 1, "max": 1024})",
                              R"({"Width": 640, "Height": 480, "Shutter": 100, "Red": 255})"),
                 1, 0}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Preset 2 is saved with gain 99 here. A second test-app process then lists and initialises the
// same camera, and its first value command must carry that gain.
TEST_F(CameraControl, ASavedPresetIsWhatTheNextProcessApplies) {
    open(controlModel(3, kInquiry, kPreset + ", " + kPreset, R"(, "currentPreset": 1)"));
    ASSERT_EQ(USBSetCameraFeature(kName, 0x820, 99), 1);
    ASSERT_EQ(USBSaveParams(kName, 2), 1);
    camera->clearRequests();

    testsupport::ChildProcess other({LINKWELL_TEST_APP, "0"});
    ASSERT_EQ(other.readLine().value_or("").rfind("ready", 0), 0u);
    other.send("list");
    std::string line;
    // Skips lines until one starts with "listed". "none" stands for no more output and ends the
    // loop too.
    while ((line = other.readLine().value_or("none")).rfind("listed", 0) != 0 && line != "none") {
    }
    ASSERT_EQ(line, "listed 1");
    other.send(std::string("init ") + kName);
    ASSERT_EQ(other.readLine(), "init 2048");
    auto pushed = valueCommands(*camera);
    ASSERT_FALSE(pushed.empty());
    EXPECT_EQ(pushed.front(), (Sent{8, 0x820, 99})) << "preset 2 as saved, with its new gain";
    other.send("exit");
    EXPECT_EQ(other.wait(), 0);
}

TEST_F(CameraControl, LoadingSendsThePresetAndMarksItForReload) {
    std::string second =
        R"({"Left": 0, "Top": 0, "Width": 320, "Height": 240, "Shutter": 90, "Brightness": 60,)"
        R"( "Gain": 30, "Format": 1, "FrameExposure": 2, "TriggerMode": 1, "uiStateComplete": 2})";
    std::string inquiry = kInquiry;
    const std::string shutter = R"("0x81C": {"min": 1, "max": 1024})";
    // Adds flag29 to the 0x81C entry. The shutter maximum must still become the new height of 240.
    inquiry.replace(inquiry.find(shutter), shutter.size(),
                    R"("0x81C": {"min": 1, "max": 1024, "flag29": true})");
    open(controlModel(3, inquiry, kPreset + ", " + second));
    // Cleared first, so the 1 checked afterwards can only have come from this load.
    linkwell::sharedData()->bReloadSaveData[0] = 0;
    ASSERT_EQ(USBLoadParams(kName, 1), 1);
    // uiStateComplete 2 is binary 0010, so commands 0x1E00 to 0x1E03 carry the bits 0, 1, 0, 0.
    // The preset's TriggerMode of 1 produces no command.
    EXPECT_EQ(valueCommands(*camera), (std::vector<Sent>{{8, 0x820, 30},
                                                         {8, 0x800, 60},
                                                         {8, 0x81C, 90},
                                                         {8, 0x810, 2},
                                                         {8, 0x3840, 0},
                                                         {8, 0x1FF, 1},
                                                         {8, 0x1E50, 0},
                                                         {8, 0x1E54, 0},
                                                         {8, 0x1E00, 0},
                                                         {8, 0x1E01, 1},
                                                         {8, 0x1E02, 0},
                                                         {8, 0x1E03, 0}}))
        << "frame exposure after the shutter, no trigger mode";
    EXPECT_EQ(record().uCurrentFormat, 1u);
    EXPECT_EQ(scanArea(), (std::vector<std::uint32_t>{0, 0, 320, 240}));
    EXPECT_EQ(shutterMaximum(), 240u) << "whatever bit 29 says";
    EXPECT_EQ(linkwell::sharedData()->bReloadSaveData[0], 1u);
    EXPECT_EQ(feature(0x624), 1u);
    EXPECT_EQ(feature(0x620), 0u) << "the index in flash stays the one last saved";
}

// A one-format catalogue model sends no 0x1FF command and stays on format 0.
TEST_F(CameraControl, LoadingOnAOneFormatCameraSendsNoFormat) {
    open("mono.json");
    ASSERT_EQ(USBLoadParams(cameraName().c_str(), 0), 1);
    for (const Sent& sent : valueCommands(*camera)) {
        EXPECT_NE(sent.identifier, 0x1FFu);
    }
    EXPECT_EQ(feature(0x624), 0u);
    EXPECT_EQ(feature(0x620), 1u) << "mono.json keeps preset 1 in flash";
    EXPECT_EQ(record().uCurrentFormat, 0u);
}

// Index 4 is refused without any request. A failed flash read stops the load before any command
// and leaves 0x624 at 0.
TEST_F(CameraControl, FailedLoadsStopEarly) {
    open(controlModel(3, kInquiry, kPreset + ", " + kPreset));
    EXPECT_EQ(USBLoadParams(kName, 4), 0);
    EXPECT_TRUE(camera->requests().empty());
    camera->failNextRequests(1);
    EXPECT_EQ(USBLoadParams(kName, 1), 0) << "flash read failed";
    EXPECT_TRUE(valueCommands(*camera).empty());
    EXPECT_EQ(feature(0x624), 0u) << "working copy unchanged";
    camera->clearRequests();
    camera->failRequestsAfter(2 * 4 + 1, 1);  // four flash exchanges, then the first command succeeds
    linkwell::sharedData()->bReloadSaveData[0] = 0;
    EXPECT_EQ(USBLoadParams(kName, 1), 0);
    // One command succeeded and one failed. By then 0x624 already reads 1, while the reload flag
    // stays 0, so the index switches before the commands and the flag is set only after they all
    // succeed.
    EXPECT_EQ(valueCommands(*camera).size(), 2u);
    EXPECT_EQ(feature(0x624), 1u) << "the current index is already switched";
    EXPECT_EQ(linkwell::sharedData()->bReloadSaveData[0], 0u) << "the reload flag is not";
}

}  // namespace
