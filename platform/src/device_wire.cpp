#include "platform/device_wire.h"

#include <cerrno>

#include <poll.h>
#include <sys/socket.h>

namespace platform {

void putU32(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
    at[2] = static_cast<std::uint8_t>(value >> 16);
    at[3] = static_cast<std::uint8_t>(value >> 24);
}

std::uint32_t getU32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

RequestHeader decodeRequestHeader(const std::uint8_t (&bytes)[kFrameHeaderSize]) {
    return {getU32(bytes), getU32(bytes + 4), getU32(bytes + 8)};
}

std::optional<ReplyHeader> decodeReplyHeader(const std::uint8_t (&bytes)[kReplyHeaderSize],
                                             std::uint32_t outputCapacity) {
    ReplyHeader header{getU32(bytes), getU32(bytes + 4)};
    if (header.result > 1 || header.returned > outputCapacity) {
        return std::nullopt;
    }
    return header;
}

bool sendAll(int fd, const void* data, std::size_t length) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (length > 0) {
        ssize_t sent = ::send(fd, bytes, length, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        bytes += sent;
        length -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool receiveAll(int fd, void* data, std::size_t length, int timeoutMs) {
    auto* bytes = static_cast<std::uint8_t*>(data);
    while (length > 0) {
        pollfd watch{fd, POLLIN, 0};
        int ready = ::poll(&watch, 1, timeoutMs);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;  // error or silence past the bound
        }
        ssize_t got = ::recv(fd, bytes, length, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;  // closed by the peer, or an error
        }
        bytes += got;
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace platform
