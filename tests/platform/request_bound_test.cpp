// A control request is bounded as a whole: a camera that trickles its reply, or reads a request a little
// at a time, cannot hold the caller past the request's time limit, however often a byte moves.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/device_socket.h"
#include "platform/device_wire.h"
#include "test_support.h"

namespace {

using testsupport::TempDir;

constexpr int kRequestBoundMs = 1000;
constexpr auto kTrickle = std::chrono::milliseconds(150);  // far less than the bound between two bytes

// A camera that serves one connection slowly: it takes in the request `readChunk` bytes at a time and
// sends its 64-byte reply one byte at a time, pausing kTrickle before each step.
class TricklingCamera {
public:
    TricklingCamera(const std::string& path, std::size_t readChunk) : path_(path), readChunk_(readChunk) {
        listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof(address.sun_path) - 1);
        EXPECT_EQ(::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        EXPECT_EQ(::listen(listenFd_, 1), 0);
        thread_ = std::thread([this] { serve(); });
    }
    ~TricklingCamera() {
        done_ = true;
        ::shutdown(listenFd_, SHUT_RDWR);
        thread_.join();
        ::close(listenFd_);
        ::unlink(path_.c_str());
    }

private:
    void serve() {
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) {
            return;
        }
        std::uint8_t header[platform::kFrameHeaderSize];
        std::vector<std::uint8_t> chunk(readChunk_);
        std::size_t inputLeft = 0;
        if (platform::receiveAll(fd, header, sizeof(header), -1)) {
            inputLeft = platform::getU32(header + 4);
        }
        while (!done_ && inputLeft > 0) {
            std::this_thread::sleep_for(kTrickle);
            const ssize_t got = ::recv(fd, chunk.data(), std::min(inputLeft, chunk.size()), 0);
            if (got <= 0) {
                break;
            }
            inputLeft -= static_cast<std::size_t>(got);
        }
        std::vector<std::uint8_t> reply(platform::kReplyHeaderSize + 64, 0x11);
        platform::putU32(reply.data(), 1);
        platform::putU32(reply.data() + 4, 64);
        for (std::size_t sent = 0; !done_ && sent < reply.size(); ++sent) {
            std::this_thread::sleep_for(kTrickle);
            if (::send(fd, &reply[sent], 1, MSG_NOSIGNAL) != 1) {
                break;
            }
        }
        ::close(fd);
    }

    std::string path_;
    std::size_t readChunk_;
    int listenFd_ = -1;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

struct TrickleCase {
    const char* name;
    std::size_t inputBytes;  // the request's input
    std::size_t readChunk;   // what the camera takes in at a time
};

TEST(RequestBound, ATricklingCameraCannotHoldARequestPastItsBound) {
    const TrickleCase cases[] = {
        {"a reply that comes one byte at a time", 8, 8},
        {"a request taken in a little at a time", 8u << 20, 256u << 10},
    };
    for (const TrickleCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TricklingCamera camera(dir.file("cam"), c.readChunk);
        const int handle = platform::openDevice(dir.file("cam"), kRequestBoundMs);
        ASSERT_GE(handle, 0);
        const std::vector<std::uint8_t> input(c.inputBytes, 0x22);
        std::array<std::uint8_t, 64> output{};
        EXPECT_FALSE(platform::deviceControl(handle, platform::kIoctlReadReply, input.data(),
                                             static_cast<std::uint32_t>(input.size()), output.data(), 64,
                                             nullptr, kRequestBoundMs))
            << "the whole exchange takes far longer than the bound, though each byte comes in time";
        platform::closeDevice(handle);
    }
}

}  // namespace
