// The front against the USB library and simulated USB cameras served in the test process, and the
// simulated IEEE 1394 backend: the camera list, the bus dispatch, initialisation and the colour tables.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/firewire_library.h"
#include "core/front.h"
#include "core/usb_library.h"
#include "simulated_cameras.h"

namespace {

using linkwelltest::catalogueModel;

constexpr std::uint32_t kFirewireBase = FIREWELL_REGISTER_BASE;
constexpr char kFirewireCamera[] = "IIDC Colour CF-200 #1";

CameraDescriptor descriptorNamed(const std::string& name) {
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

class FrontWithCameras : public linkwelltest::SimulatedCameras {
protected:
    testsupport::ScopedEnv firewireCameras{"FIREWELL_CAMERAS", std::string(FIREWELL_MODEL_DIR) + "/colour-cf200.json"};
    std::unique_ptr<optiport::Front> front;
    CameraList cameras{};

    void SetUp() override {
        SimulatedCameras::SetUp();
        std::string missing;
        // The test program exports the USB library it links, so the binding finds it as the library would.
        auto usb = optiport::bindUsbLibrary([](const char* name) { return ::dlsym(RTLD_DEFAULT, name); }, &missing);
        ASSERT_TRUE(usb.has_value()) << missing;
        // No helper process runs in the test, so there is no notification window to wait for.
        usb->registerClient = [](LinkwellWindow) -> std::int32_t { return 1; };
        front = std::make_unique<optiport::Front>(*usb, optiport::linkedFirewireLibrary());
        ASSERT_TRUE(front->attach());
    }

    std::vector<std::string> listCameras() {
        testing::internal::CaptureStdout();
        front->getCameraList(&cameras);
        testing::internal::GetCapturedStdout();
        std::vector<std::string> names;
        for (std::uint32_t i = 0; i < cameras.uCount; ++i) {
            names.emplace_back(cameras.Cameras[i].szName);
        }
        return names;
    }
};

TEST_F(FrontWithCameras, TheListHoldsThe1394CamerasFirstThenTheUsbCameras) {
    plug(usbColourCamera(3));
    plug(usbColourCamera(5));
    EXPECT_EQ(listCameras(), (std::vector<std::string>{kFirewireCamera, "USB Colour LC130-0", "USB Colour LC130-1"}));
    EXPECT_EQ(cameras.Cameras[0].bValue, 0);  // the backend's own values travel along
    EXPECT_NE(cameras.Cameras[0].wValue, 0);
}

TEST_F(FrontWithCameras, A1394CameraIsServedOnlyAfterAListThatHoldsIt) {
    const CameraDescriptor camera = descriptorNamed(kFirewireCamera);
    EXPECT_EQ(front->controlCameraLink(&camera), 0);
    EXPECT_EQ(front->initCamera(&camera), 0u);
    EXPECT_EQ(front->registerBase(), 0u);

    listCameras();
    EXPECT_EQ(front->controlCameraLink(&camera), 1);
    EXPECT_EQ(front->initCamera(&camera), kFirewireBase);
    EXPECT_EQ(front->registerBase(), kFirewireBase);
}

TEST_F(FrontWithCameras, ADescriptorThatNamesNoCameraFailsEveryCallButSetFormat) {
    listCameras();
    const CameraDescriptor unknown = descriptorNamed("IIDC Colour CF-200 #2");
    std::uint32_t value = 77;
    std::uint8_t id[128] = {};
    EXPECT_EQ(front->initCamera(&unknown), 0u);
    EXPECT_EQ(front->getCameraFeature(&unknown, 0x800, &value), 0);
    EXPECT_EQ(value, 77u);
    EXPECT_EQ(front->setCameraFeature(&unknown, 0x800, 1), 0);
    EXPECT_EQ(front->getCameraId(&unknown, id), 0);
    EXPECT_EQ(front->cameraSwReset(&unknown), 0);
    EXPECT_EQ(front->setFormat(&unknown, 0), 1);
}

TEST_F(FrontWithCameras, InitialisingAUsbCameraKeepsThe1394RegisterBase) {
    plug(usbColourCamera(5));
    listCameras();
    const CameraDescriptor firewire = cameras.Cameras[0];
    const CameraDescriptor usb = cameras.Cameras[1];
    ASSERT_EQ(front->initCamera(&firewire), kFirewireBase);
    EXPECT_EQ(front->initCamera(&usb), static_cast<std::uint32_t>(LINKWELL_INIT_DONE));
    EXPECT_EQ(front->registerBase(), kFirewireBase);
}

TEST_F(FrontWithCameras, UsbInitialisationSendsGammaThenTheColourGainTables) {
    auto& camera = plug(usbColourCamera(3));
    listCameras();
    ASSERT_EQ(front->initCamera(&cameras.Cameras[1]), static_cast<std::uint32_t>(LINKWELL_INIT_DONE));
    std::vector<int> numbers;
    for (const auto& table : camera.tables()) {
        numbers.push_back(table.number);
    }
    EXPECT_EQ(numbers, (std::vector<int>{3, 1, 2, 4}));  // gamma, red, blue, green
}

struct RedGainCase {
    std::uint32_t firmwareVersion;
    bool tableSent;
};

TEST_F(FrontWithCameras, UsbRedGainGoesAsATableOnlyBelowFirmwareVersion4) {
    std::vector<std::uint8_t> identity(512);
    for (std::size_t i = 0; i < 511; ++i) {
        identity[i] = static_cast<std::uint8_t>(i >> 1);
    }
    identity[511] = 255;
    for (const RedGainCase& c : {RedGainCase{3, true}, RedGainCase{4, false}}) {
        SCOPED_TRACE(c.firmwareVersion);
        auto& camera = plug(usbColourCamera(c.firmwareVersion));
        listCameras();
        const CameraDescriptor usb = cameras.Cameras[cameras.uCount - 1];
        ASSERT_NE(front->initCamera(&usb), 0u);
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
    camera.clearRequests();
    EXPECT_EQ(front->setCameraFeature(&usb, 0x80F, 256), 0);
    EXPECT_TRUE(camera.requests().empty());
}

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
    EXPECT_EQ(front->getCameraParams(&camera, &record), 0);  // not initialised yet
    ASSERT_EQ(front->initCamera(&camera), kFirewireBase);
    ASSERT_EQ(front->getCameraParams(&camera, &record), 1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->uFormatCount, 3u);
    EXPECT_EQ(record->uCurrentFormat, 1u);
    EXPECT_STREQ(record->Formats[0].szName, "1600 x 1200 Format 7");
    EXPECT_EQ(record->Formats[0].uPartial, 1u);
    EXPECT_EQ(record->Formats[0].uMaxSize, (1600u << 16) | 1200u);
    EXPECT_EQ(record->Formats[1].uPartial, 0u);
    EXPECT_EQ(record->uFirmwareVersion, 3u);
    CameraDataRecord* again = nullptr;
    EXPECT_EQ(front->getCameraParams(&camera, &again), 1);
    EXPECT_EQ(again, record);
}

}  // namespace

namespace {

TEST_F(FrontWithCameras, ExtendedCaptureOfA1394CameraAnswersAnErrorNotSuccess) {
    listCameras();
    const CameraDescriptor camera = cameras.Cameras[0];
    ASSERT_EQ(front->initCamera(&camera), kFirewireBase);
    FrameRequestEx request{};
    request.uTransfers = 1;
    // 0 is this call's success; a camera it cannot serve must not look like a capture done.
    EXPECT_NE(front->lockFramesEx(&camera, &request), 0);
}

}  // namespace

namespace {

TEST_F(FrontWithCameras, AStreamStartTakesTheSaturationOnlyFromACameraThatHasTheFeature) {
    plug(usbColourCamera(5));
    listCameras();
    const CameraDescriptor usb = cameras.Cameras[1];
    ASSERT_NE(front->initCamera(&usb), 0u);
    ASSERT_EQ(front->setCameraFeature(&usb, 0x814, 150), 1);
    std::vector<std::uint8_t> image(1280 * 1024 * 3);
    StreamRequest request{};
    request.uMode = 1;
    request.pDestination = image.data();
    request.uRequest1[3] = 20000;
    request.uRequest2[1] = 1024;
    request.uRequest2[2] = 1280;

    // No description read yet: the parameter record names no saturation feature.
    ASSERT_EQ(front->startVideoStream(&usb, &request), 1);
    EXPECT_EQ(front->saturationValue(), 100u);
    EXPECT_EQ(front->stopVideoStream(&usb), 1);

    CameraDataRecord* record = nullptr;
    ASSERT_EQ(front->getCameraParams(&usb, &record), 1);
    ASSERT_EQ(front->startVideoStream(&usb, &request), 1);
    EXPECT_EQ(front->saturationValue(), 150u);
    EXPECT_EQ(front->stopVideoStream(&usb), 1);
}

}  // namespace
