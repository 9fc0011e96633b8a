// The exported command-channel operations against a device served by the test itself: the exact
// request frames each sends, what they make of the reply, and how they fail.
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "device_table.h"
#include "linkwell/linkwell.h"
#include "test_support.h"

namespace {

using testsupport::Answer;
using testsupport::concat;
using testsupport::FakeDevice;
using testsupport::Frame;
using testsupport::le32;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using Bytes = std::vector<std::uint8_t>;

// Control code of a command write: every command the channel sends reaches the device as a frame
// with this code.
constexpr std::uint32_t kWrite = 0x222050;
// Control code of a reply read: a frame with this code asks the device for the answer to the
// command written before it.
constexpr std::uint32_t kRead = 0x22204C;

// An expected request: control code, input bytes, output capacity.
struct Request {
    std::uint32_t code;
    Bytes input;
    std::uint32_t capacity;
    // The defaulted comparison checks code, input bytes and capacity together, so comparing whole
    // request lists needs every field of every frame to match.
    bool operator==(const Request&) const = default;
};

// Lets gtest print a mismatching request: the code and input bytes in hex, the capacity in
// decimal.
std::ostream& operator<<(std::ostream& out, const Request& r) {
    out << std::hex << "{0x" << r.code << ", [";
    for (auto b : r.input) {
        out << " " << unsigned(b);
    }
    // std::dec is needed because std::hex stays set on the stream; without it the capacity would
    // print in hex.
    return out << " ], " << std::dec << r.capacity << "}";
}

// An expected command write: input is the word le32(0), a length word, then the command bytes,
// with no output capacity; the length word can differ from the byte count, as in the ReceiveStatus
// case, which sends four bytes with length word 3.
Request write(Bytes data, std::uint32_t lengthWord) {
    return {kWrite, concat({le32(0), le32(lengthWord), data}), 0};
}
// The usual case where the length word is the byte count, so write({0, 100}) carries length word
// 2.
Request write(Bytes data) {
    auto length = static_cast<std::uint32_t>(data.size());
    return write(std::move(data), length);
}
// An expected reply read: words 1 and 64 as input and room for 64 bytes, the size replyFor answers
// with.
Request readReply() {
    return {kRead, concat({le32(1), le32(64)}), 64};
}

// Starts from a zeroed descriptor and copies at most one byte less than the field, so the last
// byte stays zero and a long name is still terminated.
CameraDescriptor descriptorNamed(const char* name) {
    CameraDescriptor descriptor{};
    std::strncpy(descriptor.szName, name, sizeof(descriptor.szName) - 1);
    return descriptor;
}

// The reply the test device gives to a reply read: byte i of the reply to the command written last is
// (offset + i) for identification reads and a fixed pattern otherwise.
Bytes replyFor(const Bytes& lastCommand) {
    Bytes reply(64);
    // The write input holds two 4-byte words before the command bytes, so index 9 is the second
    // command byte; an identification write({0, 11, hi, lo, 64}) has 11 there and its offset at
    // indexes 10 and 11.
    if (lastCommand.size() >= 12 && lastCommand[9] == 11) {
        // The offset is read high byte first: write({0, 11, 0, 64, 64}) gives 0x0040 = 64, so the
        // reply holds bytes 64 to 127.
        unsigned offset = unsigned(lastCommand[10]) << 8 | lastCommand[11];
        for (unsigned i = 0; i < 64; ++i) {
            reply[i] = static_cast<std::uint8_t>(offset + i);
        }
    } else {
        // Only the first eight bytes get the pattern and the other 56 stay zero; ReceiveStatus(0,
        // 12, ...) has 12 at index 9, so it always gets this reply.
        const std::uint8_t pattern[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
        std::memcpy(reply.data(), pattern, sizeof(pattern));
    }
    return reply;
}

// Members are built in declaration order, so dir exists before the device directory variable and
// the fake device's socket path use it, and camera, declared last, is destroyed before the state
// its handler touches.
class CommandChannel : public testing::Test {
protected:
    // failWrite / failRead: make every command write or every reply read fail.
    std::atomic<bool> failWrite{false};
    std::atomic<bool> failRead{false};
    TempDir dir;
    ScopedEnv devices{"LINKWELL_DEVICE_DIR", dir.path()};
    // Input of the most recent command write; replyFor looks at it to choose what the next reply
    // read returns.
    Bytes lastCommand;
    FakeDevice camera{dir.file("cam-0001"), [this](const Frame& frame) {
                          Answer answer;
                          if (frame.code == kWrite) {
                              lastCommand = frame.input;
                              // A result of 0 marks the exchange as failed and 1 as done.
                              answer.result = failWrite ? 0 : 1;
                          } else if (frame.code == kRead) {
                              answer.result = failRead ? 0 : 1;
                              // A failed read carries no bytes, so any output the library fills
                              // can only come from its own defaults.
                              if (!failRead) {
                                  answer.bytes = replyFor(lastCommand);
                              }
                          }
                          return answer;
                      }};

    // Enumeration prints a line per device it opens; stdout is captured and thrown away to keep
    // test output quiet. Waiting for the one connection that enumeration makes keeps that open
    // from being counted by later checks.
    void SetUp() override {
        testing::internal::CaptureStdout();
        ASSERT_EQ(linkwell::enumerateDevices(), 1);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(camera.waitForConnections(1), 1);
    }

    // Turns the frames the fake device received, in arrival order, into Requests so they can be
    // compared with the expected lists.
    std::vector<Request> requests() const {
        std::vector<Request> all;
        for (const Frame& frame : camera.frames()) {
            all.push_back({frame.code, frame.input, frame.outputCapacity});
        }
        return all;
    }
};

// Every packet the command channel sends, byte for byte.
struct WireCase {
    const char* name;
    // Runs one exported operation and returns its result; it must be nonzero for the case to pass.
    std::function<int32_t()> call;
    // Every frame the call must send, in order, and nothing else.
    std::vector<Request> expected;
};

class CommandChannelWire : public CommandChannel, public testing::WithParamInterface<WireCase> {};

TEST_P(CommandChannelWire, SendsExactlyThesePackets) {
    // The call must report success before its frames are checked.
    EXPECT_NE(GetParam().call(), 0);
    EXPECT_EQ(requests(), GetParam().expected);
}

// Output targets for the case lambdas, kept at namespace scope because the lambdas capture
// nothing.
std::uint32_t first = 0, second = 0, statusWord = 0;
std::uint8_t high = 0, low = 0;
std::array<std::uint8_t, 128> idBlock{};
// The suffix -0 selects device index 0, the only device the fixture serves.
const CameraDescriptor kCamera0 = descriptorNamed("USB Camera-0");

// Traced from the cases: SendCommand sends 0, its second argument, then its third, fourth and
// fifth arguments as two bytes each, high byte first, so 0x10001 and 0xABCDE keep only 0x0001 and
// 0xBCDE. SetRegister sends the same frame as SendI2C to 0x7A, and reading operations follow their
// write with one reply read.
INSTANTIATE_TEST_SUITE_P(Operations, CommandChannelWire,
                         testing::Values(WireCase{"SendCommandSetValue",
                                                  [] { return SendCommand(0, 8, 0x800, 0x1234, 0); },
                                                  {write({0, 8, 0x08, 0x00, 0x12, 0x34, 0, 0})}},
                                         WireCase{"SendCommandKeepsLow16Bits",
                                                  [] { return SendCommand(0, 18, 0x1830, 0x10001, 0xABCDE); },
                                                  {write({0, 18, 0x18, 0x30, 0x00, 0x01, 0xBC, 0xDE})}},
                                         WireCase{"SendCommandAuto",
                                                  [] { return SendCommand(0, 28, 0x81C, 1, 0); },
                                                  {write({0, 28, 0x08, 0x1C, 0, 1, 0, 0})}},
                                         WireCase{
                                             "ReceiveStatusLengthThreeInputTwelve",
                                             [] { return ReceiveStatus(0, 12, 0x1E08, &first, &second); },
                                             {write({0, 12, 0x1E, 0x08}, 3), readReply()}},
                                         WireCase{"GetCameraStatus",
                                                  [] { return GetCameraStatus(0, &statusWord); },
                                                  {write({0, 100}), readReply()}},
                                         WireCase{"SendI2C",
                                                  [] { return SendI2C(0, 0x7A, 0x20, 0x12, 0x34); },
                                                  {write({0x7A, 7, 0x20, 0x12, 0x34})}},
                                         WireCase{"ReceiveI2C",
                                                  [] { return ReceiveI2C(0, 0x7A, 1, &high, &low); },
                                                  {write({0x7A, 9, 1}), readReply()}},
                                         WireCase{"SendI2COneDataByte",
                                                  [] { return SendI2C_OneDataByte(0, 0x7A, 5, 0x09); },
                                                  {write({0x7A, 10, 5, 0x09})}},
                                         WireCase{"SetRegister",
                                                  [] { return SetRegister(&kCamera0, 0x21, 0xBEEF); },
                                                  {write({0x7A, 7, 0x21, 0xBE, 0xEF})}},
                                         WireCase{"IdentificationIsTwoExchangesAtOffsets0And64",
                                                  [] { return USBGetCameraID(&kCamera0, idBlock.data()); },
                                                  {write({0, 11, 0, 0, 64}), readReply(),
                                                   write({0, 11, 0, 64, 64}), readReply()}}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(CommandChannel, RepliesAreReadInTheirByteOrder) {
    std::uint32_t a = 0, b = 0, status = 0;
    std::uint8_t h = 0, l = 0;
    // 0x800 is not an identification command, so the reply is the fixed pattern 11 22 33 44 55 66
    // 77 88 followed by zeros.
    ASSERT_EQ(ReceiveStatus(0, 12, 0x800, &a, &b), 1);
    EXPECT_EQ(a, 0x44332211u) << "bytes 0 to 3, little-endian";
    EXPECT_EQ(b, 0x88776655u) << "bytes 4 to 7, little-endian";
    // The same pattern read as one big-endian word gives 0x11223344, unlike ReceiveStatus's
    // little-endian words.
    ASSERT_EQ(GetCameraStatus(0, &status), 1);
    EXPECT_EQ(status, 0x11223344u) << "status word, big-endian";
    ASSERT_EQ(ReceiveI2C(0, 0x7A, 1, &h, &l), 1);
    EXPECT_EQ(h, 0x11);
    EXPECT_EQ(l, 0x22);
}

TEST_F(CommandChannel, IdentificationBlockIsReturnedWhole) {
    // Two bytes beyond the 128 are filled with 0xEE so that a write past the block shows up.
    std::array<std::uint8_t, 130> buffer{};
    buffer.fill(0xEE);
    ASSERT_EQ(USBGetCameraID(&kCamera0, buffer.data()), 1);
    // The replies at offsets 0 and 64 each hold offset + i, so together the 128 bytes read 0, 1,
    // ..., 127.
    for (unsigned i = 0; i < 128; ++i) {
        ASSERT_EQ(buffer[i], i) << "byte " << i;
    }
    EXPECT_EQ(buffer[128], 0xEE) << "exactly 128 bytes are written";
}

// A failed write leaves the outputs untouched; a failed reply read leaves them zero.
TEST_F(CommandChannel, FailedWriteLeavesOutputsUntouched) {
    // Every command write is now answered with result 0, while reads would still succeed.
    failWrite = true;
    // Outputs start at 7 so that any write to them, even of zero, is caught.
    std::uint32_t a = 7, b = 7, status = 7;
    std::uint8_t h = 7, l = 7;
    std::array<std::uint8_t, 128> block{};
    block.fill(7);
    EXPECT_EQ(ReceiveStatus(0, 12, 0x800, &a, &b), 0);
    EXPECT_EQ(GetCameraStatus(0, &status), 0);
    EXPECT_EQ(ReceiveI2C(0, 0x7A, 1, &h, &l), 0);
    EXPECT_EQ(USBGetCameraID(&kCamera0, block.data()), 0);
    EXPECT_EQ(SendCommand(0, 8, 0x800, 1, 0), 0);
    EXPECT_EQ(SendI2C(0, 0x7A, 1, 0, 0), 0);
    EXPECT_EQ(SendI2C_OneDataByte(0, 0x7A, 1, 0), 0);
    EXPECT_EQ(SetRegister(&kCamera0, 1, 0), 0);
    EXPECT_EQ((std::array<unsigned, 5>{a, b, status, h, l}), (std::array<unsigned, 5>{7, 7, 7, 7, 7}));
    EXPECT_EQ(block[0], 7);
    // Any reply read here would mean an operation went on after its write failed.
    for (const Request& request : requests()) {
        EXPECT_EQ(request.code, kWrite) << "no reply is read after a failed write";
    }
}

TEST_F(CommandChannel, FailedReplyReadLeavesOutputsZero) {
    // Writes succeed but every reply read fails, so each reading operation gets as far as its
    // read.
    failRead = true;
    std::uint32_t a = 7, b = 7, status = 7;
    std::uint8_t h = 7, l = 7;
    std::array<std::uint8_t, 128> block{};
    block.fill(7);
    EXPECT_EQ(ReceiveStatus(0, 12, 0x800, &a, &b), 0);
    EXPECT_EQ(GetCameraStatus(0, &status), 0);
    EXPECT_EQ(ReceiveI2C(0, 0x7A, 1, &h, &l), 0);
    EXPECT_EQ((std::array<unsigned, 5>{a, b, status, h, l}), (std::array<unsigned, 5>{0, 0, 0, 0, 0}));
    EXPECT_EQ(USBGetCameraID(&kCamera0, block.data()), 0);
    // The block is not overwritten piecemeal: with the first read failing, even its first byte
    // keeps 7.
    EXPECT_EQ(block[0], 7) << "the identification block is handed over only when whole";
}

TEST_F(CommandChannel, IdentificationNeedsRoomFor128Bytes) {
    static const std::uint8_t readOnly[128] = {};
    // Neither a read-only block nor a null pointer leads to any frame, as the empty request list
    // below checks.
    EXPECT_EQ(USBGetCameraID(&kCamera0, const_cast<std::uint8_t*>(readOnly)), 0);
    EXPECT_EQ(USBGetCameraID(&kCamera0, nullptr), 0);
    EXPECT_TRUE(requests().empty());
}

TEST_F(CommandChannel, ResetOpensAndClosesWithoutSendingAndAnswersZero) {
    EXPECT_EQ(USBReset(&kCamera0), 0);
    // The one connection from enumeration plus one from USBReset makes two, yet no frame is sent.
    EXPECT_EQ(camera.waitForConnections(2), 2);
    EXPECT_TRUE(requests().empty());
}

TEST_F(CommandChannel, NamesWithoutAValidSuffixTouchNoDevice) {
    int before = camera.connections();
    std::array<std::uint8_t, 128> block{};
    // No dash, a digit out of range and a letter after the dash each leave the name without a
    // device index.
    for (const char* name : {"USB Camera", "USB Camera-8", "USB Camera-x"}) {
        CameraDescriptor descriptor = descriptorNamed(name);
        EXPECT_EQ(USBControlLink(&descriptor), 0) << name;
        EXPECT_EQ(USBGetCameraID(&descriptor, block.data()), 0) << name;
        EXPECT_EQ(SetRegister(&descriptor, 1, 1), 0) << name;
        EXPECT_EQ(USBReset(&descriptor), 0) << name;
    }
    // Indexes below 0 or above 7 are refused the same way.
    for (int8_t index : {int8_t{-1}, int8_t{8}}) {
        std::uint32_t a = 0, b = 0;
        EXPECT_EQ(SendCommand(index, 8, 1, 1, 0), 0);
        EXPECT_EQ(ReceiveStatus(index, 12, 1, &a, &b), 0);
    }
    // An unchanged connection count shows none of these calls opened the device.
    EXPECT_EQ(camera.connections(), before);
}

// With no device enumerated, a name with a valid suffix still gives a nonzero link and
// USBDeviceSWReset still returns 1, while calls that need a reply fail and leave status at its old
// value 5.
TEST(CommandChannelWithoutCamera, LinkIsValidForAnySuffixZeroToSeven) {
    TempDir empty;
    ScopedEnv devices("LINKWELL_DEVICE_DIR", empty.path());
    EXPECT_EQ(linkwell::enumerateDevices(), 0);
    CameraDescriptor descriptor = descriptorNamed("USB Camera-3");
    EXPECT_NE(USBControlLink(&descriptor), 0);
    EXPECT_EQ(USBDeviceSWReset(&descriptor), 1);
    EXPECT_EQ(USBGetData(0, 0, &descriptor), 0);
    std::array<std::uint8_t, 128> block{};
    EXPECT_EQ(USBGetCameraID(&descriptor, block.data()), 0);
    std::uint32_t status = 5;
    EXPECT_EQ(GetCameraStatus(3, &status), 0);
    EXPECT_EQ(status, 5u);
}

// A peer that breaks off or answers nonsense makes the request fail, with zero outputs.
TEST(CommandChannelBadPeer, BrokenRepliesFailCleanly) {
    TempDir dir;
    ScopedEnv devices("LINKWELL_DEVICE_DIR", dir.path());
    std::atomic<int> mode{0};
    // Only reply reads are disrupted; the command writes get a default answer.
    FakeDevice camera(dir.file("cam-0001"), [&mode](const Frame& frame) {
        Answer answer;
        if (frame.code != kRead) {
            return answer;
        }
        switch (mode.load()) {
            // The device closes the connection instead of answering.
            case 0:
                answer.closeInstead = true;
                break;
            case 1:
                // The reply announces 64 bytes but carries only two before the connection closes.
                answer.rawReply = concat({le32(1), le32(64), {0x12, 0x34}});
                answer.closeAfter = true;
                break;
            default:
                // The reply announces 65 bytes, one more than the 64 the read asks for.
                answer.rawReply = concat({le32(1), le32(65)});
                break;
        }
        return answer;
    });
    testing::internal::CaptureStdout();
    ASSERT_EQ(linkwell::enumerateDevices(), 1);
    testing::internal::GetCapturedStdout();
    for (int m = 0; m < 3; ++m) {
        mode = m;
        // Outputs start at 9 so the check below shows they were set to zero, not just left alone.
        std::uint32_t a = 9, b = 9;
        EXPECT_EQ(ReceiveStatus(0, 12, 0x800, &a, &b), 0) << "mode " << m;
        EXPECT_EQ(a, 0u) << "mode " << m;
        EXPECT_EQ(b, 0u) << "mode " << m;
    }
}

}  // namespace
