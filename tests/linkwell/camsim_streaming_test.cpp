// Live video and frame captures through Linkwell from simulated cameras: the read thread, the camera's
// streaming side and the pixel conversions together. Every picture is checked against the scene the
// simulated camera films.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "camsim/test_scene.h"
#include "counting_window.h"
#include "device_state.h"
#include "linkwell/linkwell.h"
#include "linkwell/streaming.h"
#include "platform/ipc/message_window.h"
#include "simulated_cameras.h"
#include "test_support.h"

namespace {

using linkwelltest::catalogueModel;
using linkwelltest::modelFrom;
using testsupport::eventually;
using Bytes = std::vector<std::uint8_t>;

// Not read: every camera here streams with the saturation of its preset at 100, "unchanged".
const std::uint8_t* saturationTable() {
    static const Bytes table(std::size_t{3} << 24, 0);
    return table.data();
}

// Names parameterised cases after their `name` field.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// A converted picture: `width` x `height` pixels, bottom row first, B G R or grey.
struct Picture {
    const std::uint8_t* bytes;
    std::size_t width;
    std::size_t height;
    bool colour;
};

// The mean difference per byte between a picture and picture `p` of the scene, over every `step`-th
// pixel of every `step`-th row.
double distanceFromScene(const Picture& picture, std::uint64_t p, std::size_t step = 3) {
    const std::size_t channels = picture.colour ? 3 : 1;
    double total = 0;
    std::size_t count = 0;
    for (std::size_t y = 0; y < picture.height; y += step) {
        const std::uint8_t* row = picture.bytes + (picture.height - 1 - y) * picture.width * channels;
        for (std::size_t x = 0; x < picture.width; x += step) {
            camsim::Rgb scene =
                camsim::sceneColour(p, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            const std::uint8_t* pixel = row + x * channels;
            if (picture.colour) {
                total += std::abs(pixel[0] - scene.b) + std::abs(pixel[1] - scene.g) +
                         std::abs(pixel[2] - scene.r);
            } else {
                total += std::abs(pixel[0] - camsim::greyOf(scene));
            }
            count += channels;
        }
    }
    return total / static_cast<double>(count);
}

class CamsimStreaming : public linkwelltest::SimulatedCameras {
protected:
    camsim::SimulatedCamera* camera = nullptr;
    std::string name;

    // Plugs, lists and initialises a camera of the model.
    void open(const camsim::Model& model, bool asFastAsPossible) {
        camera = &plug(model);
        camera->setStreamAsFastAsPossible(asFastAsPossible);
        name = model.name + "-0";
        listCameras();
        ASSERT_EQ(USBInitDevice(name.c_str()), LINKWELL_INIT_DONE);
    }
    bool stopped() const { return linkwell::deviceState(0).read.bStopped; }
};

// ---- Captures: frame k of the stream, converted, is picture k of the scene ------------------------------

struct CaptureCase {
    const char* name;
    std::string model;  // a catalogue file, or the JSON of a model
    std::size_t width;  // of the converted picture
    std::size_t height;
    bool colour;
    double tolerance;  // of the mean difference from the scene
    std::uint64_t framesPerPicture = 1;
};

class CaptureTest : public CamsimStreaming, public ::testing::WithParamInterface<CaptureCase> {};

TEST_P(CaptureTest, CapturesConsecutivePicturesOfTheScene) {
    const CaptureCase& c = GetParam();
    open(c.model.front() == '{' ? modelFrom(c.model) : catalogueModel(c.model), true);
    constexpr std::uint32_t kFrames = 3;
    std::vector<Bytes> frames(kFrames, Bytes(c.width * 2 * c.height * 3, 0));
    std::uint8_t* destinations[kFrames] = {frames[0].data(), frames[1].data(), frames[2].data()};
    CaptureParam param{};
    param.uFrames = kFrames;
    param.pSaturationTable = saturationTable();
    param.pDestinations = destinations;
    ASSERT_EQ(USBCaptureFrame(name.c_str(), &param), 1);
    EXPECT_TRUE(stopped());
    EXPECT_EQ(camera->stream(), std::nullopt) << "the capture stopped the stream";
    EXPECT_EQ(camera->transfersSent(), kFrames * c.framesPerPicture);
    for (std::uint64_t k = 0; k < kFrames; ++k) {
        Picture picture{frames[k].data(), c.width, c.height, c.colour};
        double here = distanceFromScene(picture, k);
        EXPECT_LE(here, c.tolerance) << "frame " << k;
        EXPECT_LT(here, distanceFromScene(picture, k + 1)) << "frame " << k << " shows picture " << k;
    }
    EXPECT_NE(frames[0], frames[1]);
}

// A camera of one format of 320 x 240 pixels. Each has a name of its own: the library takes a camera
// of a name it knows for the same camera and keeps the record it read before.
std::string smallModel(const std::string& name, int pixelCode, int transferBits, int outputBits) {
    return R"({"name": ")" + name +
           R"(", "modelCode": 3, "serial": 4, "firmwareVersion": 5, "formats": [)"
           R"({"name": "f", "width": 320, "height": 240, "transferBits": )" +
           std::to_string(transferBits) + R"(, "outputBits": )" + std::to_string(outputBits) +
           R"(, "pixelCode": )" + std::to_string(pixelCode) +
           R"(}], "featureInquiry": {"0x81C": {"max": 240}}})";
}

INSTANTIATE_TEST_SUITE_P(
    Formats, CaptureTest,
    ::testing::Values(
        // The demosaic and the shared chroma of UYVY lose a little at the edges of the patches and the
        // disc (under 1 on average); the next picture is about 8 away.
        CaptureCase{"ColourMosaic", "colour.json", 1280, 1024, true, 2.0},
        // A capture converts half the line's bytes as UYVY pixels: 160 of them.
        CaptureCase{"Uyvy", smallModel("Uyvy camera", 10, 8, 24), 160, 240, true, 2.0},
        CaptureCase{"QuasiColourPlanes", smallModel("Planes camera", 255, 8, 24), 320, 240, true, 0.0, 3},
        CaptureCase{"Grey", "mono.json", 640, 480, false, 0.0},
        CaptureCase{"TwoFields", smallModel("Fields camera", 2, 8, 8), 320, 240, false, 0.0},
        CaptureCase{"TwelveBitSamples", smallModel("Sample camera", 12, 16, 8), 320, 240, false, 0.0}),
    caseName<CaptureCase>);

// ---- Live video --------------------------------------------------------------------------------------

struct LiveCase {
    const char* name;
    const char* model;  // a catalogue file
    std::size_t width;
    std::size_t height;
    bool colour;
    double tolerance;
};

class LiveVideoTest : public CamsimStreaming, public ::testing::WithParamInterface<LiveCase> {};

// At the model's frame rate: the picture left in the buffer is one of the scene's.
TEST_P(LiveVideoTest, StreamsPicturesOfTheSceneUntilStopped) {
    const LiveCase& c = GetParam();
    open(catalogueModel(c.model), false);
    testsupport::CountingWindow window;
    Bytes destination(c.width * c.height * 3, 0);
    LiveVideoParam param{};
    param.hNotifyWnd = window.handle();
    param.pDestination = destination.data();
    param.pSaturationTable = saturationTable();
    ASSERT_EQ(USBLiveVideoStart(name.c_str(), &param), 1);
    ASSERT_TRUE(eventually([&] { return window.count(LINKWELL_WM_FRAME_READY) >= 3; }));
    EXPECT_EQ(USBLiveVideoStop(name.c_str()), 1);
    EXPECT_TRUE(stopped());
    EXPECT_EQ(camera->stream(), std::nullopt) << "the read thread stopped the stream";
    EXPECT_GE(camera->transfersSent(), 3u);

    // Transfers the read thread was too slow for are lost, so any picture may be the last one: the
    // scene shows the same picture again every 256 pictures.
    Picture picture{destination.data(), c.width, c.height, c.colour};
    double nearest = 1e9;
    for (std::uint64_t p = 0; p < 256; ++p) {
        nearest = std::min(nearest, distanceFromScene(picture, p, 8));
    }
    EXPECT_LE(nearest, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Cameras, LiveVideoTest,
                         // Sampled at every 8th pixel, the demosaic's losses at edges reach 2.1 for some
                         // pictures of the cycle; any other picture of the cycle is at least 5.5 away.
                         ::testing::Values(LiveCase{"ColourMosaic", "colour.json", 1280, 1024, true, 3.0},
                                           LiveCase{"Uyvy", "colour-lc500.json", 1024, 768, true, 2.0},
                                           LiveCase{"Grey", "mono.json", 640, 480, false, 0.0}),
                         caseName<LiveCase>);

// ---- The capture command and the information blocks ---------------------------------------------------

TEST_F(CamsimStreaming, ExtendedCaptureSendsTheCaptureCommandAndCopiesEachFramesBlock) {
    open(catalogueModel("colour.json"), true);
    camera->setInformationBlock(std::vector<std::uint32_t>{0xC0FFEE});
    Bytes first(1280 * 1024 * 3);
    Bytes second(1280 * 1024 * 3);
    DirectBufferRing ring{};
    ring.pDirectBuffer[0] = first.data();
    ring.pDirectBuffer[1] = second.data();
    std::vector<Bytes> blocks(2, Bytes(1280, 0));
    std::uint8_t* blockAddresses[2] = {blocks[0].data(), blocks[1].data()};
    CaptureCommand command{};
    command.bSendCommand = 1;
    command.uValue = 9;
    command.uCount = 4;  // the first two frames are dropped
    command.bCopyInformation = 1;
    command.pInformationBlocks = blockAddresses;
    CaptureParamEx param{};
    param.uTransfers = 2;
    param.pRing = &ring;
    param.pSaturationTable = saturationTable();
    param.pCaptureCommand = &command;
    ASSERT_EQ(USBCaptureFrameEx(name.c_str(), &param), 0);
    EXPECT_EQ(camera->captureCommands(), (std::vector<camsim::ReceivedCaptureCommand>{{9, 4}}));

    // Tag, count 4, then the frame number, the command's value and count, and the camera's own word.
    auto block = [](std::uint8_t frame) {
        return Bytes{0x77, 0x77, 4, 0, frame, 0, 0, 0, 9, 0, 0, 0, 4, 0, 0, 0, 0xEE, 0xFF, 0xC0, 0};
    };
    EXPECT_EQ(Bytes(blocks[0].begin(), blocks[0].begin() + 20), block(1));
    EXPECT_EQ(Bytes(blocks[1].begin(), blocks[1].begin() + 20), block(2));
    EXPECT_EQ(blocks[0][20], 0) << "nothing copied beyond the block";
    EXPECT_LE(distanceFromScene({second.data(), 1280, 1024, true}, 2), 2.0);
}

// ---- A camera that goes while it streams -------------------------------------------------------------

struct UnplugCase {
    const char* name;
    bool holdARead;   // the read thread waits in a held read when the camera goes
    bool midRequest;  // pulled out while a request is in flight rather than unplugged
};

class UnplugWhileStreamingTest : public CamsimStreaming, public ::testing::WithParamInterface<UnplugCase> {};

TEST_P(UnplugWhileStreamingTest, EndsTheReadThreadAndStopReturnsAtOnce) {
    open(catalogueModel("colour.json"), true);
    testsupport::CountingWindow window;
    Bytes destination(1280 * 1024 * 3);
    LiveVideoParam param{};
    param.hNotifyWnd = window.handle();
    param.pDestination = destination.data();
    param.pSaturationTable = saturationTable();
    ASSERT_EQ(USBLiveVideoStart(name.c_str(), &param), 1);
    ASSERT_TRUE(eventually([&] { return window.count(LINKWELL_WM_FRAME_READY) > 0; }));
    if (GetParam().holdARead) {
        camera->holdNextVideoRead();
        const std::uint64_t reads = camera->videoReads();
        ASSERT_TRUE(eventually([&] { return camera->videoReads() > reads; }));
    }
    if (GetParam().midRequest) {
        camera->unplugOnNextRequest();
    } else {
        ASSERT_TRUE(simulator->unplug(*camera));
    }
    EXPECT_TRUE(eventually([&] { return stopped(); })) << "the read thread ended by itself";
    EXPECT_FALSE(camera->isPlugged());
    EXPECT_EQ(USBLiveVideoStop(name.c_str()), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, UnplugWhileStreamingTest,
                         ::testing::Values(UnplugCase{"Unplugged", false, false},
                                           UnplugCase{"UnpluggedDuringAHeldRead", true, false},
                                           UnplugCase{"PulledOutMidRequest", false, true}),
                         caseName<UnplugCase>);

}  // namespace
