// A simulated camera streaming over its device socket: video reads, the faults of a stream, and what
// ends a read that waits.
#include <atomic>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "camsim/simulator.h"
#include "camsim/video_transfer.h"
#include "camsim_requests.h"
#include "device_handle.h"
#include "platform/device_wire.h"

namespace camsim {
namespace {

using test::Bytes;
using test::commandInput;
using test::Handle;
using test::PrintTo;
using test::streamRequestInput;
using testsupport::eventually;

constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kLines = 20;  // 16 image rows
constexpr std::uint32_t kFrames = 2;
// 64 bytes times 20 lines times 2 frames gives 2560 bytes a transfer.
constexpr std::uint32_t kTransfer = kWidth * kLines * kFrames;
// Same field order as the StreamRequest the tests compare with: width, lines, 1, frames, 3.
const Bytes kRequest = streamRequestInput(kWidth, kLines, 1, kFrames, 3);

// A colour camera of one 64 x 16 mosaic format, whose frames carry an information block (frame number,
// capture command), streaming as fast as it is read unless told otherwise.
Model streamModel(std::uint32_t frameRate = 25) {
    Model model;
    model.name = "stream camera";
    model.modelCode = 0x0021;
    model.serial = 5;
    model.firmwareVersion = 3;
    VideoFormat format;
    format.name = "64 x 16";
    format.width = kWidth;
    // 20 requested lines less 4 gives the format's 16 rows, so kRequest fits this format.
    format.height = kLines - 4;
    format.outputBits = 24;
    format.pixelCode = 1;
    model.formats = {format};
    model.frameRate = frameRate;
    // An empty block rather than none; the capture test sets one word into it and later clears it
    // with nullopt.
    model.informationBlock = std::vector<std::uint32_t>{};
    return model;
}

// The frame number in the information block of a transfer's first frame.
std::uint32_t firstFrameNumber(const Bytes& transfer) {
    // Skips the first kWidth bytes and 4 more, so the 32-bit value read starts at offset 68.
    return platform::getU32(transfer.data() + kWidth + 4);
}

// A full 2560-byte transfer starting with 0x01 and ending with 0x02; spoilNextTransferMarkers is
// the fault that makes this false.
bool wellMarked(const Bytes& transfer) {
    return transfer.size() == kTransfer && transfer.front() == 0x01 && transfer.back() == 0x02;
}

class SimulatorStreamingTest : public ::testing::Test {
protected:
    // Without this the camera paces transfers at 25 frames a second.
    void SetUp() override { camera.setStreamAsFastAsPossible(true); }

    test::TempDir dir;
    // Built in declaration order: the simulator needs dir, camera is plugged into it, and handle
    // connects to camera's socket.
    Simulator simulator{dir.path() + "/devices"};
    SimulatedCamera& camera = simulator.plug(streamModel());
    Handle handle{camera.socketPath()};
};

TEST_F(SimulatorStreamingTest, AReadWithoutAStreamFails) {
    EXPECT_FALSE(handle.readVideo(kTransfer));
    ASSERT_TRUE(handle.startStream(kRequest));
    ASSERT_TRUE(handle.stopStream());
    EXPECT_FALSE(handle.readVideo(kTransfer));
    EXPECT_EQ(camera.stream(), std::nullopt);
    // A command write still succeeds after the failed reads.
    EXPECT_TRUE(handle.write(commandInput({0, 100}))) << "the failures kept the connection in step";
}

TEST_F(SimulatorStreamingTest, TransfersFollowOneAnotherAndAreCountedNotLogged) {
    // A command before the start; the request log below holds it and the start but no video reads.
    ASSERT_TRUE(handle.write(commandInput({0, 5, 1})));
    ASSERT_TRUE(handle.startStream(kRequest));
    EXPECT_EQ(camera.stream(), (StreamRequest{kWidth, kLines, 1, kFrames, 3}));
    std::vector<std::uint32_t> numbers;
    for (int read = 0; read < 3; ++read) {
        std::optional<Bytes> transfer = handle.readVideo(kTransfer);
        ASSERT_TRUE(transfer);
        EXPECT_TRUE(wellMarked(*transfer));
        numbers.push_back(firstFrameNumber(*transfer));
    }
    // Two frames a transfer, so the first frame numbers of three reads are 0, 2 and 4.
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{0, 2, 4})) << "two frames a transfer, none lost";
    EXPECT_EQ(camera.videoReads(), 3u);
    EXPECT_EQ(camera.transfersSent(), 3u);
    std::vector<std::uint32_t> logged;
    for (const RecordedRequest& request : camera.requests()) {
        logged.push_back(request.code);
    }
    EXPECT_EQ(logged,
              (std::vector<std::uint32_t>{platform::kIoctlWriteCommand, platform::kIoctlStartStream}));
    EXPECT_EQ(camera.fifoResets(), 1);

    camera.clearRequests();
    // clearRequests also resets the read and transfer counters.
    EXPECT_EQ(camera.videoReads(), 0u);
    EXPECT_EQ(camera.transfersSent(), 0u);
}

struct CapacityCase {
    const char* name;
    std::uint32_t capacity;
    std::uint32_t delivered;
};

class TransferCapacityTest : public SimulatorStreamingTest,
                             public ::testing::WithParamInterface<CapacityCase> {};

TEST_P(TransferCapacityTest, AReadGetsTheTransferOrAsMuchOfItAsFits) {
    ASSERT_TRUE(handle.startStream(kRequest));
    std::optional<Bytes> transfer = handle.readVideo(GetParam().capacity);
    ASSERT_TRUE(transfer);
    EXPECT_EQ(transfer->size(), GetParam().delivered);
    EXPECT_EQ(transfer->front(), 0x01);
}

// More room still gives 2560 bytes; one byte less gives 2559, cut at the end, since the first byte
// is still 0x01.
INSTANTIATE_TEST_SUITE_P(Capacities, TransferCapacityTest,
                         ::testing::Values(CapacityCase{"Exact", kTransfer, kTransfer},
                                           CapacityCase{"MoreRoom", kTransfer + 100, kTransfer},
                                           CapacityCase{"LessRoom", kTransfer - 1, kTransfer - 1}),
                         test::caseName<CapacityCase>);

// What a video read gives: a good transfer, one of that many bytes, one with spoilt markers, a failure,
// or the end of the connection.
struct ReadOutcome {
    enum Kind { Good, Short, Spoilt, Failed, Closed } kind;
    std::uint32_t bytes = 0;
    // bytes is nonzero only for Short, so the defaulted comparison matches the expected lists
    // built from a kind alone.
    bool operator==(const ReadOutcome&) const = default;
};
// Lets gtest print mismatches as kind number and bytes, for example "1/100" for Short with 100
// bytes.
std::ostream& operator<<(std::ostream& out, const ReadOutcome& outcome) {
    return out << static_cast<int>(outcome.kind) << "/" << outcome.bytes;
}

struct FaultCase {
    const char* name;
    std::function<void(SimulatedCamera&)> inject;
    std::vector<ReadOutcome> expected;  // of the reads after the injection
};

class StreamFaultTest : public SimulatorStreamingTest, public ::testing::WithParamInterface<FaultCase> {};

// The fault is injected after the start, so it applies to the reads counted in expected.
TEST_P(StreamFaultTest, AppliesToTheNextReadsAndTheStreamGoesOn) {
    ASSERT_TRUE(handle.startStream(kRequest));
    GetParam().inject(camera);
    std::vector<ReadOutcome> outcomes;
    std::vector<std::uint32_t> numbers;
    for (std::size_t read = 0; read < GetParam().expected.size(); ++read) {
        std::optional<Bytes> transfer = handle.readVideo(kTransfer);
        if (!transfer) {
            // A failed read is told apart from a closed connection by whether a command can still
            // be written.
            bool open = handle.write(commandInput({0, 100}));
            outcomes.push_back({open ? ReadOutcome::Failed : ReadOutcome::Closed});
        } else if (transfer->size() != kTransfer) {
            outcomes.push_back({ReadOutcome::Short, static_cast<std::uint32_t>(transfer->size())});
        } else {
            outcomes.push_back({wellMarked(*transfer) ? ReadOutcome::Good : ReadOutcome::Spoilt});
            numbers.push_back(firstFrameNumber(*transfer));
        }
    }
    EXPECT_EQ(outcomes, GetParam().expected);
    // Only full transfers give numbers; each must show later frames than the one before.
    for (std::size_t i = 1; i < numbers.size(); ++i) {
        EXPECT_GT(numbers[i], numbers[i - 1]) << "every transfer delivered shows new frames";
    }
}

// In FailedRequestIsAVideoReadToo the first read succeeds and the second fails, so the request
// count covers video reads.
INSTANTIATE_TEST_SUITE_P(
    Faults, StreamFaultTest,
    ::testing::Values(FaultCase{"WrongSize",
                                [](SimulatedCamera& c) { c.shortenNextTransfer(100); },
                                {{ReadOutcome::Short, 100}, {ReadOutcome::Good}}},
                      FaultCase{"TwoBytes",
                                [](SimulatedCamera& c) { c.shortenNextTransfer(2); },
                                {{ReadOutcome::Short, 2}, {ReadOutcome::Good}}},
                      FaultCase{"BadMarkers",
                                [](SimulatedCamera& c) { c.spoilNextTransferMarkers(); },
                                {{ReadOutcome::Spoilt}, {ReadOutcome::Good}}},
                      FaultCase{"FailedReads",
                                [](SimulatedCamera& c) { c.failNextVideoReads(2); },
                                {{ReadOutcome::Failed}, {ReadOutcome::Failed}, {ReadOutcome::Good}}},
                      FaultCase{"FailedRequestIsAVideoReadToo",
                                [](SimulatedCamera& c) { c.failRequestsAfter(1, 1); },
                                {{ReadOutcome::Good}, {ReadOutcome::Failed}, {ReadOutcome::Good}}},
                      FaultCase{"DroppedConnection",
                                [](SimulatedCamera& c) { c.dropConnectionOnNextRequest(); },
                                {{ReadOutcome::Closed}}},
                      FaultCase{"UnplugOnTheNextRead",
                                [](SimulatedCamera& c) { c.unplugOnNextRequest(); },
                                {{ReadOutcome::Closed}}}),
    test::caseName<FaultCase>);

TEST_F(SimulatorStreamingTest, StreamFaultsWaitForAStream) {
    camera.spoilNextTransferMarkers();
    camera.failNextVideoReads(1);
    // With no stream the read fails without using up either fault; after the start the failure
    // takes the first read and the spoilt markers the second.
    EXPECT_FALSE(handle.readVideo(kTransfer));
    ASSERT_TRUE(handle.startStream(kRequest));
    EXPECT_FALSE(handle.readVideo(kTransfer));
    std::optional<Bytes> spoilt = handle.readVideo(kTransfer);
    ASSERT_TRUE(spoilt);
    EXPECT_FALSE(wellMarked(*spoilt));
}

// A video read on a thread of its own, which waits as long as the camera takes.
class PendingRead {
public:
    // thread_ is declared last, so finished_ and result_ exist before the thread starts writing
    // them.
    explicit PendingRead(Handle& handle)
        : thread_([this, &handle] {
              // A timeout of -1; the read ends only when the camera answers or the read fails.
              result_ = handle.readVideo(kTransfer, -1);
              finished_ = true;
          }) {}
    // Joining blocks until the read ends, so each test must release, stop or unplug before this
    // runs.
    ~PendingRead() { thread_.join(); }
    PendingRead(const PendingRead&) = delete;
    PendingRead& operator=(const PendingRead&) = delete;

    bool finished() const { return finished_.load(); }
    // Waits (a bounded while) for the read to end; its result once it has.
    std::optional<std::optional<Bytes>> outcome() {
        // An empty outer optional means the read had not ended after 5 s; the inner one is the
        // read's own result, written before finished_ is set.
        if (!eventually([this] { return finished(); }, 5000)) {
            return std::nullopt;
        }
        return result_;
    }

private:
    std::atomic<bool> finished_{false};
    std::optional<Bytes> result_;
    std::thread thread_;
};

TEST_F(SimulatorStreamingTest, AHeldReadWaitsForItsReleaseWhileOtherConnectionsAreServed) {
    ASSERT_TRUE(handle.startStream(kRequest));
    camera.holdNextVideoRead();
    PendingRead read(handle);
    // Waits until the camera has taken the read, so the hold is in force before the other
    // connection speaks.
    ASSERT_TRUE(eventually([&] { return camera.videoReads() == 1; }));
    Handle other(camera.socketPath());
    EXPECT_TRUE(other.exchange(commandInput({0, 100}))) << "another connection is answered meanwhile";
    EXPECT_EQ(camera.stream(), (StreamRequest{kWidth, kLines, 1, kFrames, 3}));
    EXPECT_FALSE(read.finished());
    camera.releaseVideoRead();
    auto outcome = read.outcome();
    ASSERT_TRUE(outcome) << "released";
    ASSERT_TRUE(*outcome);
    EXPECT_TRUE(wellMarked(**outcome));
}

TEST_F(SimulatorStreamingTest, AHoldForATimeEndsByItself) {
    ASSERT_TRUE(handle.startStream(kRequest));
    camera.holdNextVideoReadFor(std::chrono::milliseconds(1));
    std::optional<Bytes> transfer = handle.readVideo(kTransfer);
    ASSERT_TRUE(transfer);
    EXPECT_TRUE(wellMarked(*transfer));
}

TEST_F(SimulatorStreamingTest, AReleaseBeforeTheReadCancelsTheHold) {
    ASSERT_TRUE(handle.startStream(kRequest));
    camera.holdNextVideoRead();
    camera.releaseVideoRead();
    // The read is bounded by 5000 ms so a hold that was not cancelled fails the test rather than
    // hanging it.
    EXPECT_TRUE(handle.readVideo(kTransfer, 5000));
}

// What ends a read that waits: a stop or a new start on another connection, or the camera's going.
struct InterruptionCase {
    const char* name;
    bool paced;  // the read waits for a transfer due in 30 s rather than for a release
    std::function<void(Simulator&, SimulatedCamera&, Handle& other)> interrupt;
    bool connectionStays;
};

class InterruptedReadTest : public SimulatorStreamingTest,
                            public ::testing::WithParamInterface<InterruptionCase> {};

TEST_P(InterruptedReadTest, FailsAtOnce) {
    const InterruptionCase& c = GetParam();
    // A second camera at 1 frame a second: unpaced cases stream fast but hold the read 60 s, paced
    // ones leave pacing on.
    SimulatedCamera& slow = simulator.plug(streamModel(1));
    Handle reader(slow.socketPath());
    Handle other(slow.socketPath());
    if (!c.paced) {
        slow.setStreamAsFastAsPossible(true);
        slow.holdNextVideoReadFor(std::chrono::seconds(60));
    }
    // 30 frames at 1 frame a second makes a paced read wait about 30 s.
    ASSERT_TRUE(reader.startStream(streamRequestInput(kWidth, kLines, 1, 30, 3)));
    PendingRead read(reader);
    ASSERT_TRUE(eventually([&] { return slow.videoReads() == 1; }));
    std::atomic<bool> interrupted{false};
    // On its own thread because an unplug returns only once the camera's threads, the waiting
    // read's among them, have ended.
    std::thread interrupter([&] {
        c.interrupt(simulator, slow, other);
        interrupted = true;
    });
    auto outcome = read.outcome();
    // An unplug ends when the camera's threads have: the one of the waiting read too.
    bool ended = eventually([&] { return interrupted.load(); }, 5000);
    if (!outcome || !ended) {
        // Frees the waiting read and the interrupter, so that both joins below return.
        slow.releaseVideoRead();  // frees a held read the interruption did not end
        simulator.unplug(slow);
    }
    interrupter.join();
    EXPECT_TRUE(ended);
    ASSERT_TRUE(outcome) << "the read still waits";
    EXPECT_FALSE(*outcome);
    // After a stop or a new start the reader's connection still takes commands; after an unplug it
    // does not.
    EXPECT_EQ(reader.write(commandInput({0, 100})), c.connectionStays);
}

INSTANTIATE_TEST_SUITE_P(
    Interruptions, InterruptedReadTest,
    ::testing::Values(
        InterruptionCase{"HeldReadStoppedElsewhere", false,
                         [](Simulator&, SimulatedCamera&, Handle& other) { EXPECT_TRUE(other.stopStream()); },
                         true},
        InterruptionCase{"PacedReadStoppedElsewhere", true,
                         [](Simulator&, SimulatedCamera&, Handle& other) { EXPECT_TRUE(other.stopStream()); },
                         true},
        InterruptionCase{"PacedReadOfAStreamStartedAgain", true,
                         [](Simulator&, SimulatedCamera&, Handle& other) {
                             // Starting again from another connection, here with 1 frame, must
                             // also end the waiting read.
                             EXPECT_TRUE(other.startStream(streamRequestInput(kWidth, kLines, 1, 1, 3)));
                         },
                         true},
        InterruptionCase{"HeldReadOfAnUnpluggedCamera", false,
                         [](Simulator& s, SimulatedCamera& c, Handle&) { EXPECT_TRUE(s.unplug(c)); }, false},
        InterruptionCase{"PacedReadOfAnUnpluggedCamera", true,
                         [](Simulator& s, SimulatedCamera& c, Handle&) { EXPECT_TRUE(s.unplug(c)); }, false},
        InterruptionCase{"PacedReadOfACameraPulledOutMidRequest", true,
                         [](Simulator&, SimulatedCamera& c, Handle& other) {
                             // The next request, this write from the other connection, unplugs the
                             // camera, so the write fails.
                             c.unplugOnNextRequest();
                             EXPECT_FALSE(other.write(commandInput({0, 100})));
                         },
                         false}),
    test::caseName<InterruptionCase>);

// 1000 frames of a camera of 1 frame a second: a read at the frame rate would wait 1000 s.
bool readsWithoutWaiting(SimulatedCamera& camera) {
    Handle handle(camera.socketPath());
    return handle.startStream(streamRequestInput(kWidth, kLines, 1, 1000, 3)) &&
           handle.readVideo(kWidth * kLines * 1000).has_value();
}

TEST(SimulatorPace, CamerasPluggedAfterTheSimulatorIsSetStreamAsFastAsPossible) {
    test::TempDir dir;
    Simulator simulator(dir.path());
    SimulatedCamera& before = simulator.plug(streamModel(1));
    // Applies to cameras plugged or replugged afterwards; `before`, already plugged, needs its own
    // setting.
    simulator.setStreamAsFastAsPossible(true);
    SimulatedCamera& after = simulator.plug(streamModel(1));
    EXPECT_TRUE(readsWithoutWaiting(after));
    ASSERT_TRUE(simulator.unplug(after));
    EXPECT_TRUE(readsWithoutWaiting(simulator.replug(after))) << "also when plugged again";
    before.setStreamAsFastAsPossible(true);
    EXPECT_TRUE(readsWithoutWaiting(before));
}

TEST_F(SimulatorStreamingTest, CaptureCommandsAreRecordedAndShowInTheBlock) {
    ASSERT_TRUE(handle.write(commandInput({0, 8, 0x01, 0xA0, 0, 9, 0, 5})));
    // The capture command values written are recorded as the pair 9 and 5.
    EXPECT_EQ(camera.captureCommands(), (std::vector<ReceivedCaptureCommand>{{9, 5}}));
    camera.setInformationBlock(std::vector<std::uint32_t>{0xBEEF});
    ASSERT_TRUE(handle.startStream(kRequest));
    std::optional<Bytes> transfer = handle.readVideo(kTransfer);
    ASSERT_TRUE(transfer);
    // The 20 bytes starting after the first kWidth bytes, the region firstFrameNumber also reads
    // from.
    EXPECT_EQ(Bytes(transfer->begin() + kWidth, transfer->begin() + kWidth + 20),
              (Bytes{0x77, 0x77, 4, 0, 0, 0, 0, 0, 9, 0, 0, 0, 5, 0, 0, 0, 0xEF, 0xBE, 0, 0}));
    camera.setInformationBlock(std::nullopt);
    transfer = handle.readVideo(kTransfer);
    ASSERT_TRUE(transfer);
    // With the block cleared, its first four bytes are all zero.
    EXPECT_EQ(Bytes(transfer->begin() + kWidth, transfer->begin() + kWidth + 4), Bytes(4, 0));
}

}  // namespace
}  // namespace camsim
