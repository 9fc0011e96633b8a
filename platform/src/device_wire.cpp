/*
 * Encodes the fields of device frames and moves whole buffers over a socket within a deadline.
 * Fields are 32-bit little-endian. A Deadline is a steady-clock instant, or empty for no limit,
 * and sendAll and receiveAll wait for readiness with poll before each transfer, so all their waits
 * together stay within it.
 */
#include "platform/device_wire.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <poll.h>
#include <sys/socket.h>

namespace platform {

// Least significant byte first: 0x11223344 is stored as 44 33 22 11.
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
    // The result must be 0 or 1; with outputCapacity 16, a reply that claims 20 returned bytes is
    // refused.
    if (header.result > 1 || header.returned > outputCapacity) {
        return std::nullopt;
    }
    return header;
}

// A negative timeout means no limit; 0 gives a deadline that is already reached, so any wait on it
// fails at once.
Deadline deadlineAfter(int timeoutMs) {
    if (timeoutMs < 0) {
        return std::nullopt;
    }
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
}

namespace {

// Waits until `fd` is ready for `events` or the deadline has passed; false on silence past the deadline
// or an error.
bool waitReady(int fd, short events, const Deadline& deadline) {
    for (;;) {
        int waitMs = -1;
        if (deadline) {
            // Rounded up, so 0.3 ms left waits 1 ms instead of becoming a poll that returns at
            // once; clamped so it fits in poll's int.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return false;
            }
            waitMs = static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), INT32_MAX));
        }
        pollfd watch{fd, events, 0};
        int ready = ::poll(&watch, 1, waitMs);
        // An interrupted poll starts again, with the time left recomputed from the same deadline.
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // Readiness includes hang-up and error, which the following send or receive then reports
        // as a failure.
        return ready > 0;
    }
}

}  // namespace

bool sendAll(int fd, const void* data, std::size_t length, const Deadline& deadline) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (length > 0) {
        if (deadline && !waitReady(fd, POLLOUT, deadline)) {
            return false;
        }
        // With a deadline the send takes only what fits now, so that it never blocks past it.
        ssize_t sent = ::send(fd, bytes, length, MSG_NOSIGNAL | (deadline ? MSG_DONTWAIT : 0));
        // EAGAIN is retried only for the MSG_DONTWAIT send and goes back to waiting; a send of 0
        // bytes counts as a failure.
        if (sent < 0 && (errno == EINTR || (deadline && (errno == EAGAIN || errno == EWOULDBLOCK)))) {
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

bool receiveAll(int fd, void* data, std::size_t length, const Deadline& deadline) {
    auto* bytes = static_cast<std::uint8_t*>(data);
    while (length > 0) {
        // Even without a deadline the wait is made, with no time limit.
        if (!waitReady(fd, POLLIN, deadline)) {
            return false;  // error or silence past the deadline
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

bool receiveAll(int fd, void* data, std::size_t length, int timeoutMs) {
    return receiveAll(fd, data, length, deadlineAfter(timeoutMs));
}

}  // namespace platform
