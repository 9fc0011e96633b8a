// The device-socket client against a minimal server of the test's own: exact frames on the wire, and
// every way a peer can misbehave ends in a failed request, never a crash or a hang.
#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/device_socket.h"
#include "test_support.h"

namespace {

using testsupport::Answer;
using testsupport::concat;
using testsupport::FakeDevice;
using testsupport::Frame;
using testsupport::le32;
using testsupport::TempDir;

// The sockets are created out of name order, and the expected list is in byte order, where "Zcam"
// comes before the lowercase names. The regular file cam-0000 would sort first but must be left
// out. A directory that does not exist gives an empty list, not an error.
TEST(DeviceSocket, ListsSocketsInNameOrderAndIgnoresOtherEntries) {
    TempDir dir;
    FakeDevice b(dir.file("cam-0002"));
    FakeDevice a(dir.file("cam-0001"));
    FakeDevice upper(dir.file("Zcam"));
    { std::ofstream(dir.file("cam-0000")) << "not a socket"; }
    EXPECT_EQ(platform::listDeviceSockets(dir.path()),
              (std::vector<std::string>{dir.file("Zcam"), dir.file("cam-0001"), dir.file("cam-0002")}));
    EXPECT_TRUE(platform::listDeviceSockets(dir.file("missing")).empty());
}

TEST(DeviceSocket, RequestAndReplyFramesOnTheWire) {
    TempDir dir;
    // The handler ignores the request frame and answers three bytes, fewer than the 64-byte buffer
    // offered, so the test can check that only the reply's length is written and output[3] keeps
    // its zero.
    FakeDevice device(dir.file("cam"), [](const Frame&) {
        Answer answer;
        answer.bytes = {0xAA, 0xBB, 0xCC};
        return answer;
    });
    int handle = platform::openDevice(device.path());
    ASSERT_GE(handle, 0);
    const std::uint8_t input[] = {1, 2, 3, 4, 5};
    std::array<std::uint8_t, 64> output{};
    std::uint32_t returned = 0;
    ASSERT_TRUE(
        platform::deviceControl(handle, 0x22204C, input, sizeof(input), output.data(), 64, &returned));
    EXPECT_EQ(returned, 3u);
    EXPECT_EQ(output[0], 0xAA);
    EXPECT_EQ(output[2], 0xCC);
    EXPECT_EQ(output[3], 0);
    platform::closeDevice(handle);

    // The fake device records each frame it received, so after closeDevice the test can see that
    // the request went out as one frame carrying the code, the five input bytes and the caller's
    // capacity of 64.
    auto frames = device.frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].code, 0x22204Cu);
    EXPECT_EQ(frames[0].input, (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(frames[0].outputCapacity, 64u);
}

// Each misbehaviour of the peer, and what the caller's buffer must look like afterwards.
struct Misbehaviour {
    const char* name;
    Answer answer;
    bool outputUntouched = true;  // false where part of the reply had already arrived
};

class DeviceSocketFailure : public testing::TestWithParam<Misbehaviour> {};

TEST_P(DeviceSocketFailure, RequestFailsAndOutputIsUntouched) {
    TempDir dir;
    Answer scripted = GetParam().answer;
    FakeDevice device(dir.file("cam"), [scripted](const Frame&) { return scripted; });
    int handle = platform::openDevice(device.path());
    ASSERT_GE(handle, 0);
    // The buffer is filled with 0x5A and returned starts at 99, so a failure that wrote anything,
    // or left the count unreset, shows up.
    std::array<std::uint8_t, 8> output{};
    output.fill(0x5A);
    std::uint32_t returned = 99;
    // The last argument is the request's time limit; it is what lets the NeverAnswers case end as
    // a failure instead of a hang.
    EXPECT_FALSE(platform::deviceControl(handle, 0x222050, nullptr, 0, output.data(), 8, &returned, 200));
    EXPECT_EQ(returned, 0u);
    // Only ClosesMidReply skips the buffer check: its header promises 8 bytes and 2 arrive, and
    // those may already be in the buffer.
    if (GetParam().outputUntouched) {
        for (auto byte : output) {
            EXPECT_EQ(byte, 0x5A);
        }
    }
    platform::closeDevice(handle);
}

Answer failedWithBytes() {
    Answer a;
    a.result = 0;
    a.bytes = {1, 2, 3};
    return a;
}
Answer closes() {
    Answer a;
    a.closeInstead = true;
    return a;
}
Answer silent() {
    Answer a;
    a.silent = true;
    return a;
}
Answer raw(std::vector<std::uint8_t> bytes) {
    Answer a;
    a.rawReply = std::move(bytes);
    return a;
}

// Each raw reply is a 32-bit result word built by le32, then a 32-bit length, then the payload.
// Result 2 is neither success nor failure, a length of 9 exceeds the 8-byte buffer, a length of 8
// is followed by only 2 bytes, and 3 bytes are less than a header.
INSTANTIATE_TEST_SUITE_P(
    Peers, DeviceSocketFailure,
    testing::Values(Misbehaviour{"ResultZero", failedWithBytes()},
                    Misbehaviour{"ClosesInsteadOfAnswering", closes()},
                    Misbehaviour{"NeverAnswers", silent()},
                    Misbehaviour{"ResultNeitherZeroNorOne", raw(concat({le32(2), le32(0)}))},
                    Misbehaviour{"MoreBytesThanAskedFor",
                                 raw(concat({le32(1), le32(9), std::vector<std::uint8_t>(9)}))},
                    Misbehaviour{"ClosesMidReply", raw(concat({le32(1), le32(8), {1, 2}})), false},
                    Misbehaviour{"HalfAHeader", raw({1, 0, 0})}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// What the system grants a socket buffer: Linux doubles the asked size (for its bookkeeping) up to
// twice the limit in /proc.
int grantedBufferBytes(const char* limitFile) {
    long limit = 0;
    std::ifstream(limitFile) >> limit;
    // If the limit file cannot be read, limit stays 0 and the expected size is 0. For example, a
    // limit of 100000 below the requested size gives 2 * 100000 = 200000.
    return 2 * static_cast<int>(std::min<long>(platform::kDeviceSocketBufferBytes, limit));
}

TEST(DeviceSocket, OpenedConnectionsHaveLargeBuffers) {
    TempDir dir;
    FakeDevice device(dir.file("cam"), [](const Frame&) { return Answer{}; });
    const int handle = platform::openDevice(dir.file("cam"));
    ASSERT_GE(handle, 0);
    int sendBytes = 0;
    int receiveBytes = 0;
    socklen_t size = sizeof(int);
    ASSERT_EQ(::getsockopt(handle, SOL_SOCKET, SO_SNDBUF, &sendBytes, &size), 0);
    ASSERT_EQ(::getsockopt(handle, SOL_SOCKET, SO_RCVBUF, &receiveBytes, &size), 0);
    EXPECT_EQ(sendBytes, grantedBufferBytes("/proc/sys/net/core/wmem_max"));
    EXPECT_EQ(receiveBytes, grantedBufferBytes("/proc/sys/net/core/rmem_max"));
    platform::closeDevice(handle);
}

TEST(DeviceSocket, OpenFailsWithoutAListener) {
    TempDir dir;
    std::string path = dir.file("cam");
    // A socket file nobody listens on: bound, then closed.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // copy writes no terminator, but address was zeroed and at most sizeof(sun_path) - 1 bytes are
    // copied, so the path stays terminated.
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    EXPECT_EQ(platform::openDevice(path), -1);
    EXPECT_EQ(platform::openDevice(dir.file("absent")), -1);
    // 200 characters do not fit in sun_path, so the open must fail rather than connect to a
    // truncated path.
    EXPECT_EQ(platform::openDevice(std::string(200, 'x')), -1);
    EXPECT_FALSE(platform::deviceControl(-1, 0x222050, nullptr, 0, nullptr, 0, nullptr));
}

TEST(DeviceSocket, OpenFailsInTimeWhenTheDeviceTakesNoMoreConnections) {
    TempDir dir;
    const std::string path = dir.file("cam");
    // A server that hangs: it listens but never accepts, so its backlog fills up.
    int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(server, 1), 0);
    std::vector<int> opened;
    int handle = 0;
    // At most 64 opens are tried, each with a 200 ms limit. handle starts at 0, so stopping at the
    // cap leaves it non-negative and the check below fails.
    while (opened.size() < 64 && (handle = platform::openDevice(path, 200)) >= 0) {
        opened.push_back(handle);
    }
    EXPECT_EQ(handle, -1) << "an open beyond the backlog fails instead of waiting for good";
    EXPECT_FALSE(opened.empty()) << "the backlog took the first ones";
    for (int fd : opened) {
        platform::closeDevice(fd);
    }
    ::close(server);
}

// The first reply has result 0 and carries two bytes. out[0] == 9 and a count of 1 show that those
// bytes did not end up ahead of the second reply. The first call also shows that a null returned
// pointer is accepted.
TEST(DeviceSocket, FailedRequestKeepsTheConnectionInStep) {
    TempDir dir;
    int calls = 0;
    FakeDevice device(dir.file("cam"), [&calls](const Frame&) {
        Answer a;
        if (++calls == 1) {
            a.result = 0;
            a.bytes = {7, 7};
        } else {
            a.bytes = {9};
        }
        return a;
    });
    int handle = platform::openDevice(device.path());
    std::uint8_t out[4] = {};
    EXPECT_FALSE(platform::deviceControl(handle, 1, nullptr, 0, out, 4, nullptr));
    std::uint32_t returned = 0;
    EXPECT_TRUE(platform::deviceControl(handle, 1, nullptr, 0, out, 4, &returned));
    EXPECT_EQ(returned, 1u);
    EXPECT_EQ(out[0], 9);
    platform::closeDevice(handle);
}

}  // namespace
