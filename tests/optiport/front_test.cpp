// The front against the USB library and simulated USB cameras served in the test process, and the
// simulated IEEE 1394 backend, whose calls are counted: the camera list, the bus dispatch,
// initialisation, the colour and saturation tables, the 1394 scan area and the stream starts.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/firewire_library.h"
#include "core/front.h"
#include "core/usb_library.h"
#include "platform/saturation_declaration.h"
#include "simulated_cameras.h"

namespace {

using linkwelltest::catalogueModel;

// The word initCamera returns for an initialised 1394 camera. registerBase() reports the same word
// afterwards, and 0 until then.
constexpr std::uint32_t kFirewireBase = FIREWELL_REGISTER_BASE;
// The first 1394 camera's name, as the list shows it for the colour-cf200.json model the fixture
// configures.
constexpr char kFirewireCamera[] = "IIDC Colour CF-200 #1";

CameraDescriptor descriptorNamed(const std::string& name) {
    // The descriptor is value-initialised, so its zero bytes end the copied name; no terminator is
    // copied from the string.
    CameraDescriptor descriptor{};
    std::memcpy(descriptor.szName, name.data(), name.size());
    return descriptor;
}

// The catalogue's colour camera under a USB camera's name, with the given firmware version.
camsim::Model usbColourCamera(std::uint32_t firmwareVersion) {
    camsim::Model model = catalogueModel("colour.json");
    model.name = "USB Colour LC130";
    model.firmwareVersion = firmwareVersion;
    return model;
}

// Every call the front makes into the 1394 backend, counted in all and per export.
std::atomic<int> g_backendCalls{0};

// Declared only: the partial specialisation below matches any function-pointer export and deduces
// its result and argument types from it.
template <auto Export>
struct Counted;

template <typename Result, typename... Args, Result (*Export)(Args...)>
struct Counted<Export> {
    // One counter per export, since each Export value makes its own instantiation. Tests read
    // RegisterWrites::calls this way.
    static inline std::atomic<int> calls{0};
    // Has exactly the export's signature, so its address fits the FirewireLibrary slot the export
    // itself would take.
    static Result call(Args... args) {
        ++calls;
        ++g_backendCalls;
        return Export(args...);
    }
};

// Every slot goes through Counted, so each backend call raises g_backendCalls. The tests compare
// that count before and after a call to prove that no 1394 call was made.
optiport::FirewireLibrary countedFirewireLibrary() {
    return optiport::FirewireLibrary{
        .registerClient = &Counted<&::RegisterClient>::call,
        .deRegisterClient = &Counted<&::DeRegisterClient>::call,
        .getSuppDeviceList = &Counted<&::GetSuppDeviceList>::call,
        .controlLink = &Counted<&::ControlLink>::call,
        .deviceSwReset = &Counted<&::DeviceSWReset>::call,
        .initDevice = &Counted<&::InitDevice>::call,
        .readDeviceParams = &Counted<&::ReadDeviceParams>::call,
        .nodeAddress = &Counted<&::Get1394NodeAddress>::call,
        .readQuadlet = &Counted<&::ReadQuadletFromDevice>::call,
        .writeQuadlet = &Counted<&::WriteQuadletToDevice>::call,
        .invertQuadlet = &Counted<&::InvertQuadlet>::call,
        .liveVideoStart = &Counted<&::LiveVideoStart>::call,
        .liveVideoStop = &Counted<&::LiveVideoStop>::call,
        .liveVideoStartEx = &Counted<&::LiveVideoStartEx>::call,
        .videoOnCallbackStart = &Counted<&::i1394_VideoOnCallbackStart>::call,
        .captureFrame = &Counted<&::i1394_CaptureFrame>::call,
        .registerPnpFunction = &Counted<&::i1394_RegisterPNPFunction>::call,
        .getCameraId = &Counted<&::i1394_GetCameraID>::call,
    };
}

using RegisterWrites = Counted<&::WriteQuadletToDevice>;

// What the USB library's live start answers, for a front whose live start is replaced.
std::atomic<std::int32_t> g_liveStartAnswer{0};

// Members are built before SetUp runs, so FIREWELL_CAMERAS already names the colour 1394 model
// when SetUp creates the front. The variable is restored when the fixture is destroyed.
class FrontWithCameras : public linkwelltest::SimulatedCameras {
protected:
    testsupport::ScopedEnv firewireCameras{"FIREWELL_CAMERAS",
                                           std::string(FIREWELL_MODEL_DIR) + "/colour-cf200.json"};
    // Kept after SetUp so that a test can build a second front over the same bindings, possibly
    // with one slot replaced.
    optiport::UsbLibrary usbLibrary;
    std::unique_ptr<optiport::Front> front;
    // Filled by listCameras. With the 1394 model configured, Cameras[0] is the 1394 camera and the
    // USB cameras follow.
    CameraList cameras{};

    void SetUp() override {
        SimulatedCameras::SetUp();
        std::string missing;
        // The test program exports the USB library it links, so the binding finds it as the library would.
        auto usb =
            optiport::bindUsbLibrary([](const char* name) { return ::dlsym(RTLD_DEFAULT, name); }, &missing);
        // A fatal failure here ends the test before any front exists. The string missing names
        // what could not be bound.
        ASSERT_TRUE(usb.has_value()) << missing;
        // No helper process runs in the test, so there is no notification window to wait for.
        usb->registerClient = [](LinkwellWindow) -> std::int32_t { return 1; };
        usbLibrary = *usb;
        useUsbLibrary(usbLibrary);
    }

    // A new front over `usb` and the counted backend.
    void useUsbLibrary(const optiport::UsbLibrary& usb) {
        // Replaces any earlier front, so that front's camera list, record and saturation table go
        // with it.
        front = std::make_unique<optiport::Front>(usb, countedFirewireLibrary());
        ASSERT_TRUE(front->attach());
    }

    // Lists the cameras, initialises the 1394 camera (the first entry) and reads its description.
    void openFirewireCamera(CameraDescriptor& camera, CameraDataRecord*& record) {
        listCameras();
        camera = cameras.Cameras[0];
        ASSERT_EQ(front->initCamera(&camera), kFirewireBase);
        ASSERT_EQ(front->getCameraParams(&camera, &record), 1);
    }

    std::vector<std::string> listCameras() {
        // Whatever the list call prints to standard output is captured and dropped, keeping it out
        // of the test log.
        testing::internal::CaptureStdout();
        front->getCameraList(&cameras);
        testing::internal::GetCapturedStdout();
        std::vector<std::string> names;
        // uCount bounds the loop. Entries past it in Cameras are not read.
        for (std::uint32_t i = 0; i < cameras.uCount; ++i) {
            names.emplace_back(cameras.Cameras[i].szName);
        }
        return names;
    }
};

TEST_F(FrontWithCameras, TheListHoldsThe1394CamerasFirstThenTheUsbCameras) {
    // Both USB cameras carry the same model name. The list tells them apart by the suffixes -0 and
    // -1, in plug order.
    plug(usbColourCamera(3));
    plug(usbColourCamera(5));
    EXPECT_EQ(listCameras(),
              (std::vector<std::string>{kFirewireCamera, "USB Colour LC130-0", "USB Colour LC130-1"}));
    EXPECT_EQ(cameras.Cameras[0].bValue, 0);  // the backend's own values travel along
    EXPECT_NE(cameras.Cameras[0].wValue, 0);
}

TEST_F(FrontWithCameras, A1394CameraIsServedOnlyAfterAListThatHoldsIt) {
    // Built from the name alone: until a list has been taken, the front does not know this name.
    // It answers 0 and leaves registerBase at 0.
    const CameraDescriptor camera = descriptorNamed(kFirewireCamera);
    EXPECT_EQ(front->controlCameraLink(&camera), 0);
    EXPECT_EQ(front->initCamera(&camera), 0u);
    EXPECT_EQ(front->registerBase(), 0u);

    listCameras();
    EXPECT_EQ(front->controlCameraLink(&camera), 1);
    EXPECT_EQ(front->initCamera(&camera), kFirewireBase);
    EXPECT_EQ(front->registerBase(), kFirewireBase);
}

// One row of the refusal table: a name for SCOPED_TRACE, the call to make on the unknown camera,
// and the result it must give.
struct UnknownCameraCall {
    const char* name;
    std::function<std::int64_t(optiport::Front&, const CameraDescriptor*)> call;
    std::int64_t result;
};

// Room for any frame of the catalogue's cameras, for the calls that take image buffers.
std::vector<std::uint8_t>& imageRoom() {
    // Static, so one buffer serves every test. 1600 * 1200 * 3 = 5,760,000 bytes, three bytes for
    // each pixel of the largest frame.
    static std::vector<std::uint8_t> room(std::size_t{1600} * 1200 * 3);
    return room;
}

TEST_F(FrontWithCameras, A1394DescriptorMissingFromTheLastListFailsEveryCallButSetFormatAndReachesNoCamera) {
    listCameras();
    ASSERT_EQ(cameras.uCount, 1u);
    // "#2" is not in the list, which holds only "#1", as the uCount check above makes sure.
    const CameraDescriptor unknown = descriptorNamed("IIDC Colour CF-200 #2");
    // 77 and the null record are markers. They are checked at the end to show that no getter wrote
    // through its output.
    std::uint32_t value = 77;
    std::uint8_t id[128] = {};
    CameraDataRecord* record = nullptr;
    std::array<std::uint8_t, 512> table{};
    std::uint8_t* destinations[1] = {imageRoom().data()};
    FrameRequest frames{};
    frames.uFrames = 1;
    frames.pDestinations = destinations;
    FrameRequestEx framesEx{};
    framesEx.uTransfers = 1;
    StreamRequest stream{};
    stream.uMode = 1;
    stream.pDestination = imageRoom().data();
    StreamRequestEx streamEx{};
    streamEx.pDestination = imageRoom().data();
    streamEx.hFrameEvent = 1;
    const LinkwellFrameCallback callback = [](const void*, std::uint32_t*, std::uint32_t*, std::uint32_t,
                                              std::uintptr_t) -> std::int32_t { return 0; };
    using optiport::Front;
    // Most calls answer 0 for the unknown camera. SetFormat answers 1, and LockFramesEx answers 1
    // because its success is 0.
    const UnknownCameraCall calls[] = {
        {"InitCamera", [](Front& f, const CameraDescriptor* c) { return f.initCamera(c); }, 0},
        {"ControlCameraLink", [](Front& f, const CameraDescriptor* c) { return f.controlCameraLink(c); }, 0},
        {"CameraSWReset", [](Front& f, const CameraDescriptor* c) { return f.cameraSwReset(c); }, 0},
        {"GetCameraID", [&](Front& f, const CameraDescriptor* c) { return f.getCameraId(c, id); }, 0},
        {"GetCameraParams",
         [&](Front& f, const CameraDescriptor* c) { return f.getCameraParams(c, &record); }, 0},
        {"SetFormat", [](Front& f, const CameraDescriptor* c) { return f.setFormat(c, 0); }, 1},
        {"SetScanArea", [](Front& f, const CameraDescriptor* c) { return f.setScanArea(c, 0, 0, 640, 480); },
         0},
        {"SetCameraFeature",
         [](Front& f, const CameraDescriptor* c) { return f.setCameraFeature(c, 0x800, 1); }, 0},
        {"GetCameraFeature",
         [&](Front& f, const CameraDescriptor* c) { return f.getCameraFeature(c, 0x800, &value); }, 0},
        {"SetOnOffFeature",
         [](Front& f, const CameraDescriptor* c) { return f.setOnOffFeature(c, 0x804, 1); }, 0},
        {"GetOnOffFeature",
         [&](Front& f, const CameraDescriptor* c) { return f.getOnOffFeature(c, 0x804, &value); }, 0},
        {"SetAutoFeature", [](Front& f, const CameraDescriptor* c) { return f.setAutoFeature(c, 0x804, 1); },
         0},
        {"GetAutoFeature",
         [&](Front& f, const CameraDescriptor* c) { return f.getAutoFeature(c, 0x804, &value); }, 0},
        {"SaveParams", [](Front& f, const CameraDescriptor* c) { return f.saveParams(c, 1); }, 0},
        {"LoadParams", [](Front& f, const CameraDescriptor* c) { return f.loadParams(c, 1); }, 0},
        {"UpdateDACTable",
         [&](Front& f, const CameraDescriptor* c) {
             return f.updateDacTable(c, table.data(), static_cast<std::uint32_t>(table.size()));
         },
         0},
        {"StartVideoStream",
         [&](Front& f, const CameraDescriptor* c) { return f.startVideoStream(c, &stream); }, 0},
        {"StartVideoStreamEx",
         [&](Front& f, const CameraDescriptor* c) { return f.startVideoStreamEx(c, &streamEx); }, 0},
        {"VideoOnCallbackStart",
         [&](Front& f, const CameraDescriptor* c) {
             return f.videoOnCallbackStart(c, &streamEx, callback, 0);
         },
         0},
        {"StopVideoStream", [](Front& f, const CameraDescriptor* c) { return f.stopVideoStream(c); }, 0},
        {"LockFrames", [&](Front& f, const CameraDescriptor* c) { return f.lockFrames(c, &frames); }, 0},
        // 0 is this call's success: a camera it cannot serve answers the capture's "unknown camera".
        {"LockFramesEx", [&](Front& f, const CameraDescriptor* c) { return f.lockFramesEx(c, &framesEx); },
         1},
        {"ResetCamera", [](Front& f, const CameraDescriptor* c) { return f.resetCamera(c); }, 0},
        {"GetData", [](Front& f, const CameraDescriptor* c) { return f.getData(c, 1, 2); }, 0},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.name);
        // Read before each call so that a stray backend call is pinned to the row named by the
        // trace.
        const int backendCallsBefore = g_backendCalls.load();
        EXPECT_EQ(c.call(*front, &unknown), c.result);
        EXPECT_EQ(g_backendCalls.load(), backendCallsBefore) << "the call reached the 1394 backend";
    }
    EXPECT_EQ(value, 77u);
    EXPECT_EQ(record, nullptr);
    // No call on the unknown camera set the register base.
    EXPECT_EQ(front->registerBase(), 0u);
}

TEST_F(FrontWithCameras, ALowerCaseUsbNameNamesAUsbCamera) {
    plug(usbColourCamera(5));
    listCameras();
    // The list spells it "USB Colour LC130-0". The name is matched regardless of case, and
    // ControlCameraLink and GetCameraID serve it as the USB camera.
    const CameraDescriptor lowerCase = descriptorNamed("usb colour lc130-0");
    std::uint8_t id[128] = {};
    ASSERT_EQ(front->getCameraId(&lowerCase, id), 1);
    EXPECT_EQ(id[3] << 8 | id[4], 0x000a);  // the model code of the catalogue's colour camera
    EXPECT_EQ(front->controlCameraLink(&lowerCase), 1);
}

TEST_F(FrontWithCameras, InitialisingAUsbCameraKeepsThe1394RegisterBase) {
    plug(usbColourCamera(5));
    listCameras();
    const CameraDescriptor firewire = cameras.Cameras[0];
    const CameraDescriptor usb = cameras.Cameras[1];
    ASSERT_EQ(front->initCamera(&firewire), kFirewireBase);
    // A USB camera answers LINKWELL_INIT_DONE and leaves the base that the 1394 initialisation
    // set.
    EXPECT_EQ(front->initCamera(&usb), static_cast<std::uint32_t>(LINKWELL_INIT_DONE));
    EXPECT_EQ(front->registerBase(), kFirewireBase);
}

TEST_F(FrontWithCameras, UsbInitialisationSendsGammaThenTheColourGainTables) {
    auto& camera = plug(usbColourCamera(3));
    listCameras();
    ASSERT_EQ(front->initCamera(&cameras.Cameras[1]), static_cast<std::uint32_t>(LINKWELL_INIT_DONE));
    std::vector<int> numbers;
    // tables() records every table upload the simulated camera received, in order.
    for (const auto& table : camera.tables()) {
        numbers.push_back(table.number);
    }
    EXPECT_EQ(numbers, (std::vector<int>{3, 1, 2, 4}));  // gamma, red, blue, green
}

// Firmware version of the plugged camera, and whether setting the red gain must upload a table.
struct RedGainCase {
    std::uint32_t firmwareVersion;
    bool tableSent;
};

TEST_F(FrontWithCameras, UsbRedGainGoesAsATableOnlyBelowFirmwareVersion4) {
    // Entry i is i >> 1, so 512 entries cover 0 to 255 twice over; for example identity[300] is
    // 150. The loop stops at 510, so entry 511 is set to 255 on its own line.
    std::vector<std::uint8_t> identity(512);
    for (std::size_t i = 0; i < 511; ++i) {
        identity[i] = static_cast<std::uint8_t>(i >> 1);
    }
    identity[511] = 255;
    // Version 3 uploads table 1 (red) holding the identity. Version 4 uploads none. Either way the
    // camera ends with the gain feature at 0.
    for (const RedGainCase& c : {RedGainCase{3, true}, RedGainCase{4, false}}) {
        SCOPED_TRACE(c.firmwareVersion);
        auto& camera = plug(usbColourCamera(c.firmwareVersion));
        listCameras();
        // Each pass plugs one more camera, so the one just plugged is the last in the new list.
        const CameraDescriptor usb = cameras.Cameras[cameras.uCount - 1];
        ASSERT_NE(front->initCamera(&usb), 0u);
        // Counts the uploads made by initialisation, so that only the gain's upload is compared.
        const std::size_t before = camera.tables().size();

        EXPECT_EQ(front->setCameraFeature(&usb, 0x80D, 0), 1);
        const auto tables = camera.tables();
        ASSERT_EQ(tables.size(), before + (c.tableSent ? 1 : 0));
        if (c.tableSent) {
            EXPECT_EQ(tables.back().number, 1);
            EXPECT_EQ(tables.back().bytes, identity);
        }
        EXPECT_EQ(camera.featureValue(0x80D), 0u);
    }
}

TEST_F(FrontWithCameras, UsbColourGainOutOfRangeIsRefusedBeforeAnythingIsSent) {
    auto& camera = plug(usbColourCamera(3));
    listCameras();
    const CameraDescriptor usb = cameras.Cameras[1];
    ASSERT_NE(front->initCamera(&usb), 0u);
    // Drops the requests made by initialisation. The empty check then covers only the refused gain
    // of 256.
    camera.clearRequests();
    EXPECT_EQ(front->setCameraFeature(&usb, 0x80F, 256), 0);
    EXPECT_TRUE(camera.requests().empty());
}

// After on/off 1, setting 0x818 uploads table 100 of 4096 bytes. After on/off 0, it uploads table
// 3 of 256 bytes, the same number initialisation uses for gamma.
TEST_F(FrontWithCameras, TheLastUsbOnOffValueChoosesTheLogarithmicGammaTable) {
    auto& camera = plug(usbColourCamera(3));
    listCameras();
    const CameraDescriptor usb = cameras.Cameras[1];
    ASSERT_NE(front->initCamera(&usb), 0u);
    // Any on/off switch of a USB camera sets the choice, whichever feature it names.
    front->setOnOffFeature(&usb, 0x830, 1);
    EXPECT_EQ(front->setCameraFeature(&usb, 0x818, 10), 1);
    ASSERT_FALSE(camera.tables().empty());
    EXPECT_EQ(camera.tables().back().number, 100);
    EXPECT_EQ(camera.tables().back().bytes.size(), 4096u);
    front->setOnOffFeature(&usb, 0x830, 0);
    EXPECT_EQ(front->setCameraFeature(&usb, 0x818, 10), 1);
    EXPECT_EQ(camera.tables().back().number, 3);
    EXPECT_EQ(camera.tables().back().bytes.size(), 256u);
}

TEST_F(FrontWithCameras, FirewireSwitchesAreBitsOfTheFeatureRegister) {
    listCameras();
    const CameraDescriptor camera = cameras.Cameras[0];
    ASSERT_EQ(front->initCamera(&camera), kFirewireBase);
    // 9 is neither 0 nor 1, so the expectations show that the getters wrote both outputs.
    std::uint32_t onOff = 9;
    std::uint32_t automatic = 9;
    EXPECT_EQ(front->setOnOffFeature(&camera, 0x804, 1), 1);
    EXPECT_EQ(front->setAutoFeature(&camera, 0x804, 0), 1);
    EXPECT_EQ(front->getOnOffFeature(&camera, 0x804, &onOff), 1);
    EXPECT_EQ(front->getAutoFeature(&camera, 0x804, &automatic), 1);
    EXPECT_EQ(onOff, 1u);
    EXPECT_EQ(automatic, 0u);
    EXPECT_EQ(front->setAutoFeature(&camera, 0x804, 1), 1);
    EXPECT_EQ(front->getAutoFeature(&camera, 0x804, &automatic), 1);
    EXPECT_EQ(automatic, 1u);
}

// Red and blue both live in 0x80C. Setting blue after red must keep red's bits in that word, and
// both read back their own byte.
TEST_F(FrontWithCameras, FirewireColourGainsShareTheWhiteBalanceRegister) {
    listCameras();
    const CameraDescriptor camera = cameras.Cameras[0];
    ASSERT_EQ(front->initCamera(&camera), kFirewireBase);
    EXPECT_EQ(front->setCameraFeature(&camera, 0x80D, 0x40), 1);
    EXPECT_EQ(front->setCameraFeature(&camera, 0x80F, 0x21), 1);
    std::uint32_t red = 0;
    std::uint32_t blue = 0;
    EXPECT_EQ(front->getCameraFeature(&camera, 0x80D, &red), 1);
    EXPECT_EQ(front->getCameraFeature(&camera, 0x80F, &blue), 1);
    EXPECT_EQ(red, 0x40u);
    EXPECT_EQ(blue, 0x21u);
}

TEST_F(FrontWithCameras, FirewireParamsDescribeTheInitialisedCamera) {
    listCameras();
    const CameraDescriptor camera = cameras.Cameras[0];
    CameraDataRecord* record = nullptr;
    // Before initCamera there is no record for the 1394 camera, so the call answers 0.
    EXPECT_EQ(front->getCameraParams(&camera, &record), 0);  // not initialised yet
    ASSERT_EQ(front->initCamera(&camera), kFirewireBase);
    ASSERT_EQ(front->getCameraParams(&camera, &record), 1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->uFormatCount, 3u);
    EXPECT_EQ(record->uCurrentFormat, 1u);
    EXPECT_STREQ(record->Formats[0].szName, "1600 x 1200 Format 7");
    EXPECT_EQ(record->Formats[0].uPartial, 1u);
    // Width sits in the high 16 bits and height in the low 16: 1600 << 16 | 1200 is 0x064004B0.
    EXPECT_EQ(record->Formats[0].uMaxSize, (1600u << 16) | 1200u);
    EXPECT_EQ(record->Formats[1].uPartial, 0u);
    EXPECT_EQ(record->uFirmwareVersion, 3u);
}

// The front owns a single record. Each getCameraParams refills it and hands out the same pointer,
// so a pointer kept from an earlier call shows the later camera.
TEST_F(FrontWithCameras, GetCameraParamsHandsOutOneRecordThatEachCallOverwrites) {
    plug(usbColourCamera(5));
    listCameras();
    const CameraDescriptor firewire = cameras.Cameras[0];
    const CameraDescriptor usb = cameras.Cameras[1];
    ASSERT_EQ(front->initCamera(&firewire), kFirewireBase);
    ASSERT_EQ(front->initCamera(&usb), static_cast<std::uint32_t>(LINKWELL_INIT_DONE));
    CameraDataRecord* first = nullptr;
    ASSERT_EQ(front->getCameraParams(&usb, &first), 1);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->Descriptor.szName, "USB Colour LC130-0");
    CameraDataRecord* second = nullptr;
    ASSERT_EQ(front->getCameraParams(&firewire, &second), 1);
    EXPECT_EQ(second, first);
    EXPECT_STREQ(first->Descriptor.szName, "IIDC Colour CF-200 #1");
    EXPECT_EQ(first->uFormatCount, 3u);
}

// Feature 0x614 reads 1 while the stream runs. During that time setScanArea answers 0 without
// writing a register and leaves the record at the full width of 1600.
TEST_F(FrontWithCameras, AFirewireScanAreaIsRefusedWithoutAWriteWhileTheCameraTransmits) {
    CameraDescriptor camera{};
    CameraDataRecord* record = nullptr;
    ASSERT_NO_FATAL_FAILURE(openFirewireCamera(camera, record));
    ASSERT_EQ(front->setFormat(&camera, 0), 1);  // the partial format
    ASSERT_EQ(front->getCameraParams(&camera, &record), 1);
    ASSERT_EQ(record->Formats[record->uCurrentFormat].uPartial, 1u);
    StreamRequestEx stream{};
    stream.pDestination = imageRoom().data();
    const LinkwellFrameCallback ignoreFrames = [](const void*, std::uint32_t*, std::uint32_t*, std::uint32_t,
                                                  std::uintptr_t) -> std::int32_t { return 0; };
    ASSERT_EQ(front->videoOnCallbackStart(&camera, &stream, ignoreFrames, 0), 1);
    std::uint32_t transmitting = 0;
    ASSERT_EQ(front->getCameraFeature(&camera, 0x614, &transmitting), 1);
    ASSERT_EQ(transmitting, 1u);

    const int writesBefore = RegisterWrites::calls.load();
    EXPECT_EQ(front->setScanArea(&camera, 16, 8, 640, 480), 0);
    EXPECT_EQ(RegisterWrites::calls.load(), writesBefore);
    EXPECT_EQ(record->Formats[record->uCurrentFormat].uWidth, 1600u);

    ASSERT_EQ(front->stopVideoStream(&camera), 1);
    EXPECT_EQ(front->setScanArea(&camera, 16, 8, 640, 480), 1);
    // Once the stream stops, the area takes two quadlet writes. The record then holds the new
    // area, with the position packed as left << 16 | top: 16 << 16 | 8 is 0x00100008.
    EXPECT_EQ(RegisterWrites::calls.load(), writesBefore + 2);  // image position and image size
    EXPECT_EQ(record->Formats[record->uCurrentFormat].uPosition, (16u << 16) | 8u);
    EXPECT_EQ(record->Formats[record->uCurrentFormat].uWidth, 640u);
}

// A 1394 camera with two partial formats, each its own format-7 mode.
class FrontWithTwoPartialFormats : public FrontWithCameras {
protected:
    // Declared after the base's members, so it is built later and its model wins while the front
    // in SetUp is created.
    testsupport::ScopedEnv monoCamera{"FIREWELL_CAMERAS",
                                      std::string(FIREWELL_MODEL_DIR) + "/mono-mf130.json"};
};

TEST_F(FrontWithTwoPartialFormats, AScanAreaRightAfterAFormatChangeGoesToTheNewFormatsMode) {
    CameraDescriptor camera{};
    CameraDataRecord* record = nullptr;
    ASSERT_NO_FATAL_FAILURE(openFirewireCamera(camera, record));
    // The mono model starts in format 0. Its format 0 is 1280 wide, as the last expectation relies
    // on.
    ASSERT_EQ(record->uCurrentFormat, 0u);
    ASSERT_EQ(front->setFormat(&camera, 1), 1);
    ASSERT_EQ(front->setScanArea(&camera, 0, 0, 320, 256), 1);
    ASSERT_EQ(front->getCameraParams(&camera, &record), 1);
    EXPECT_EQ(record->uCurrentFormat, 1u);
    EXPECT_EQ(record->Formats[1].uWidth, 320u) << "the camera took the area for the new format";
    EXPECT_EQ(record->Formats[1].uHeight, 256u);
    EXPECT_EQ(record->Formats[0].uWidth, 1280u) << "the first format's area is untouched";
}

TEST_F(FrontWithCameras, ExtendedCaptureOfA1394CameraAnswersAnErrorWithoutCallingTheBackend) {
    listCameras();
    const CameraDescriptor camera = cameras.Cameras[0];
    ASSERT_EQ(front->initCamera(&camera), kFirewireBase);
    FrameRequestEx request{};
    request.uTransfers = 1;
    const int backendCallsBefore = g_backendCalls.load();
    // 0 is this call's success; a camera it cannot serve must not look like a capture done.
    EXPECT_NE(front->lockFramesEx(&camera, &request), 0);
    EXPECT_EQ(g_backendCalls.load(), backendCallsBefore);
}

// A colour as the saturation table indexes and stores it: B, G, R.
using Colour = std::array<std::uint8_t, 3>;

// The table holds three bytes for each of the 2^24 colours, indexed by B << 16 | G << 8 | R. For
// {7, 7, 7} the entry starts at 3 * 0x070707 = 1381653.
Colour saturated(const std::uint8_t* table, const Colour& bgr) {
    const std::size_t at = 3 * (std::size_t{bgr[0]} << 16 | std::size_t{bgr[1]} << 8 | bgr[2]);
    return {table[at], table[at + 1], table[at + 2]};
}

// A saturation value, an input colour, and the colour the front's table must hold for it.
struct SaturationCase {
    std::uint32_t value;
    Colour colour;
    Colour result;
};

// No initCamera comes first. At 100 every colour stays as it is. At 200, {200, 150, 100} becomes
// {200, 100, 0}. At 0 it turns grey, {200, 200, 200}.
TEST_F(FrontWithCameras, UsbSaturationRebuildsTheFrontsTable) {
    plug(usbColourCamera(5));
    listCameras();
    const CameraDescriptor usb = cameras.Cameras[1];
    const SaturationCase cases[] = {
        {100, {255, 128, 0}, {255, 128, 0}},   {100, {200, 150, 100}, {200, 150, 100}},
        {100, {7, 7, 7}, {7, 7, 7}},           {200, {255, 128, 0}, {255, 128, 0}},
        {200, {200, 150, 100}, {200, 100, 0}}, {0, {200, 150, 100}, {200, 200, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "saturation " << c.value << " of " << int{c.colour[0]} << ", "
                                        << int{c.colour[1]} << ", " << int{c.colour[2]});
        ASSERT_EQ(front->setCameraFeature(&usb, 0x814, c.value), 1);
        EXPECT_EQ(saturated(front->saturationTable(), c.colour), c.result);
        // Declared with the value it holds: the colour conversion may compute its entries.
        EXPECT_EQ(platform::declaredSaturation(front->saturationTable()), c.value);
    }
}

TEST_F(FrontWithCameras, AStreamStartBuildsTheTableOfASaturationTheCameraAlreadyCarries) {
    // An earlier application left the 1394 camera at saturation 200; this one never sets it.
    CameraDescriptor firewire{};
    CameraDataRecord* record = nullptr;
    ASSERT_NO_FATAL_FAILURE(openFirewireCamera(firewire, record));
    // The first front sets 200 on the camera. The new front below never sets it, yet the simulated
    // camera keeps the value.
    ASSERT_EQ(front->setCameraFeature(&firewire, 0x814, 200), 1);
    useUsbLibrary(usbLibrary);

    ASSERT_NO_FATAL_FAILURE(openFirewireCamera(firewire, record));
    StreamRequest request{};
    request.uMode = 1;
    request.pDestination = imageRoom().data();
    // Starting the stream reads the camera's saturation and builds the table for 200 before any
    // frame.
    ASSERT_EQ(front->startVideoStream(&firewire, &request), 1);
    EXPECT_EQ(front->stopVideoStream(&firewire), 1);
    EXPECT_EQ(front->saturationValue(), 200u);
    EXPECT_EQ(saturated(front->saturationTable(), {200, 150, 100}), (Colour{200, 100, 0}));
    EXPECT_EQ(saturated(front->saturationTable(), {7, 7, 7}), (Colour{7, 7, 7})) << "greys stay";
    // The simulated 1394 camera keeps its saturation beyond this test, so it is put back to 100.
    ASSERT_EQ(front->setCameraFeature(&firewire, 0x814, 100), 1);  // as the other tests expect it
}

TEST_F(FrontWithCameras, AUsbDacTableThatCannotBeReadIsRefusedBeforeAnythingIsSent) {
    plug(usbColourCamera(3));
    listCameras();
    const CameraDescriptor usb = cameras.Cameras[1];
    ASSERT_NE(front->initCamera(&usb), 0u);
    // One page mapped PROT_NONE, so reading any byte of it would fault. The front answers 0 for it
    // instead of sending it.
    const long page = ::sysconf(_SC_PAGESIZE);
    void* unreadable =
        ::mmap(nullptr, static_cast<std::size_t>(page), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(unreadable, MAP_FAILED);
    EXPECT_EQ(front->updateDacTable(&usb, static_cast<const std::uint8_t*>(unreadable), 512), 0);
    ::munmap(unreadable, static_cast<std::size_t>(page));
    std::array<std::uint8_t, 512> table{};
    // A readable table of the same size is accepted afterwards, so only the unreadable one was
    // refused.
    EXPECT_EQ(front->updateDacTable(&usb, table.data(), static_cast<std::uint32_t>(table.size())), 1);
}

TEST_F(FrontWithCameras, AUsbStreamStartAnswersWhetherTheLibraryStartedIt) {
    struct Case {
        std::int32_t libraryAnswer;
        std::int32_t result;
    };
    optiport::UsbLibrary usb = usbLibrary;
    // A captureless lambda converts to the function pointer the slot holds, so the answer to give
    // has to come from a global.
    usb.liveVideoStart = [](const char*, const LiveVideoParam*) -> std::int32_t {
        return g_liveStartAnswer.load();
    };
    useUsbLibrary(usb);
    // No camera is plugged or listed. The call still reaches the replaced live start, which alone
    // decides the result.
    const CameraDescriptor camera = descriptorNamed("USB Colour LC130-0");
    StreamRequest request{};
    request.uMode = 1;
    request.pDestination = imageRoom().data();
    // 2 (unknown camera or no saturation table) and 3 (camera not ready) count as started.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 1}}) {
        SCOPED_TRACE(c.libraryAnswer);
        g_liveStartAnswer = c.libraryAnswer;
        EXPECT_EQ(front->startVideoStream(&camera, &request), c.result);
    }
}

TEST_F(FrontWithCameras, AStreamStartTakesTheSaturationOnlyFromACameraThatHasTheFeature) {
    plug(usbColourCamera(5));
    plug(catalogueModel("mono.json"));
    listCameras();
    const CameraDescriptor colour = cameras.Cameras[1];
    const CameraDescriptor mono = cameras.Cameras[2];
    ASSERT_NE(front->initCamera(&colour), 0u);
    ASSERT_EQ(front->setCameraFeature(&colour, 0x814, 150), 1);
    StreamRequest request{};
    request.uMode = 1;
    request.pDestination = imageRoom().data();
    request.uRequest1[3] = 20000;
    request.uRequest2[1] = 1024;
    request.uRequest2[2] = 1280;

    // No description read yet: the parameter record names no saturation feature.
    ASSERT_EQ(front->startVideoStream(&colour, &request), 1);
    EXPECT_EQ(front->saturationValue(), 100u);
    EXPECT_EQ(front->stopVideoStream(&colour), 1);

    CameraDataRecord* record = nullptr;
    ASSERT_EQ(front->getCameraParams(&colour, &record), 1);
    // After the description is read, the start takes the camera's 150.
    ASSERT_EQ(front->startVideoStream(&colour, &request), 1);
    EXPECT_EQ(front->saturationValue(), 150u);
    EXPECT_EQ(front->stopVideoStream(&colour), 1);

    // The monochrome camera has no saturation feature: its stream starts with 100 again.
    ASSERT_NE(front->initCamera(&mono), 0u);
    ASSERT_EQ(front->getCameraParams(&mono, &record), 1);
    request.uRequest2[1] = 480;
    request.uRequest2[2] = 640;
    // The mono record lists no saturation feature, so the start goes back to 100 rather than
    // keeping 150.
    ASSERT_EQ(front->startVideoStream(&mono, &request), 1);
    EXPECT_EQ(front->saturationValue(), 100u);
    EXPECT_EQ(front->stopVideoStream(&mono), 1);
}

}  // namespace
