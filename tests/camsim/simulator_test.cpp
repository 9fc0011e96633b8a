// The simulator served over real device sockets, driven through the platform's device client.
#include "camsim/simulator.h"

#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "camsim/camera_state.h"
#include "camsim/flash_content.h"
#include "camsim_requests.h"
#include "device_handle.h"
#include "platform/device_socket.h"

namespace camsim {
namespace {

using platform::kIoctlReadReply;
using platform::kIoctlWriteCommand;
using test::Bytes;
using test::commandInput;
using test::Handle;
using test::replyInput;

// Builds the small model every test plugs: the serial defaults to 77 and only register 0x01 is
// preset, to 0x0030, which later tests read back as the value that comes from the model rather
// than from a command.
Model testModel(std::uint32_t serial = 77) {
    Model model;
    model.name = "socket camera";
    model.modelCode = 0x0013;
    model.serial = serial;
    model.firmwareVersion = 1;
    model.registers = {{0x01, 0x0030}};
    return model;
}

// Returns the first `count` bytes of a reply, or an empty vector when the reply failed or is
// shorter, so a comparison with an expected prefix fails instead of reading past the end; for
// example, count 4 of a kReplySize reply gives its first four bytes.
Bytes leading(const std::optional<Bytes>& reply, std::size_t count) {
    if (!reply || reply->size() < count) {
        return {};
    }
    return Bytes(reply->begin(), reply->begin() + static_cast<std::ptrdiff_t>(count));
}

// Members initialise in declaration order, so the temporary directory exists before `devices` is
// built from its path and before the simulator is constructed on that folder.
class SimulatorTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string devices = dir.path() + "/devices";
    Simulator simulator{devices};
};

TEST_F(SimulatorTest, CamerasAppearAsSocketsInPlugOrderAndVanishWithTheSimulator) {
    {
        // A second simulator in an inner scope, so its teardown happens at the closing brace and
        // the checks after it see what destruction leaves behind.
        Simulator scoped(devices);
        SimulatedCamera& first = scoped.plug(testModel(1));
        SimulatedCamera& second = scoped.plug(testModel(2));
        // Names are "cam-" plus a four-digit number counted up in plug order.
        EXPECT_EQ(first.socketPath(), devices + "/cam-0001");
        EXPECT_EQ(second.socketPath(), devices + "/cam-0002");
        EXPECT_EQ(first.model().serial, 1u);
        EXPECT_EQ(platform::listDeviceSockets(devices),
                  (std::vector<std::string>{devices + "/cam-0001", devices + "/cam-0002"}));
        EXPECT_EQ(scoped.cameras(), (std::vector<SimulatedCamera*>{&first, &second}));

        struct stat info {};
        // The folder holding the sockets is made with owner-only access; masking with 0777 drops
        // the file-type bits from st_mode before the comparison.
        ASSERT_EQ(::stat(devices.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    // Destroying the simulator removes every socket it made, so the listing is empty and opening
    // the old path gives -1.
    EXPECT_TRUE(platform::listDeviceSockets(devices).empty());
    EXPECT_EQ(platform::openDevice(devices + "/cam-0001"), -1);
}

TEST_F(SimulatorTest, RecordsEveryRequestInOrderWithItsBytes) {
    SimulatedCamera& camera = simulator.plug(testModel());
    Handle handle(camera.socketPath());
    ASSERT_TRUE(handle.open());
    // Sets register 0x05 of device 0x7A to 0x1234, as the accessor test further down reads back.
    Bytes write = commandInput({0x7A, 7, 0x05, 0x12, 0x34});
    // A write that the camera refuses; it is still expected in the log.
    Bytes badWrite = commandInput({0x50, 9, 0x01});
    ASSERT_TRUE(handle.write(write));
    ASSERT_TRUE(handle.reply());
    EXPECT_FALSE(handle.write(badWrite));

    std::vector<RecordedRequest> log = camera.requests();
    // Three entries: the write, the reply read and the refused write, which shows that failed
    // requests are logged too.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].code, kIoctlWriteCommand);
    EXPECT_EQ(log[0].input, write);
    // A write asks for no output, while the reply read asks for exactly kReplySize bytes.
    EXPECT_EQ(log[0].outputCapacity, 0u);
    EXPECT_EQ(log[1].code, kIoctlReadReply);
    EXPECT_EQ(log[1].input, replyInput());
    EXPECT_EQ(log[1].outputCapacity, kReplySize);
    EXPECT_EQ(log[2].input, badWrite);

    // clearRequests empties the log, so a test can look only at the requests that follow.
    camera.clearRequests();
    EXPECT_TRUE(camera.requests().empty());
}

// The log keeps the last kMaxLoggedRequests requests, and of a large input its start and its length.
TEST_F(SimulatorTest, TheRequestLogIsCapped) {
    SimulatedCamera& camera = simulator.plug(testModel());
    Handle handle(camera.socketPath());
    // This reply read is the first request sent, so it is the one the cap pushes out.
    ASSERT_TRUE(handle.reply()) << "the oldest request, to be dropped";
    Bytes large = commandInput({0x50, 9, 0x01});
    // Padding the frame to 100000 bytes of 0xA5 makes the log cut the stored input to
    // kMaxLoggedInputBytes while inputLength keeps the full size.
    large.resize(100000, 0xA5);
    EXPECT_FALSE(handle.write(large)) << "no command of this size";
    Bytes write = commandInput({0x7A, 9, 0x01});
    // Starting at 1 sends kMaxLoggedRequests - 1 writes, so with the reply and the large write
    // there is one request more than the cap; the reply drops out and the large write becomes the
    // oldest entry.
    for (std::size_t i = 1; i < kMaxLoggedRequests; ++i) {
        ASSERT_TRUE(handle.write(write)) << i;
    }

    std::vector<RecordedRequest> log = camera.requests();
    ASSERT_EQ(log.size(), kMaxLoggedRequests);
    EXPECT_EQ(log.front().code, kIoctlWriteCommand) << "the oldest dropped first";
    EXPECT_EQ(log.front().inputLength, large.size());
    EXPECT_EQ(log.front().input, Bytes(large.begin(), large.begin() + kMaxLoggedInputBytes));
    EXPECT_EQ(log.back().input, write);
    EXPECT_EQ(log.back().inputLength, write.size());
    // One more request pushes the large write out, leaving only the small writes.
    ASSERT_TRUE(handle.write(write));
    EXPECT_EQ(camera.requests().size(), kMaxLoggedRequests);
    EXPECT_EQ(camera.requests().front().input, write) << "the large one dropped in turn";
}

TEST_F(SimulatorTest, CommandsChangeTheStateTheAccessorsShow) {
    SimulatedCamera& camera = simulator.plug(testModel());
    Handle handle(camera.socketPath());
    ASSERT_TRUE(handle.write(commandInput({0x7A, 7, 0x05, 0x12, 0x34})));
    // Per the checks below, this sets feature 0x800 to 0x80; the next two commands set the on/off
    // of feature 0x830 and the auto of feature 0x820, and the last counts one FIFO reset.
    ASSERT_TRUE(handle.write(commandInput({0, 8, 0x08, 0x00, 0x00, 0x80, 0, 0})));
    ASSERT_TRUE(handle.write(commandInput({0, 18, 0x08, 0x30, 0x00, 0x01, 0, 0})));
    ASSERT_TRUE(handle.write(commandInput({0, 28, 0x08, 0x20, 0x00, 0x01, 0, 0})));
    ASSERT_TRUE(handle.write(commandInput({0, 5, 1})));

    EXPECT_EQ(camera.i2cRegister(0x7A, 0x05), 0x1234);
    EXPECT_EQ(camera.i2cRegister(0x7A, 0x01), 0x0030);  // from the model
    // A register no command or model set reads as nullopt, and so does the same register on
    // another device address.
    EXPECT_EQ(camera.i2cRegister(0x7A, 0x06), std::nullopt);
    EXPECT_EQ(camera.i2cRegister(0x50, 0x05), std::nullopt);
    EXPECT_EQ(camera.featureValue(0x800), 0x80u);
    EXPECT_EQ(camera.featureValue(0x10800), std::nullopt);
    EXPECT_EQ(camera.featureOnOff(0x830), 1u);
    EXPECT_EQ(camera.featureAuto(0x820), 1u);
    // Feature 0x830 had only its on/off set, so its auto value stays unset: each setting of a
    // feature is tracked on its own.
    EXPECT_EQ(camera.featureAuto(0x830), std::nullopt);
    EXPECT_EQ(camera.fifoResets(), 1);
}

TEST_F(SimulatorTest, ReplyAnswersTheLastCommandOfItsOwnConnection) {
    SimulatedCamera& camera = simulator.plug(testModel());
    // The status word shows up big-endian in the reply: 0x0A0B0C0D gives the bytes 0A 0B 0C 0D.
    camera.setStatusWord(0x0A0B0C0D);
    Handle first(camera.socketPath());
    Handle second(camera.socketPath());
    // Each connection keeps its own last command: the first sends the status command and the
    // second reads register 0x01, and each reply answers only its own command.
    ASSERT_TRUE(first.write(commandInput({0, 100})));
    ASSERT_TRUE(second.write(commandInput({0x7A, 9, 0x01})));
    EXPECT_EQ(leading(first.reply(), 4), (Bytes{0x0A, 0x0B, 0x0C, 0x0D}));
    // The second reply carries register 0x01's model value 0x0030, high byte first.
    EXPECT_EQ(leading(second.reply(), 2), (Bytes{0x00, 0x30}));

    // A new connection has no command of its own yet.
    Handle third(camera.socketPath());
    // With no command sent on this connection, the reply is kReplySize zero bytes.
    EXPECT_EQ(third.reply(), Bytes(kReplySize, 0));
}

TEST_F(SimulatorTest, ConnectionsServedAtOnceKeepTheirRepliesApart) {
    SimulatedCamera& camera = simulator.plug(testModel());
    constexpr int kClients = 4;
    constexpr int kRounds = 40;
    // Four short setup connections each write register 0x10 + reg to 0xC0 in the high byte and reg
    // in the low byte; for example, reg 2 sets register 0x12 to 0xC002.
    for (std::uint8_t reg = 0; reg < kClients; ++reg) {
        Handle setup(camera.socketPath());
        ASSERT_TRUE(setup.write(commandInput({0x7A, 7, static_cast<std::uint8_t>(0x10 + reg), 0xC0, reg})));
    }
    std::vector<int> mismatches(kClients, 0);
    std::vector<std::thread> clients;
    for (int client = 0; client < kClients; ++client) {
        // Each thread repeatedly reads back its own register over its own connection; a reply
        // carrying another thread's value, or a failed request, counts as a mismatch.
        clients.emplace_back([&, client] {
            Handle handle(camera.socketPath());
            auto reg = static_cast<std::uint8_t>(0x10 + client);
            for (int round = 0; round < kRounds; ++round) {
                if (!handle.write(commandInput({0x7A, 9, reg})) ||
                    leading(handle.reply(), 2) != Bytes{0xC0, static_cast<std::uint8_t>(client)}) {
                    // Each thread writes only its own slot, so the counters need no lock.
                    ++mismatches[static_cast<std::size_t>(client)];
                }
            }
        });
    }
    for (auto& client : clients) {
        client.join();
    }
    EXPECT_EQ(mismatches, std::vector<int>(kClients, 0));
    // 4 setup writes plus 4 clients × 40 rounds × (write + reply) gives 324 logged requests.
    EXPECT_EQ(camera.requests().size(), static_cast<std::size_t>(kClients + kClients * kRounds * 2));
}

TEST_F(SimulatorTest, FailNextRequestsFailsThatManyWithoutTouchingTheCamera) {
    SimulatedCamera& camera = simulator.plug(testModel());
    Handle handle(camera.socketPath());
    // The next two requests fail whatever they are; the third goes through, and only its register
    // is set.
    camera.failNextRequests(2);
    EXPECT_FALSE(handle.write(commandInput({0x7A, 7, 0x05, 0x00, 0x01})));
    EXPECT_FALSE(handle.write(commandInput({0x7A, 7, 0x06, 0x00, 0x01})));
    EXPECT_TRUE(handle.write(commandInput({0x7A, 7, 0x07, 0x00, 0x01})));
    EXPECT_EQ(camera.i2cRegister(0x7A, 0x05), std::nullopt);
    EXPECT_EQ(camera.i2cRegister(0x7A, 0x06), std::nullopt);
    EXPECT_EQ(camera.i2cRegister(0x7A, 0x07), 1);
    EXPECT_EQ(camera.requests().size(), 3u);  // failed requests are still received and recorded
}

TEST_F(SimulatorTest, FailuresApplyToWhicheverRequestComesNext) {
    SimulatedCamera& camera = simulator.plug(testModel());
    Handle handle(camera.socketPath());
    ASSERT_TRUE(handle.write(commandInput({0, 100})));
    // The failure counter is spent on the next request of any kind, here a reply read, and the
    // reply after it succeeds again.
    camera.failNextRequests(1);
    EXPECT_FALSE(handle.reply());
    EXPECT_TRUE(handle.reply());
}

TEST_F(SimulatorTest, FailRequestsAfterLetsThatManyThroughFirst) {
    SimulatedCamera& camera = simulator.plug(testModel());
    Handle handle(camera.socketPath());
    // Going by the expected results, the first two requests pass, the next two fail, and the fifth
    // passes again.
    camera.failRequestsAfter(2, 2);
    std::vector<bool> done;
    for (int request = 0; request < 5; ++request) {
        done.push_back(handle.write(commandInput({0, 100})));
    }
    EXPECT_EQ(done, (std::vector<bool>{true, true, false, false, true}));
}

TEST_F(SimulatorTest, EraseFaultsAnswerTheStatusPoll) {
    SimulatedCamera& camera = simulator.plug(testModel());
    Handle handle(camera.socketPath());
    // A copy of block 1 before the erase, to show that a failed erase leaves it unchanged.
    std::vector<std::uint8_t> presets = camera.flashBlock(1);

    camera.failNextErase();
    // Starts an erase of block 1; the poll that follows answers 0x0020 after failNextErase, and
    // the block keeps its old bytes.
    ASSERT_TRUE(handle.write(test::flashInput(1, 1)));
    EXPECT_EQ(leading(handle.exchange(test::flashInput(1, 0)), 2), (Bytes{0, 0x20}));
    EXPECT_EQ(camera.flashBlock(1), presets);

    // The next two polls answer 0x0080 and the third answers 0x0001, after which block 1 is
    // entirely kErasedFlashByte.
    camera.holdNextEraseBusy(2);
    ASSERT_TRUE(handle.write(test::flashInput(1, 1)));
    EXPECT_EQ(leading(handle.exchange(test::flashInput(1, 0)), 2), (Bytes{0, 0x80}));
    EXPECT_EQ(leading(handle.exchange(test::flashInput(1, 0)), 2), (Bytes{0, 0x80}));
    EXPECT_EQ(leading(handle.exchange(test::flashInput(1, 0)), 2), (Bytes{0, 1}));
    EXPECT_EQ(camera.flashBlock(1), Bytes(kFlashBlockSize, kErasedFlashByte));
}

TEST_F(SimulatorTest, DropConnectionClosesItAndLeavesOthersServed) {
    SimulatedCamera& camera = simulator.plug(testModel());
    Handle dropped(camera.socketPath());
    Handle kept(camera.socketPath());
    // `kept` has a command pending, so its later reply has something to answer.
    ASSERT_TRUE(kept.write(commandInput({0, 100})));
    // Only the connection that sends the next request is closed; the request is not carried out,
    // so register 0x05 stays unset.
    camera.dropConnectionOnNextRequest();
    EXPECT_FALSE(dropped.write(commandInput({0x7A, 7, 0x05, 0x00, 0x01})));
    EXPECT_FALSE(dropped.write(commandInput({0, 100})));  // the connection is gone
    EXPECT_EQ(camera.i2cRegister(0x7A, 0x05), std::nullopt);
    EXPECT_TRUE(kept.reply());
    Handle fresh(camera.socketPath());
    // The camera still accepts new connections after one is dropped.
    EXPECT_TRUE(fresh.write(commandInput({0, 100})));
}

TEST_F(SimulatorTest, StatusWordIsWhatStatusCommandReports) {
    SimulatedCamera& camera = simulator.plug(testModel());
    Handle handle(camera.socketPath());
    ASSERT_TRUE(handle.write(commandInput({0, 100})));
    // A camera starts with status word 0.
    EXPECT_EQ(leading(handle.reply(), 4), (Bytes{0, 0, 0, 0}));
    camera.setStatusWord(0x80000001);
    ASSERT_TRUE(handle.write(commandInput({0, 100})));
    EXPECT_EQ(leading(handle.reply(), 4), (Bytes{0x80, 0, 0, 0x01}));
}

TEST_F(SimulatorTest, CameraControlStateShowsThroughTheAccessors) {
    Model model = testModel();
    // Two formats, the second 320 by 240, so selecting format 1 can be seen through currentFormat.
    model.formats.resize(2);
    model.formats[1].width = 320;
    model.formats[1].height = 240;
    SimulatedCamera& camera = simulator.plug(model);
    Handle handle(camera.socketPath());
    // Per the checks below, value 0x1FF selects format 1, value 0x10A puts 160 in the window's
    // third field, and value 0x1E01 set to 1 shows as output signals 0x2.
    ASSERT_TRUE(handle.write(test::setValueInput(0x1FF, 1)));
    ASSERT_TRUE(handle.write(test::setValueInput(0x10A, 160)));
    ASSERT_TRUE(handle.write(test::setValueInput(0x1E01, 1)));
    // The header announces table 3; the four 64-byte pieces that follow add up to its 256 bytes.
    ASSERT_TRUE(handle.write(test::tableHeaderInput(3)));
    for (std::uint8_t piece = 0; piece < 4; ++piece) {
        ASSERT_TRUE(handle.write(commandInput(Bytes(64, piece))));
    }
    // Input signals set from the test side are read back through value 0x1E08 as the bytes 00 A5
    // 00 00.
    camera.setInputSignals(0xA5);

    EXPECT_EQ(camera.currentFormat(), 1u);
    EXPECT_EQ(camera.window(), (CameraWindow{0, 0, 160, 0}));
    EXPECT_EQ(camera.outputSignals(), 0x2);
    ASSERT_EQ(camera.tables().size(), 1u);
    EXPECT_EQ(camera.tables()[0].number, 3);
    EXPECT_EQ(camera.tables()[0].bytes.size(), 256u);
    EXPECT_EQ(leading(handle.exchange(test::valueReadInput(0x1E08)), 4), (Bytes{0x00, 0xA5, 0, 0}));
}

// ---- Plugging and unplugging while others are served ------------------------------------------------

TEST_F(SimulatorTest, UnplugRemovesTheSocketAndEndsItsConnections) {
    // A second camera shows that unplugging one leaves the other served.
    SimulatedCamera& first = simulator.plug(testModel(1));
    SimulatedCamera& second = simulator.plug(testModel(2));
    Handle open(first.socketPath());
    ASSERT_TRUE(open.write(commandInput({0x7A, 7, 0x05, 0x12, 0x34})));
    Handle midFrame(first.socketPath());
    // Four bytes are less than a frame header, so the server is left waiting in the middle of a
    // frame.
    std::uint8_t partial[4] = {0x50, 0x20, 0x22, 0x00};
    ASSERT_TRUE(platform::sendAll(midFrame.fd(), partial, sizeof(partial)));

    // unplug returns true for a plugged camera of this simulator; its socket goes and both open
    // connections end.
    EXPECT_TRUE(simulator.unplug(first));
    EXPECT_FALSE(first.isPlugged());
    EXPECT_EQ(platform::listDeviceSockets(devices), std::vector<std::string>{second.socketPath()});
    EXPECT_FALSE(open.write(commandInput({0, 100})));
    EXPECT_FALSE(midFrame.write(commandInput({0, 100}))) << "the request in flight fails";
    EXPECT_EQ(platform::openDevice(first.socketPath()), -1);
    // cameras() lists only the plugged cameras, while allCameras() still holds the unplugged one,
    // in plug order.
    EXPECT_EQ(simulator.cameras(), std::vector<SimulatedCamera*>{&second});
    EXPECT_EQ(simulator.allCameras(), (std::vector<SimulatedCamera*>{&first, &second}));
    EXPECT_EQ(first.i2cRegister(0x7A, 0x05), 0x1234) << "the unplugged camera stays readable";

    Handle other(second.socketPath());
    EXPECT_TRUE(other.write(commandInput({0, 100})));
    EXPECT_FALSE(simulator.unplug(first)) << "already unplugged";
}

TEST_F(SimulatorTest, NumbersAreNeverGivenTwice) {
    // After cam-0001 is unplugged, the next plug gets cam-0002 even with the same serial. find
    // matches full names only, unplugged cameras included.
    SimulatedCamera& first = simulator.plug(testModel(1));
    ASSERT_TRUE(simulator.unplug(first));
    SimulatedCamera& second = simulator.plug(testModel(1));
    EXPECT_EQ(second.name(), "cam-0002");
    EXPECT_EQ(second.socketPath(), devices + "/cam-0002");
    EXPECT_EQ(simulator.find("cam-0001"), &first);
    EXPECT_EQ(simulator.find("cam-0002"), &second);
    EXPECT_EQ(simulator.find("cam-0003"), nullptr);
    EXPECT_EQ(simulator.find("0001"), nullptr);
}

TEST_F(SimulatorTest, NoMoreThanTheCapArePluggedAtOnce) {
    std::vector<SimulatedCamera*> plugged;
    // Fills the simulator up to kMaxPluggedCameras; the error text reports that cap as 64.
    for (std::size_t i = 0; i < kMaxPluggedCameras; ++i) {
        plugged.push_back(&simulator.plug(testModel()));
    }
    std::string error;
    EXPECT_EQ(simulator.tryPlug(testModel(), error), nullptr);
    EXPECT_EQ(error, "no more than 64 cameras can be plugged at once; unplug one first");
    // Replugging a camera that is still plugged is refused as well.
    EXPECT_EQ(simulator.tryReplug(*plugged.front(), error), nullptr) << "still plugged";
    ASSERT_TRUE(simulator.unplug(*plugged.front()));
    // Unplugging one frees exactly one place: the next plug fits and the one after it is refused
    // again.
    EXPECT_NE(simulator.tryPlug(testModel(), error), nullptr) << error;
    EXPECT_EQ(simulator.tryPlug(testModel(), error), nullptr);
    EXPECT_EQ(platform::listDeviceSockets(devices).size(), kMaxPluggedCameras);
}

TEST_F(SimulatorTest, ReplugKeepsTheFlashUnderANewNameAndStartsTheRestAfresh) {
    SimulatedCamera& camera = simulator.plug(testModel());
    // A second plug, so that the replug below takes the number 3.
    simulator.plug(testModel(78));
    {
        // The handle closes at the end of this scope, before the camera is unplugged.
        Handle handle(camera.socketPath());
        ASSERT_TRUE(handle.writeFlashStart(1, {1, 2, 3}));
        ASSERT_TRUE(handle.write(commandInput({0x7A, 7, 0x05, 0x12, 0x34})));
    }
    std::string error;
    // A camera must be unplugged before it can be replugged.
    EXPECT_EQ(simulator.tryReplug(camera, error), nullptr);
    EXPECT_EQ(error, "cam-0001 is still plugged");
    ASSERT_TRUE(simulator.unplug(camera));

    // replug returns a new camera under a new number; the old object stays unplugged, its flash is
    // carried over, and its registers start again from the model.
    SimulatedCamera& again = simulator.replug(camera);
    EXPECT_EQ(again.name(), "cam-0003");
    EXPECT_TRUE(again.isPlugged());
    EXPECT_FALSE(camera.isPlugged());
    EXPECT_EQ(again.flashBlock(1), camera.flashBlock(1));
    EXPECT_EQ(again.i2cRegister(0x7A, 0x05), std::nullopt) << "registers are lost with the power";
    EXPECT_EQ(again.i2cRegister(0x7A, 0x01), 0x0030);
    Handle handle(again.socketPath());
    // Only three bytes were written, so the fourth byte reads as erased flash.
    EXPECT_EQ(leading(handle.readFlashStart(1), 4), (Bytes{1, 2, 3, kErasedFlashByte}));
}

TEST_F(SimulatorTest, ACameraOfAnotherSimulatorIsNotTouched) {
    // A separate simulator on its own folder; its first camera is also named cam-0001, which is
    // the name the error reports.
    Simulator other(dir.path() + "/other");
    SimulatedCamera& foreign = other.plug(testModel());
    EXPECT_FALSE(simulator.unplug(foreign));
    EXPECT_TRUE(foreign.isPlugged());
    std::string error;
    EXPECT_EQ(simulator.tryReplug(foreign, error), nullptr);
    EXPECT_EQ(error, "cam-0001 is not a camera of this simulator");
}

TEST_F(SimulatorTest, UnplugMidRequestFailsItAndRemovesTheCamera) {
    SimulatedCamera& camera = simulator.plug(testModel());
    Handle idle(camera.socketPath());
    Handle busy(camera.socketPath());
    ASSERT_TRUE(idle.write(commandInput({0, 100})));
    // The request that triggers the unplug fails and is not carried out, the socket goes, and
    // every connection to the camera ends.
    camera.unplugOnNextRequest();
    EXPECT_FALSE(busy.write(commandInput({0x7A, 7, 0x05, 0x00, 0x01})));
    EXPECT_FALSE(camera.isPlugged());
    EXPECT_TRUE(platform::listDeviceSockets(devices).empty());
    EXPECT_FALSE(idle.reply()) << "every connection is gone";
    EXPECT_EQ(camera.i2cRegister(0x7A, 0x05), std::nullopt);
    EXPECT_TRUE(simulator.cameras().empty());
    EXPECT_FALSE(simulator.unplug(camera));
    // A camera unplugged this way can still be replugged and served.
    Handle fresh(simulator.replug(camera).socketPath());
    EXPECT_TRUE(fresh.write(commandInput({0, 100})));
}

// Sends a bare request header and tells whether the camera closed the connection in answer.
bool closesOnHeader(const std::string& path, std::uint32_t inputLength, std::uint32_t outputCapacity) {
    Handle handle(path);
    std::uint8_t header[platform::kFrameHeaderSize];
    // The header is three 32-bit words: request code, input length and output capacity.
    platform::putU32(header, kIoctlWriteCommand);
    platform::putU32(header + 4, inputLength);
    platform::putU32(header + 8, outputCapacity);
    // A failed send returns false, so it is not mistaken for the camera closing the connection.
    if (!platform::sendAll(handle.fd(), header, sizeof(header))) {
        return false;
    }
    std::uint8_t byte = 0;
    return !platform::receiveAll(handle.fd(), &byte, 1, 5000);  // closed: nothing arrives, at once
}

TEST_F(SimulatorTest, OversizedFramesCloseTheConnectionUnrecorded) {
    SimulatedCamera& camera = simulator.plug(testModel());
    // One byte over kMaxFrameBytes in either the input length or the output capacity closes the
    // connection, and neither frame reaches the log.
    EXPECT_TRUE(closesOnHeader(camera.socketPath(), platform::kMaxFrameBytes + 1, 0));
    EXPECT_TRUE(closesOnHeader(camera.socketPath(), 0, platform::kMaxFrameBytes + 1));
    EXPECT_TRUE(camera.requests().empty());
}

TEST_F(SimulatorTest, StoppingWithClientsConnectedEndsTheirConnections) {
    // Held in a unique_ptr so that the simulator can be destroyed partway through the test by
    // reset().
    auto scoped = std::make_unique<Simulator>(devices);
    SimulatedCamera& camera = scoped->plug(testModel());
    Handle idle(camera.socketPath());
    Handle midFrame(camera.socketPath());
    std::uint8_t partial[4] = {0x50, 0x20, 0x22, 0x00};
    ASSERT_TRUE(platform::sendAll(midFrame.fd(), partial, sizeof(partial)));
    // `idle` has a command pending, so its reply would succeed if its connection had outlived the
    // simulator.
    ASSERT_TRUE(idle.write(commandInput({0, 100})));
    scoped.reset();
    EXPECT_FALSE(idle.reply());
    EXPECT_FALSE(midFrame.write(commandInput({0, 100})));
}

// Reads the whole file as raw bytes; a missing file gives an empty vector.
Bytes fileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Joins the blocks in order, giving the byte layout that the flash file is compared against.
Bytes imageBytes(const FlashImage& image) {
    Bytes bytes;
    for (const FlashBlock& block : image) {
        bytes.insert(bytes.end(), block.begin(), block.end());
    }
    return bytes;
}

// Turns a fixed-size block into Bytes so it compares directly with flashBlock().
Bytes asBytes(const FlashBlock& block) {
    return Bytes(block.begin(), block.end());
}

// `model` is declared before `fresh` because `fresh` is computed from it.
class SimulatorFlashTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string devices = dir.path() + "/devices";
    std::string flashFile = dir.path() + "/camera.flash";
    Model model = testModel();
    FlashImage fresh = initialFlashImage(model);
    Bytes chunk = Bytes{0x10, 0x20, 0x30, 0x40};
};

TEST_F(SimulatorFlashTest, ANewFlashFileHoldsTheFlashOfTheModel) {
    Simulator simulator(devices);
    SimulatedCamera& camera = simulator.plugWithFlashFile(model, flashFile);
    EXPECT_EQ(camera.flashFile(), flashFile);
    EXPECT_EQ(fileBytes(flashFile), imageBytes(fresh));
    // The image has blocks 0 to 2 (setFlashBlock(3) is refused below), so block 3 reads as empty.
    EXPECT_EQ(camera.flashBlock(0), asBytes(fresh[0]));
    EXPECT_EQ(camera.flashBlock(1), asBytes(fresh[1]));
    EXPECT_TRUE(camera.flashBlock(3).empty());
}

TEST_F(SimulatorFlashTest, WritesThroughTheSocketSurviveARestart) {
    {
        Simulator first(devices);
        Handle handle(first.plugWithFlashFile(model, flashFile).socketPath());
        // The handle and the first simulator are gone at the end of this scope, so the second
        // simulator can only get the written bytes from the file.
        ASSERT_TRUE(handle.writeFlashStart(1, chunk));
    }
    Simulator second(devices);
    SimulatedCamera& camera = second.plugWithFlashFile(model, flashFile);
    Handle handle(camera.socketPath());
    Bytes expected = chunk;
    // The reply is the four written bytes followed by erased bytes up to kReplySize.
    expected.resize(kReplySize, kErasedFlashByte);
    EXPECT_EQ(handle.readFlashStart(1), expected);
    EXPECT_EQ(camera.flashBlock(0), asBytes(fresh[0])) << "the record was not touched";
}

TEST_F(SimulatorFlashTest, WithoutAFileEveryPlugStartsFromTheModel) {
    {
        Simulator first(devices);
        SimulatedCamera& camera = first.plug(model);
        // A camera plugged without a file reports an empty flash path, and the next simulator
        // starts again from the model's flash.
        EXPECT_EQ(camera.flashFile(), "");
        Handle handle(camera.socketPath());
        ASSERT_TRUE(handle.writeFlashStart(1, chunk));
    }
    Simulator second(devices);
    EXPECT_EQ(second.plug(model).flashBlock(1), asBytes(fresh[1]));
}

TEST_F(SimulatorFlashTest, SetFlashBlockIsSavedAndRefusesWhatDoesNotFit) {
    Simulator simulator(devices);
    SimulatedCamera& camera = simulator.plugWithFlashFile(model, flashFile);
    // The chunk goes to the start of block 2, the rest of the block is erased, and the file is
    // rewritten at once.
    ASSERT_TRUE(camera.setFlashBlock(2, chunk));
    FlashImage expected = fresh;
    expected[2].fill(kErasedFlashByte);
    std::copy(chunk.begin(), chunk.end(), expected[2].begin());
    EXPECT_EQ(fileBytes(flashFile), imageBytes(expected));

    // A block beyond the image and data one byte longer than a block are both refused and leave
    // the file as it was.
    EXPECT_FALSE(camera.setFlashBlock(3, chunk));
    EXPECT_FALSE(camera.setFlashBlock(0, Bytes(kFlashBlockSize + 1, 0)));
    EXPECT_EQ(fileBytes(flashFile), imageBytes(expected));
}

TEST_F(SimulatorFlashTest, AFileThatIsNoFlashImageIsRefusedAndKept) {
    // A nine-byte file that cannot be a flash image.
    std::ofstream(flashFile) << "not flash";
    Simulator simulator(devices);
    std::string error;
    EXPECT_EQ(simulator.tryPlugWithFlashFile(model, flashFile, error), nullptr);
    EXPECT_EQ(error, flashFile + ": not a flash image (a file of 50688 bytes)");
    // The refused file keeps its content, and no socket is made.
    EXPECT_EQ(fileBytes(flashFile), (Bytes{'n', 'o', 't', ' ', 'f', 'l', 'a', 's', 'h'}));
    EXPECT_TRUE(platform::listDeviceSockets(devices).empty());
}

TEST_F(SimulatorFlashTest, OneFlashFileServesOneCamera) {
    Simulator simulator(devices);
    SimulatedCamera& first = simulator.plugWithFlashFile(model, flashFile);
    std::string error;
    // A second camera cannot share the file; the error names the socket of the camera that holds
    // it, and nothing more is plugged.
    EXPECT_EQ(simulator.tryPlugWithFlashFile(testModel(78), flashFile, error), nullptr);
    EXPECT_EQ(error, flashFile + " is already the flash of " + first.socketPath());
    EXPECT_EQ(simulator.cameras().size(), 1u);
}

// A camera whose flash folder is taken away after the plug, so that saving its flash fails.
class UnsavableFlashTest : public SimulatorFlashTest {
protected:
    // The folder must exist for the plug to create the flash file; removing it afterwards makes
    // every later save fail while the camera stays plugged.
    void SetUp() override {
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        camera = &simulator.plugWithFlashFile(model, file);
        handle = std::make_unique<Handle>(camera->socketPath());
        std::filesystem::remove_all(folder);
    }
    void restoreFolder() { ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0); }

    // Built from the base fixture's `dir` and `devices`, which are initialised before these
    // members.
    std::string folder = dir.path() + "/flash";
    std::string file = folder + "/camera.flash";
    Simulator simulator{devices};
    SimulatedCamera* camera = nullptr;
    std::unique_ptr<Handle> handle;
};

// A change the file cannot take fails the command that made it; the next save catches up.
TEST_F(UnsavableFlashTest, AFlashThatCannotBeSavedFailsTheCommand) {
    // Starting the erase changes the flash, the save fails, and so the command fails.
    EXPECT_FALSE(handle->write(test::flashInput(1, 1)));
    // A poll leaves the flash unchanged, so it attempts no save and succeeds.
    EXPECT_TRUE(handle->exchange(test::flashInput(1, 0))) << "a poll that changes nothing saves nothing";
    restoreFolder();
    // With the folder back, this write saves the whole image, the earlier erase of block 1
    // included, then the chunk at its start.
    EXPECT_TRUE(handle->write(test::flashWriteInput(1, 0, chunk)));
    FlashImage expected = fresh;
    expected[1].fill(kErasedFlashByte);
    std::copy(chunk.begin(), chunk.end(), expected[1].begin());
    EXPECT_EQ(fileBytes(file), imageBytes(expected));
}

// A change the file could not take reaches it when the camera is unplugged.
TEST_F(UnsavableFlashTest, UnplugSavesTheFlash) {
    // The erase that could not be saved reaches the file when the camera is unplugged.
    EXPECT_FALSE(handle->write(test::flashInput(1, 1)));
    restoreFolder();
    ASSERT_TRUE(simulator.unplug(*camera));
    FlashImage expected = fresh;
    expected[1].fill(kErasedFlashByte);
    EXPECT_EQ(fileBytes(file), imageBytes(expected));
}

TEST_F(SimulatorFlashTest, AnUnpluggedCamerasFlashFileIsFreeAgain) {
    Simulator simulator(devices);
    SimulatedCamera& first = simulator.plugWithFlashFile(model, flashFile);
    {
        Handle handle(first.socketPath());
        ASSERT_TRUE(handle.writeFlashStart(1, chunk));
    }
    ASSERT_TRUE(simulator.unplug(first));
    // Once the first camera is unplugged its file can be taken again, and the new camera reads the
    // flash the first one wrote.
    SimulatedCamera& second = simulator.plugWithFlashFile(model, flashFile);
    EXPECT_EQ(second.flashBlock(1), first.flashBlock(1));
    std::string error;
    // The first camera cannot come back while its file serves the second.
    EXPECT_EQ(simulator.tryReplug(first, error), nullptr) << "its file serves the second camera now";
    EXPECT_EQ(error, flashFile + " is already the flash of " + second.socketPath());
}

TEST(FlashFileName, IsModelCodeAndSerial) {
    Model model = testModel(1021);
    model.modelCode = 0x000a;
    // The name is the model code as four lowercase hex digits, a dash and the serial in decimal:
    // 0x000a and 1021 give "000a-1021.flash".
    EXPECT_EQ(flashFileName(model), "000a-1021.flash");
}

TEST(SimulatorDirectory, RefusedDirectoryMakesPlugFail) {
    test::TempDir dir;
    std::string open = dir.path() + "/open";
    // A folder readable by other users is refused, and no camera is plugged.
    ASSERT_EQ(::mkdir(open.c_str(), 0755), 0);
    Simulator simulator(open);
    std::string error;
    EXPECT_EQ(simulator.tryPlug(testModel(), error), nullptr);
    EXPECT_EQ(error, open + " is open to other users (mode must be 0700)");
    EXPECT_TRUE(simulator.cameras().empty());
}

TEST(SimulatorDirectory, AServedSocketIsNotTakenOver) {
    test::TempDir dir;
    Simulator serving(dir.path());
    SimulatedCamera& camera = serving.plug(testModel());
    // This simulator would also choose cam-0001, whose socket is still served by the first, so the
    // plug is refused and the first keeps serving.
    Simulator second(dir.path());
    std::string error;
    EXPECT_EQ(second.tryPlug(testModel(), error), nullptr);
    EXPECT_EQ(error, dir.path() + "/cam-0001 is served by another process");
    Handle handle(camera.socketPath());
    EXPECT_TRUE(handle.write(commandInput({0, 100})));
}

TEST(SimulatorDirectory, ALeftoverSocketIsReplaced) {
    test::TempDir dir;
    std::string path = dir.path() + "/cam-0001";
    // Leaves a socket file bound and then closed, with nothing listening on it.
    int leftover = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // snprintf cuts a path that is too long to fit sun_path and always null-terminates it.
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
    ASSERT_EQ(::bind(leftover, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(leftover);  // the file stays, nobody listens

    Simulator simulator(dir.path());
    std::string error;
    SimulatedCamera* camera = simulator.tryPlug(testModel(), error);
    ASSERT_NE(camera, nullptr) << error;
    Handle handle(camera->socketPath());
    EXPECT_TRUE(handle.write(commandInput({0, 100})));
}

TEST(SimulatorDirectory, AFileInTheWayIsAnError) {
    test::TempDir dir;
    std::string path = dir.path() + "/cam-0001";
    // A directory where the socket should go is not replaced.
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    Simulator simulator(dir.path());
    std::string error;
    EXPECT_EQ(simulator.tryPlug(testModel(), error), nullptr);
    EXPECT_EQ(error, path + " exists and is not a socket");
}

TEST(SimulatorDirectory, PlugLeavesNoStagingBehind) {
    test::TempDir dir;
    Simulator simulator(dir.path());
    simulator.plug(testModel());
    std::vector<std::string> entries;
    // After a plug the folder holds only the socket, with no temporary entries beside it.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        entries.push_back(entry.path().filename());
    }
    EXPECT_EQ(entries, std::vector<std::string>{"cam-0001"});
}

}  // namespace
}  // namespace camsim
