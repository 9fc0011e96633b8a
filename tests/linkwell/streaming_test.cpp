// Live video and frame captures against a streaming camera served by the test itself: the requests the
// read thread makes, what it does with good and damaged transfers, how frames are announced, and how
// starts, stops and captures exclude each other.
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "counting_window.h"
#include "device_state.h"
#include "device_table.h"
#include "linkwell/linkwell.h"
#include "linkwell/streaming.h"
#include "platform/device_socket.h"
#include "platform/device_wire.h"
#include "platform/ipc/message_window.h"
#include "process_attach.h"
#include "stream_plan.h"
#include "test_support.h"

namespace {

using linkwell::DeviceState;
using linkwell::PresetField;
using testsupport::Answer;
using testsupport::eventually;
using testsupport::FakeDevice;
using testsupport::Frame;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using Bytes = std::vector<std::uint8_t>;

// The request codes StreamingCamera::answer tells apart: register writes, the stream start, video
// reads and the stream stop.
constexpr std::uint32_t kWrite = 0x222050;
constexpr std::uint32_t kStart = 0x222078;
constexpr std::uint32_t kRead = 0x222082;
constexpr std::uint32_t kStop = 0x22207C;
// The name every call passes. A shorter prefix of it names no device.
const char* kName = "Stream camera-0";

// What the camera does with the n-th video read (0-based): a good transfer by default.
enum class ReadOutcome { Good, WrongSize, BadMarkers, Fail, Silent };

// A camera that streams transfers in the layout of the read thread: the stream-start request tells it
// the line width, lines per frame, bytes per pixel and frames per transfer. Every byte of transfer n is
// `fill`, except the markers and, for quasi-colour streams, the component byte of each frame (n mod 3).
class StreamingCamera {
public:
    // Chosen per read index. video() calls it twice for the same read, once for the kind of answer
    // and once for the end marker, so it must give the same result both times.
    std::function<ReadOutcome(int)> outcome = [](int) { return ReadOutcome::Good; };
    // The index starts at 0, so the default of -1 never matches any read.
    std::atomic<int> blockOnRead{-1};  // this read waits for `release` before answering
    std::atomic<bool> release{false};
    std::atomic<std::uint8_t> fill{100};
    // Incremented before a read blocks. So `reads > k` means read k has begun, even while it is
    // still held.
    std::atomic<int> reads{0};
    std::atomic<int> starts{0};
    std::atomic<int> stops{0};
    std::uint8_t startMarker = 0x01;
    std::uint8_t endMarker = 0x02;

    // Start requests are stored under the lock and counted, stops are counted, and reads go to
    // video(). Writes get an empty answer, and any other code gets zeros filling its output
    // capacity.
    Answer answer(const Frame& frame) {
        Answer a;
        if (frame.code == kStart) {
            std::lock_guard guard(lock_);
            request_.assign(frame.input.begin(), frame.input.end());
            ++starts;
        } else if (frame.code == kStop) {
            ++stops;
        } else if (frame.code == kRead) {
            return video(frame.outputCapacity);
        } else if (frame.code != kWrite) {
            a.bytes.assign(frame.outputCapacity, 0);
        }
        return a;
    }

    // Assembles little-endian 32-bit word i of the last start request. Before any start, request_
    // holds 36 zero bytes, i.e. nine zero words.
    std::uint32_t word(int i) const {
        std::lock_guard guard(lock_);
        const std::uint8_t* at = request_.data() + 4 * i;
        return static_cast<std::uint32_t>(at[0] | at[1] << 8 | at[2] << 16 | at[3] << 24);
    }
    Bytes startRequest() const {
        std::lock_guard guard(lock_);
        return request_;
    }

private:
    // The 300 µs pause keeps one read from following another at once. WrongSize answers with half
    // the asked-for capacity, Fail with a failed result, and Silent with no answer at all.
    Answer video(std::uint32_t capacity) {
        const int n = reads++;
        if (n == blockOnRead) {
            while (!release) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        Answer a;
        switch (outcome(n)) {
            case ReadOutcome::Fail:
                a.result = 0;
                return a;
            case ReadOutcome::Silent:
                a.silent = true;
                return a;
            case ReadOutcome::WrongSize:
                a.bytes.assign(capacity / 2, fill);
                return a;
            default:
                break;
        }
        a.bytes.assign(capacity, fill);
        // Rebuilds the frame layout from the start request. Word 1 × word 3 is one line (640 × 1 =
        // 640), and word 2 lines make one frame (484 × 640 = 309760, the read's capacity). The
        // component byte sits in the second line of each whole frame.
        const std::uint32_t line = word(1) * word(3);
        const std::uint32_t stride = word(2) * line;
        for (std::uint32_t frameStart = 0; frameStart + stride <= capacity; frameStart += stride) {
            a.bytes[frameStart + line + linkwell::kComponentByte] = static_cast<std::uint8_t>(n % 3);
        }
        // The markers go in after the fill and the component bytes, so they overwrite them.
        // BadMarkers spoils only the end marker.
        a.bytes.front() = startMarker;
        a.bytes.back() = outcome(n) == ReadOutcome::BadMarkers ? 0x55 : endMarker;
        return a;
    }

    mutable std::mutex lock_;
    Bytes request_ = Bytes(36, 0);
};

class Streaming : public testing::Test {
protected:
    TempDir dir;
    ScopedEnv runtime{"LINKWELL_RUNTIME_DIR", dir.file("rt")};
    ScopedEnv devices{"LINKWELL_DEVICE_DIR", dir.path()};
    StreamingCamera camera;
    std::unique_ptr<FakeDevice> device;
    // 3 << 24 = 50,331,648 zero bytes, handed over as the saturation table of every start and
    // capture.
    Bytes saturationTable = Bytes(std::size_t{3} << 24, 0);

    // The process is attached before the fake device exists and before enumeration. The list that
    // enumeration prints is captured and thrown away.
    void SetUp() override {
        ASSERT_TRUE(linkwell::attachProcess({}, 1));
        device = std::make_unique<FakeDevice>(dir.file("cam-0001"),
                                              [this](const Frame& f) { return camera.answer(f); });
        testing::internal::CaptureStdout();
        ASSERT_EQ(linkwell::enumerateDevices(), 1);
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override {
        // Ends any stream a failed assertion left running before the device goes away. On a device
        // that is already stopped the call answers 1 at once.
        USBLiveVideoStop(kName);
        device.reset();
        linkwell::detachProcess();
    }

    // The device's tables as an initialisation leaves them: one format of this kind, the scan area the
    // whole picture, the current preset's shutter and saturation, no thread running.
    DeviceState& prepare(std::uint32_t width, std::uint32_t height, std::uint32_t transferBits,
                         std::uint32_t outputBits, std::uint32_t pixelCode, std::uint32_t shutter = 100,
                         std::uint32_t saturation = 100) {
        // The single enumerated device is index 0. Its record is rebuilt from scratch each time,
        // so a test can call prepare again inside a loop.
        DeviceState& state = linkwell::deviceState(0);
        state.record = CameraDataRecord{};
        state.record.uFormatCount = 1;
        state.record.uFirmwareVersion = 1;
        FormatEntry& format = state.record.Formats[0];
        format = FormatEntry{};
        format.uWidth = width;
        format.uHeight = height;
        format.uTransferBits = transferBits;
        format.uOutputBits = outputBits;
        format.uPixelCode = pixelCode;
        // Packs the width into the high 16 bits and the height into the low ones.
        format.uMaxSize = width << 16 | height;
        state.record.uFeatureInquiry[7] = 1u << 31 | 1u << 12 | (height & 0xFFF);
        std::strcpy(state.record.Descriptor.szName, kName);
        state.workingCopy.fill(0);
        // Shutter and saturation go into preset 0 of the working copy. A shutter above the maximum
        // is clamped when the stream starts.
        linkwell::writePresetField(state.working(), state.layout(), 0, PresetField::Shutter, shutter);
        linkwell::writePresetField(state.working(), state.layout(), 0, PresetField::Saturation, saturation);
        state.scanArea = {0, 0, width, height};
        // Marks the device free; a claim refuses a device that is not stopped.
        state.read.bStopped = true;
        return state;
    }

    LiveVideoParam liveParam(LinkwellWindow window, std::uint8_t* destination) {
        LiveVideoParam param{};
        param.hNotifyWnd = window;
        param.pDestination = destination;
        param.pSaturationTable = saturationTable.data();
        return param;
    }

    // Starts a 640 × 480 grey live stream with `param` and waits until it delivered a frame.
    void streamGrey(testsupport::CountingWindow& messages, LiveVideoParam& param) {
        // Eight-bit transfer and output with code 1 plans a bottom-up copy of one image, so a 640
        // × 480 destination is enough.
        prepare(640, 480, 8, 8, 1);
        ASSERT_EQ(USBLiveVideoStart(kName, &param), 1);
        ASSERT_TRUE(eventually([&] { return messages.count(LINKWELL_WM_FRAME_READY) > 0; }));
    }

    // True while no stream holds the device.
    bool stopped() const { return linkwell::deviceState(0).read.bStopped; }

    // The frames the fake device recorded, filtered by code, in the order they were sent.
    std::vector<Frame> requestsOf(std::uint32_t code) const {
        std::vector<Frame> matching;
        for (const Frame& frame : device->frames()) {
            if (frame.code == code) {
                matching.push_back(frame);
            }
        }
        return matching;
    }
};

TEST_F(Streaming, LiveStartProgramsTheCameraAndStreamsConvertedFrames) {
    // An eight-bit transfer with 24-bit output and code 1 plans a demosaic into 3 × 640 × 480
    // bytes, the size of the destination.
    prepare(640, 480, 8, 24, 1);
    testsupport::CountingWindow messages;
    Bytes destination(640 * 480 * 3, 0);
    LiveVideoParam param = liveParam(messages.handle(), destination.data());
    ASSERT_EQ(USBLiveVideoStart(kName, &param), 1);
    ASSERT_TRUE(eventually([&] { return messages.count(LINKWELL_WM_FRAME_READY) >= 3; }));
    EXPECT_EQ(USBLiveVideoStop(kName), 1);
    EXPECT_TRUE(stopped());
    // Read only after the stop: until then the thread goes on writing frames into the destination.
    EXPECT_EQ(destination.front(), 100) << "a flat mosaic demosaics to the same flat picture";
    EXPECT_EQ(destination.back(), 100);

    // Window, shutter, FIFO reset, then the nine-word stream request.
    std::vector<std::uint32_t> ids;
    // Sixteen-byte writes carry their id big-endian in bytes 10 and 11. The shorter FIFO request
    // carries it in byte 9, shifted here into the high half so it cannot be mistaken for a
    // register id.
    for (const Frame& frame : requestsOf(kWrite)) {
        ids.push_back(frame.input.size() == 16
                          ? static_cast<std::uint32_t>(frame.input[10] << 8 | frame.input[11])
                          : static_cast<std::uint32_t>(frame.input[9]) << 16);
    }
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{0x10A, 0x10B, 0x108, 0x109, 0x81C, 5u << 16}));
    // The FIFO request sent before the stream starts ends in 1. The extended capture ends with the
    // same request ending in 0.
    EXPECT_EQ(requestsOf(kWrite).back().input, (Bytes{0, 0, 0, 0, 3, 0, 0, 0, 0, 5, 1}));
    std::vector<std::uint32_t> words;
    for (int i = 0; i < 9; ++i) {
        words.push_back(camera.word(i));
    }
    // Word 1 is the line width and word 2 the lines per frame (480 + 4). Word 3 is the bytes per
    // pixel and word 5 the frames per transfer. The first read asks for one whole transfer, 640 ×
    // 484 = 309760 bytes.
    EXPECT_EQ(words, (std::vector<std::uint32_t>{3, 640, 484, 1, 0, 1, 1, 0, 0}));
    EXPECT_EQ(requestsOf(kRead).front().outputCapacity, 309760u);
    EXPECT_GE(camera.stops.load(), 1) << "the thread stops the stream when asked to end";
}

TEST_F(Streaming, DamagedTransfersAreDroppedAndWrongSizesAnnouncedInMessageModeOnly) {
    // 64 × 32 frames are batched 33 to a transfer. Read 1 answers with the wrong size and read 2
    // with a spoilt end marker.
    prepare(64, 32, 8, 8, 1);
    camera.outcome = [](int n) {
        return n == 1 ? ReadOutcome::WrongSize : n == 2 ? ReadOutcome::BadMarkers : ReadOutcome::Good;
    };
    testsupport::CountingWindow messages;
    Bytes destination(64 * 32, 0);
    LiveVideoParam param = liveParam(messages.handle(), destination.data());
    ASSERT_EQ(USBLiveVideoStart(kName, &param), 1);
    // 99 announcements take three good transfers of 33 frames, so reads beyond the two damaged
    // ones must have come through.
    ASSERT_TRUE(eventually([&] { return messages.count(LINKWELL_WM_FRAME_READY) >= 33 * 3; }));
    EXPECT_EQ(camera.word(5), 33u) << "small frames are batched";
    // The wrong size is reported once with code 5. The bad markers are dropped without a message,
    // since code 4 belongs to a destination without room.
    EXPECT_EQ(messages.count(LINKWELL_WM_FRAME_ERROR, 5), 1);
    EXPECT_EQ(messages.count(LINKWELL_WM_FRAME_ERROR, 4), 0);
    EXPECT_EQ(USBLiveVideoStop(kName), 1);
    EXPECT_EQ(camera.starts.load(), 1) << "damaged transfers never restart the stream";
}

TEST_F(Streaming, QuasiColourAnnouncesOnceEveryThreeTransfers) {
    // Code 255 carries one colour plane per transfer, numbered n mod 3 in the component byte.
    prepare(320, 240, 8, 24, 255);
    testsupport::CountingWindow messages;
    Bytes destination(320 * 240 * 3, 0);
    LiveVideoParam param = liveParam(messages.handle(), destination.data());
    // Read 30 is held, so exactly reads 0–29 complete. That is ten full sets of three planes,
    // hence exactly ten announcements.
    camera.blockOnRead = 30;
    ASSERT_EQ(USBLiveVideoStart(kName, &param), 1);
    ASSERT_TRUE(eventually([&] { return camera.reads > 30; }));
    EXPECT_TRUE(eventually([&] { return messages.count(LINKWELL_WM_FRAME_READY) == 10; }))
        << messages.count(LINKWELL_WM_FRAME_READY);
    EXPECT_EQ(destination[0], 100);
    // The held read is let go before the stop, so the stop's wait does not have to run out.
    camera.release = true;
    EXPECT_EQ(USBLiveVideoStop(kName), 1);
}

TEST_F(Streaming, UnloadingTheLibraryEndsARunningStreamFirst) {
    testsupport::CountingWindow messages;
    Bytes destination(640 * 480, 0);
    LiveVideoParam param = liveParam(messages.handle(), destination.data());
    ASSERT_NO_FATAL_FAILURE(streamGrey(messages, param));
    // Detaching must end the read thread before the events it signals are closed. Afterwards the
    // thread handle is no longer joinable.
    linkwell::detachProcess();
    EXPECT_TRUE(stopped()) << "the thread ended before the events it signals were closed";
    EXPECT_FALSE(linkwell::deviceState(0).read.hThread.joinable());
    EXPECT_GE(camera.stops.load(), 1) << "and it stopped the camera's stream";
}

TEST_F(Streaming, StartWhileRunningAnswersOneAndSendsNothing) {
    testsupport::CountingWindow messages;
    Bytes destination(640 * 480, 0);
    LiveVideoParam param = liveParam(messages.handle(), destination.data());
    ASSERT_NO_FATAL_FAILURE(streamGrey(messages, param));
    // A second start on a running device answers 1 without a single further write. A capture
    // answers 0, while the extended capture answers 3.
    const std::size_t writes = requestsOf(kWrite).size();
    EXPECT_EQ(USBLiveVideoStart(kName, &param), 1);
    CaptureParam capture{};
    EXPECT_EQ(USBCaptureFrame(kName, &capture), 0) << "a capture refuses while live video runs";
    CaptureParamEx captureEx{};
    EXPECT_EQ(USBCaptureFrameEx(kName, &captureEx), 3);
    EXPECT_EQ(requestsOf(kWrite).size(), writes);
    EXPECT_EQ(USBLiveVideoStop(kName), 1);
    EXPECT_EQ(USBLiveVideoStop(kName), 1) << "stopping a stopped device answers 1 at once";
    EXPECT_EQ(USBLiveVideoStop("Stream camera"), 0);
}

TEST_F(Streaming, ShutterAboveTheMaximumIsClampedAndWrittenBack) {
    // A shutter of 2000 goes out as 0x01E0 = 480 after the id 0x081C, and 480 is also written back
    // into preset 0.
    DeviceState& state = prepare(640, 480, 8, 8, 1, 2000);
    testsupport::CountingWindow messages;
    Bytes destination(640 * 480, 0);
    LiveVideoParam param = liveParam(messages.handle(), destination.data());
    ASSERT_EQ(USBLiveVideoStart(kName, &param), 1);
    const Frame shutter = requestsOf(kWrite)[4];
    EXPECT_EQ((Bytes(shutter.input.begin() + 8, shutter.input.end())),
              (Bytes{0, 8, 0x08, 0x1C, 0x01, 0xE0, 0, 0}));
    EXPECT_EQ(linkwell::readPresetField(state.working(), state.layout(), 0, PresetField::Shutter), 480u);
}

TEST_F(Streaming, EmptySaturationTableAnswersTwoAfterWindowAndShutter) {
    prepare(640, 480, 8, 8, 1);
    // Window handle 1 and no destination. The table is checked only after the four window writes
    // and the shutter, so those five go out before the start answers 2.
    LiveVideoParam param = liveParam(1, nullptr);
    param.pSaturationTable = nullptr;
    EXPECT_EQ(USBLiveVideoStart(kName, &param), 2);
    EXPECT_EQ(requestsOf(kWrite).size(), 5u) << "four window values and the shutter";
    EXPECT_TRUE(requestsOf(kStart).empty());
    EXPECT_TRUE(stopped()) << "the device stays free";
}

TEST_F(Streaming, DeviceNotInitialisedSinceLoadAnswersOneAndDoesNothing) {
    prepare(640, 480, 8, 8, 1);
    // Simulates a device not freed since load. The start answers 1 but sends nothing, and the flag
    // is set back so teardown finds a free device.
    linkwell::deviceState(0).read.bStopped = false;
    LiveVideoParam param = liveParam(1, nullptr);
    EXPECT_EQ(USBLiveVideoStart(kName, &param), 1);
    EXPECT_TRUE(device->frames().empty());
    linkwell::deviceState(0).read.bStopped = true;
}

TEST_F(Streaming, ReadFailuresRestartTheStreamFourTimesThenTheThreadEnds) {
    prepare(640, 480, 8, 8, 1);
    // Each read fails. The thread restarts the stream four times, then ends and frees the device.
    camera.outcome = [](int) { return ReadOutcome::Fail; };
    LiveVideoParam param = liveParam(1, nullptr);
    ASSERT_EQ(USBLiveVideoStart(kName, &param), 1);
    ASSERT_TRUE(eventually([&] { return stopped(); }));
    EXPECT_EQ(camera.starts.load(), 5) << "the first start and four restarts";
}

TEST_F(Streaming, FiftyTwoGoodTransfersRenewTheRestartBudget) {
    prepare(640, 480, 8, 8, 1);
    // Reads 0–51 are good and every later one fails. The sixth start shows the restart budget
    // counted afresh after the good run.
    camera.outcome = [](int n) { return n < 52 ? ReadOutcome::Good : ReadOutcome::Fail; };
    Bytes destination(640 * 480, 0);
    LiveVideoParam param = liveParam(1, destination.data());
    ASSERT_EQ(USBLiveVideoStart(kName, &param), 1);
    ASSERT_TRUE(eventually([&] { return stopped(); }));
    EXPECT_EQ(camera.starts.load(), 6) << "a full budget of five restarts after the 52nd good transfer";
}

TEST_F(Streaming, StopDuringABlockedReadTakesEffectWhenItReturns) {
    prepare(640, 480, 8, 8, 1);
    testsupport::CountingWindow messages;
    Bytes destination(640 * 480, 0);
    LiveVideoParam param = liveParam(messages.handle(), destination.data());
    // Read 3 is held, so three frames arrive and the fourth read hangs.
    camera.blockOnRead = 3;
    ASSERT_EQ(USBLiveVideoStart(kName, &param), 1);
    ASSERT_TRUE(eventually([&] { return camera.reads > 3; }));
    ASSERT_TRUE(eventually([&] { return messages.count(LINKWELL_WM_FRAME_READY) == 3; }));
    // The stop is issued while read 3 still hangs. The releaser lets it return 200 ms later, and
    // the stop must wait for that.
    std::thread releaser([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        camera.release = true;
    });
    EXPECT_EQ(USBLiveVideoStop(kName), 1);
    releaser.join();
    EXPECT_TRUE(stopped());
    // No read follows the stop, and the 50 ms pause gives a late announcement time to show up. The
    // data of the released read never becomes a fourth frame.
    EXPECT_EQ(camera.reads.load(), 4) << "no read after the stop";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(messages.count(LINKWELL_WM_FRAME_READY), 3)
        << "the data of the read that was waiting is not used";
}

// A camera that stays connected and never answers a video read (it waits for a trigger that does not
// come): the stop ends that read, so the device is free for the next start at once.
TEST_F(Streaming, AStopEndsAReadThatStillWaitsSoTheNextStartStreams) {
    prepare(640, 480, 8, 8, 1);
    testsupport::CountingWindow messages;
    Bytes destination(640 * 480, 0);
    LiveVideoParam param = liveParam(messages.handle(), destination.data());
    // Read 0 never answers. The stop must end it, or the device would stay held and the next start
    // would find it busy.
    camera.outcome = [](int n) { return n == 0 ? ReadOutcome::Silent : ReadOutcome::Good; };
    ASSERT_EQ(USBLiveVideoStart(kName, &param), 1);
    ASSERT_TRUE(eventually([&] { return camera.reads > 0; }));
    EXPECT_EQ(USBLiveVideoStop(kName), 1);
    EXPECT_TRUE(stopped()) << "the read that waited ended with the stop";
    EXPECT_TRUE(eventually([&] { return camera.stops > 0; })) << "and the camera was told to stop streaming";

    const int startsBefore = camera.starts;
    ASSERT_EQ(USBLiveVideoStart(kName, &param), 1);
    EXPECT_TRUE(eventually([&] { return camera.starts > startsBefore; })) << "the next start streams";
    EXPECT_TRUE(eventually([&] { return messages.count(LINKWELL_WM_FRAME_READY) > 0; }));
    EXPECT_EQ(USBLiveVideoStop(kName), 1);
}

// While no stop is asked, a read waits as long as the camera takes to answer, past the bound of the
// control requests: a camera waiting for its trigger delivers its frame when the trigger comes.
TEST_F(Streaming, AReadWaitsForItsTriggerAsLongAsItTakes) {
    prepare(640, 480, 8, 8, 1);
    testsupport::CountingWindow messages;
    Bytes destination(640 * 480, 0);
    LiveVideoParam param = liveParam(messages.handle(), destination.data());
    camera.blockOnRead = 0;
    ASSERT_EQ(USBLiveVideoStart(kName, &param), 1);
    ASSERT_TRUE(eventually([&] { return camera.reads > 0; }));
    // Holds read 0 one second past the control requests' reply timeout before letting it answer.
    // The frame still arrives and no restart happens.
    std::this_thread::sleep_for(std::chrono::milliseconds(platform::kDefaultReplyTimeoutMs + 1000));
    camera.release = true;  // the trigger
    EXPECT_TRUE(eventually([&] { return messages.count(LINKWELL_WM_FRAME_READY) > 0; }));
    EXPECT_EQ(camera.starts.load(), 1) << "the stream was never restarted";
    EXPECT_EQ(USBLiveVideoStop(kName), 1);
}

TEST_F(Streaming, SixteenBitColourCodesAnnounceWithoutWriting) {
    // Two-byte, 24-bit codes 200 and 210 plan no writable bytes. The destination, pre-filled with
    // 7, must come out unchanged while frames are still announced.
    for (std::uint32_t code : {200u, 210u}) {
        prepare(320, 240, 16, 24, code);
        // Firmware version 1 from prepare keeps the 0x01/0x02 markers even for two-byte pixels.
        camera.startMarker = 0x01;
        testsupport::CountingWindow messages;
        Bytes destination(320 * 240 * 3, 7);
        LiveVideoParam param = liveParam(messages.handle(), destination.data());
        ASSERT_EQ(USBLiveVideoStart(kName, &param), 1);
        ASSERT_TRUE(eventually([&] { return messages.count(LINKWELL_WM_FRAME_READY) >= 2; }));
        EXPECT_EQ(USBLiveVideoStop(kName), 1);
        EXPECT_EQ(destination, Bytes(320 * 240 * 3, 7)) << code;
    }
}

TEST_F(Streaming, DestinationWithoutRoomIsAFrameError) {
    // A demosaiced 640 × 480 frame needs 921600 bytes, far more than the 1000 given. Every frame
    // is reported with code 4 and none as ready.
    prepare(640, 480, 8, 24, 1);
    testsupport::CountingWindow messages;
    Bytes small(1000);
    LiveVideoParam param = liveParam(messages.handle(), small.data());
    ASSERT_EQ(USBLiveVideoStart(kName, &param), 1);
    ASSERT_TRUE(eventually([&] { return messages.count(LINKWELL_WM_FRAME_ERROR, 4) >= 2; }));
    EXPECT_EQ(messages.count(LINKWELL_WM_FRAME_READY), 0);
    EXPECT_EQ(USBLiveVideoStop(kName), 1);
}

// ---- Event and callback starts ------------------------------------------------------------------------

class EventStreaming : public Streaming {
protected:
    // Non-blocking, so eventCount answers 0 when nothing was signalled. Each read returns the sum
    // of all signals since the last one and resets it.
    int eventFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ~EventStreaming() override { ::close(eventFd); }
    std::uint64_t eventCount() {
        std::uint64_t value = 0;
        return ::read(eventFd, &value, sizeof(value)) == sizeof(value) ? value : 0;
    }
};

// With no frame event set, the extended start refuses with 2 before any request goes out. The
// plain start with no saturation table first sends five writes.
TEST_F(EventStreaming, EmptyEventAnswersTwoBeforeAnythingIsSent) {
    prepare(640, 480, 8, 8, 1);
    LiveVideoParamEx param{};
    param.pSaturationTable = saturationTable.data();
    EXPECT_EQ(USBLiveVideoStartEx(kName, &param), 2);
    EXPECT_TRUE(device->frames().empty());
    EXPECT_TRUE(stopped());
}

TEST_F(EventStreaming, DirectRingHoldsTheTransfersAndCodeTwelveDoesNotAdvanceIt) {
    // 16-bit transfer with eight-bit output and code 12, the shift plan: delivered but never
    // advancing the ring.
    prepare(320, 240, 16, 8, 12);
    camera.startMarker = 0x01;
    // A line is 320 × 2 = 640 bytes and a frame 244 lines, so each caller buffer holds one
    // transfer.
    const std::size_t transfer = 320u * 2u * 244u * linkwell::framesPerTransfer(320u * 240u * 2u);
    std::vector<Bytes> buffers(3, Bytes(transfer));
    DirectBufferRing ring{};
    ring.nBuffers = 3;
    for (int i = 0; i < 3; ++i) {
        ring.pDirectBuffer[i] = buffers[static_cast<std::size_t>(i)].data();
    }
    Bytes destination(320 * 240);
    std::uint8_t* framePointer = nullptr;
    LiveVideoParamEx param{};
    param.pDestination = destination.data();
    param.pSaturationTable = saturationTable.data();
    param.hFrameEvent = eventFd;
    param.pDirectBuffers = &ring;
    param.pFramePointerSlot = &framePointer;
    ASSERT_EQ(USBLiveVideoStartEx(kName, &param), 1);
    std::uint64_t frames = 0;
    ASSERT_TRUE(eventually([&] { return (frames += eventCount()) >= 3; }));
    EXPECT_EQ(USBLiveVideoStop(kName), 1);
    EXPECT_EQ(ring.pLastFrame, nullptr) << "code 12 never advances the ring";
    // The frame pointer lands one 640-byte line into the first buffer, past the line that holds
    // the start marker.
    EXPECT_EQ(framePointer, buffers[0].data() + 640) << "line 1 of the frame, in the first buffer";
    EXPECT_EQ(buffers[0].front(), 0x01) << "the transfer was read into the caller's buffer";
    // The little-endian pixel 100 | 100 << 8 = 25700, shifted right by 4, gives 1606. Its low byte
    // is 70.
    EXPECT_EQ(destination[0], static_cast<std::uint8_t>((100 | 100 << 8) >> 4 & 0xFF) & 0xFF);
}

TEST_F(EventStreaming, RingOfThirtyThreeStreamsThroughInternalBuffers) {
    prepare(640, 480, 8, 8, 1);
    DirectBufferRing ring{};
    // 33 buffers with no pointers given: the stream runs through internal buffers, and the
    // direct-buffer flag stays clear.
    ring.nBuffers = 33;
    Bytes destination(640 * 480);
    LiveVideoParamEx param{};
    param.pDestination = destination.data();
    param.pSaturationTable = saturationTable.data();
    param.hFrameEvent = eventFd;
    param.pDirectBuffers = &ring;
    ASSERT_EQ(USBLiveVideoStartEx(kName, &param), 1);
    std::uint64_t frames = 0;
    ASSERT_TRUE(eventually([&] { return (frames += eventCount()) >= 2; }));
    EXPECT_EQ(USBLiveVideoStop(kName), 1);
    EXPECT_FALSE(linkwell::deviceState(0).read.bDirectBuffer);
    EXPECT_EQ(destination[0], 100);
}

std::atomic<int> callbackFrames{0};
std::atomic<int> callbackNoRoom{0};
std::atomic<std::uintptr_t> callbackUser{0};
std::atomic<const void*> callbackContext{nullptr};

// A callback that holds the read thread while holdCallback is set.
std::atomic<bool> holdCallback{false};
std::atomic<bool> callbackHeld{false};

// Spins while holdCallback is set, reporting through callbackHeld that the read thread is inside
// it.
int32_t holdingCallback(const void*, uint32_t*, uint32_t*, uint32_t, uintptr_t) {
    while (holdCallback) {
        callbackHeld = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

// Counts only calls whose second and third arguments are zero. It sorts them into delivered frames
// and frames without room, and records the context and user value it was given.
int32_t countFrames(const void* context, uint32_t* code, uint32_t* zero, uint32_t third, uintptr_t user) {
    callbackContext = context;
    callbackUser = user;
    if (*zero == 0 && third == 0) {
        ++(*code == LINKWELL_FRAME_DELIVERED ? callbackFrames : callbackNoRoom);
    }
    return 0;
}

TEST_F(EventStreaming, CallbackGetsEveryFrameAndEveryFrameWithoutRoom) {
    prepare(640, 480, 8, 24, 1);
    Bytes destination(640 * 480 * 3);
    LiveVideoParamEx param{};
    param.pDestination = destination.data();
    param.pSaturationTable = saturationTable.data();
    // A null callback answers 2, but only after the window and shutter writes went out.
    EXPECT_EQ(USBVideoOnCallbackStart(kName, &param, nullptr, 7), 2);
    EXPECT_EQ(requestsOf(kWrite).size(), 5u) << "window and shutter went out before the callback was checked";
    ASSERT_EQ(USBVideoOnCallbackStart(kName, &param, countFrames, 77), 1);
    ASSERT_TRUE(eventually([&] { return callbackFrames >= 2; }));
    EXPECT_EQ(USBLiveVideoStop(kName), 1);
    EXPECT_EQ(callbackUser.load(), 77u);
    // The context handed to the callback is the very name pointer passed to the start.
    EXPECT_EQ(callbackContext.load(), kName);

    // A ten-byte destination has no room for a frame. The callback is now called with the no-room
    // code instead.
    Bytes small(10);
    param.pDestination = small.data();
    ASSERT_EQ(USBVideoOnCallbackStart(kName, &param, countFrames, 77), 1);
    ASSERT_TRUE(eventually([&] { return callbackNoRoom >= 2; }));
    EXPECT_EQ(USBLiveVideoStop(kName), 1);
}

// A thread that does not end within the stop's wait (here: held in the caller's own callback) is let go:
// the stop answers, and the device is not handed to another stream before that thread ends.
TEST_F(EventStreaming, AThreadTheStopLetGoKeepsTheDeviceUntilItEnds) {
    prepare(640, 480, 8, 24, 1);
    Bytes destination(640 * 480 * 3);
    LiveVideoParamEx param{};
    param.pDestination = destination.data();
    param.pSaturationTable = saturationTable.data();
    holdCallback = true;
    // The callback holds the read thread, so the stop's wait runs out and it answers without the
    // thread having ended.
    ASSERT_EQ(USBVideoOnCallbackStart(kName, &param, holdingCallback, 0), 1);
    ASSERT_TRUE(eventually([&] { return callbackHeld.load(); }));
    EXPECT_EQ(USBLiveVideoStop(kName), 1) << "the stop gives up waiting and lets the thread go";

    linkwell::ReadParameters& read = linkwell::deviceState(0).read;
    // Makes the device ready again only if no thread still lives. The held thread still lives, so
    // the next start answers 1 but sends nothing.
    read.readyUnlessAThreadLives();  // what a new initialisation does
    const std::size_t writesBefore = requestsOf(kWrite).size();
    EXPECT_EQ(USBVideoOnCallbackStart(kName, &param, holdingCallback, 0), 1);
    EXPECT_EQ(requestsOf(kWrite).size(), writesBefore) << "no second thread while the first still runs";

    // Once the callback returns, the let-go thread ends and frees the device. Ready then succeeds,
    // and the start streams again.
    holdCallback = false;
    ASSERT_TRUE(eventually([&] { return stopped(); })) << "the let-go thread ends once its callback returns";
    read.readyUnlessAThreadLives();
    EXPECT_EQ(USBVideoOnCallbackStart(kName, &param, holdingCallback, 0), 1);
    EXPECT_GT(requestsOf(kWrite).size(), writesBefore) << "now the device streams again";
    EXPECT_EQ(USBLiveVideoStop(kName), 1);
}

// ---- Captures -----------------------------------------------------------------------------------------

TEST_F(Streaming, CaptureFillsEachDestinationOnceAndGivesTheDeviceBack) {
    prepare(640, 480, 8, 8, 1);
    std::vector<Bytes> frames(3, Bytes(640 * 480, 0));
    std::uint8_t* destinations[3] = {frames[0].data(), frames[1].data(), frames[2].data()};
    std::uint32_t saturation = 100;
    CaptureParam param{};
    param.uFrames = 3;
    param.pSaturationValue = &saturation;
    param.pSaturationTable = saturationTable.data();
    param.pDestinations = destinations;
    // Read 1 has a spoilt end marker, so three destinations take four reads. The damaged transfer
    // fills none of them.
    camera.outcome = [](int n) { return n == 1 ? ReadOutcome::BadMarkers : ReadOutcome::Good; };
    EXPECT_EQ(USBCaptureFrame(kName, &param), 1);
    EXPECT_EQ(camera.reads.load(), 4) << "three good transfers, one damaged";
    for (const Bytes& frame : frames) {
        EXPECT_EQ(frame[0], 100);
    }
    EXPECT_EQ(camera.stops.load(), 1);
    EXPECT_TRUE(stopped());
}

TEST_F(Streaming, QuasiColourCaptureCountsOnlyTheThirdPlane) {
    prepare(320, 240, 8, 24, 255);
    std::vector<Bytes> frames(2, Bytes(320 * 240 * 3, 0));
    std::uint8_t* destinations[2] = {frames[0].data(), frames[1].data()};
    CaptureParam param{};
    param.uFrames = 2;
    param.pSaturationTable = saturationTable.data();
    param.pDestinations = destinations;
    EXPECT_EQ(USBCaptureFrame(kName, &param), 1);
    // Two pictures of three planes each take six reads. Byte 2 of the second picture shows the
    // last plane reached it.
    EXPECT_EQ(camera.reads.load(), 6);
    EXPECT_EQ(frames[1][2], 100) << "all three planes reached the second picture";
}

TEST_F(Streaming, CaptureThatCannotReadStopsTheStreamAndFails) {
    prepare(640, 480, 8, 8, 1);
    camera.outcome = [](int) { return ReadOutcome::Fail; };
    Bytes frame(640 * 480);
    std::uint8_t* destinations[1] = {frame.data()};
    CaptureParam param{};
    param.uFrames = 1;
    param.pSaturationTable = saturationTable.data();
    param.pDestinations = destinations;
    EXPECT_EQ(USBCaptureFrame(kName, &param), 0) << "no frame arrived";
    // A capture that gets no frame still sends one stream stop. A second capture without a
    // saturation table answers 0 and leaves the device free.
    EXPECT_EQ(requestsOf(platform::kIoctlStopStream).size(), 1u) << "the stream was stopped";
    EXPECT_TRUE(stopped());
    param.pSaturationTable = nullptr;
    EXPECT_EQ(USBCaptureFrame(kName, &param), 0);
    EXPECT_TRUE(stopped()) << "a refused capture gives the device back";
}

TEST_F(Streaming, ExtendedCaptureCommandDropsTheFirstFrames) {
    prepare(640, 480, 8, 8, 1);
    std::vector<Bytes> frames(2, Bytes(640 * 480, 0));
    DirectBufferRing ring{};
    ring.pDirectBuffer[0] = frames[0].data();
    ring.pDirectBuffer[1] = frames[1].data();
    CaptureCommand command{};
    command.bSendCommand = 1;
    // The capture command goes out as the fifth write: id 0x01A0, then value 9 and count 5,
    // big-endian.
    command.uValue = 9;
    command.uCount = 5;
    CaptureParamEx param{};
    param.uTransfers = 2;
    param.pRing = &ring;
    param.pSaturationTable = saturationTable.data();
    param.pCaptureCommand = &command;
    EXPECT_EQ(USBCaptureFrameEx(kName, &param), 0);
    // Two transfers are wanted and four reads made; the first two frames are dropped. The
    // parameters are then filled with the stream's line width, lines per frame (480 + 4), transfer
    // bits and pixel code.
    EXPECT_EQ(camera.reads.load(), 4) << "two frames dropped, two counted";
    EXPECT_EQ((std::vector<std::uint32_t>{param.uLineWidth, param.uLinesPerFrame, param.uTransferBits,
                                          param.uPixelCode}),
              (std::vector<std::uint32_t>{640, 484, 8, 1}));
    auto writes = requestsOf(kWrite);
    EXPECT_EQ((Bytes(writes[4].input.begin() + 8, writes[4].input.end())),
              (Bytes{0, 8, 0x01, 0xA0, 0, 9, 0, 5}));
    EXPECT_EQ(writes.back().input, (Bytes{0, 0, 0, 0, 3, 0, 0, 0, 0, 5, 0}))
        << "the FIFO is reset to 0 at the end";
    command.uCount = 1;
    // A count of 1 is refused with 8.
    EXPECT_EQ(USBCaptureFrameEx(kName, &param), 8) << "a count below 2 would never count a frame";
}

TEST_F(Streaming, ExtendedCaptureWithExternalBuffersLeavesTheRawTransfers) {
    prepare(640, 480, 8, 8, 1);
    // Each buffer holds one raw transfer of 640 × 484 bytes. Three transfers go round two buffers
    // (0, 1, 0), so the last frame is the first buffer.
    std::vector<Bytes> buffers(2, Bytes(309760, 0));
    DirectBufferRing ring{};
    ring.nBuffers = 2;
    ring.pDirectBuffer[0] = buffers[0].data();
    ring.pDirectBuffer[1] = buffers[1].data();
    CaptureParamEx param{};
    param.uTransfers = 3;
    param.bRawTransfers = 1;
    param.pRing = &ring;
    param.pSaturationTable = saturationTable.data();
    EXPECT_EQ(USBCaptureFrameEx(kName, &param), 0);
    EXPECT_EQ(buffers[0].front(), 0x01);
    EXPECT_EQ(buffers[1].back(), 0x02);
    EXPECT_EQ(ring.pLastFrame, buffers[0].data()) << "the third transfer went to the first buffer again";
    // A null second buffer is refused with 7 before any read, and the device is freed. With reads
    // failing instead, the capture answers 9.
    ring.pDirectBuffer[1] = nullptr;
    const int readsBefore = camera.reads.load();
    EXPECT_EQ(USBCaptureFrameEx(kName, &param), 7)
        << "every buffer of the ring needs room, not just the first";
    EXPECT_EQ(camera.reads.load(), readsBefore) << "refused before the stream starts";
    EXPECT_TRUE(stopped()) << "the device is given back";
    ring.pDirectBuffer[1] = buffers[1].data();
    camera.outcome = [](int) { return ReadOutcome::Fail; };
    EXPECT_EQ(USBCaptureFrameEx(kName, &param), 9);
    EXPECT_TRUE(stopped());
}

TEST_F(Streaming, UnpluggedCameraEndsTheStream) {
    prepare(640, 480, 8, 8, 1);
    testsupport::CountingWindow messages;
    Bytes destination(640 * 480);
    LiveVideoParam param = liveParam(messages.handle(), destination.data());
    ASSERT_EQ(USBLiveVideoStart(kName, &param), 1);
    ASSERT_TRUE(eventually([&] { return messages.count(LINKWELL_WM_FRAME_READY) > 0; }));
    // Removing the fake device ends the stream on its own. A later stop still answers 1.
    device.reset();
    EXPECT_TRUE(eventually([&] { return stopped(); }));
    EXPECT_EQ(USBLiveVideoStop(kName), 1);
}

}  // namespace
