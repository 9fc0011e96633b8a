// A test's own connection to a simulated camera's device socket, with the exchanges the tests make on it.
#pragma once

#include <optional>
#include <string>

#include "camsim/camera_state.h"
#include "camsim_requests.h"
#include "platform/device_socket.h"

namespace camsim::test {

// One open device handle, closed at the end of its scope.
class Handle {
public:
    explicit Handle(const std::string& path) : fd_(platform::openDevice(path)) {}
    ~Handle() { platform::closeDevice(fd_); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    bool open() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    bool write(const Bytes& input) {
        return platform::deviceControl(fd_, platform::kIoctlWriteCommand, input.data(),
                                       static_cast<std::uint32_t>(input.size()), nullptr, 0, nullptr);
    }
    // The 64-byte reply, or nothing when the read failed.
    std::optional<Bytes> reply() {
        Bytes input = replyInput();
        Bytes output(kReplySize);
        std::uint32_t returned = 0;
        if (!platform::deviceControl(fd_, platform::kIoctlReadReply, input.data(),
                                     static_cast<std::uint32_t>(input.size()), output.data(), kReplySize,
                                     &returned)) {
            return std::nullopt;
        }
        output.resize(returned);
        return output;
    }
    bool startStream(const Bytes& request) {
        return platform::deviceControl(fd_, platform::kIoctlStartStream, request.data(),
                                       static_cast<std::uint32_t>(request.size()), nullptr, 0, nullptr);
    }
    bool stopStream() {
        return platform::deviceControl(fd_, platform::kIoctlStopStream, nullptr, 0, nullptr, 0, nullptr);
    }
    // A video read offering `capacity` bytes: the bytes delivered, or nothing when it failed. It waits
    // for the reply at most `timeoutMs` (negative: for ever).
    std::optional<Bytes> readVideo(std::uint32_t capacity, int timeoutMs = platform::kDefaultReplyTimeoutMs) {
        Bytes output(capacity);
        std::uint32_t returned = 0;
        if (!platform::deviceControl(fd_, platform::kIoctlReadVideo, nullptr, 0, output.data(), capacity,
                                     &returned, timeoutMs)) {
            return std::nullopt;
        }
        output.resize(returned);
        return output;
    }
    // A command write and the reply read that answers it; nothing when either failed.
    std::optional<Bytes> exchange(const Bytes& input) { return write(input) ? reply() : std::nullopt; }

    // Erases a flash block and writes up to 51 bytes at its start; true when every exchange was done and
    // the erase reported complete at the first poll.
    bool writeFlashStart(std::uint8_t block, const Bytes& chunk) {
        std::optional<Bytes> status;
        return write(flashInput(block, 1)) && (status = exchange(flashInput(block, 0))) &&
               (*status)[0] == 0 && (*status)[1] == block && write(flashWriteInput(block, 0, chunk));
    }
    // The first 64 bytes of a flash block.
    std::optional<Bytes> readFlashStart(std::uint8_t block) { return exchange(flashInput(block, 3, 0, 64)); }

private:
    int fd_;
};

}  // namespace camsim::test
