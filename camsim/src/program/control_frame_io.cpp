/*
 * Moves whole control frames over a socket with non-blocking send and recv, and waits with poll
 * between partial transfers. Each call fixes one deadline from its timeout, and every wait uses
 * only what remains of it, so the bound covers the whole frame rather than each chunk. Receiving
 * reads the 4-byte length, checks it against the limit before allocating, then reads exactly that
 * many payload bytes.
 */
#include "control_frame_io.h"

#include <array>
#include <cerrno>
#include <chrono>

#include <poll.h>
#include <sys/socket.h>

#include "control_protocol.h"

namespace camsim {

namespace {

using Clock = std::chrono::steady_clock;

// Waits until `fd` is ready for `events` or the deadline passes; false on the deadline or an error.
bool awaitReady(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        // Rounding up keeps a sub-millisecond remainder from truncating to 0. For example, 0.3 ms
        // left gives a 1 ms poll instead of an early timeout.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return false;
        }
        pollfd watch{fd, events, 0};
        int ready = ::poll(&watch, 1, static_cast<int>(left));
        // An interrupted poll is retried with the remaining time recomputed, so the deadline still
        // holds.
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // A return of 0 is the timeout and a negative return is an error; both give false. Hang-up
        // or error events also count as ready, and the following recv or send reports them.
        return ready > 0;
    }
}

bool receiveBefore(int fd, std::uint8_t* data, std::size_t length, Clock::time_point deadline) {
    while (length > 0) {
        if (!awaitReady(fd, POLLIN, deadline)) {
            return false;
        }
        // MSG_DONTWAIT keeps recv from blocking past the deadline if the readiness poll reported
        // has gone stale.
        ssize_t got = ::recv(fd, data, length, MSG_DONTWAIT);
        // A spurious wakeup loops back to poll with the remaining time.
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (got <= 0) {
            return false;  // closed by the peer, or an error
        }
        data += got;
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> receiveControlPayload(int fd, int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::array<std::uint8_t, kControlLengthSize> length{};
    if (!receiveBefore(fd, length.data(), length.size(), deadline)) {
        return std::nullopt;
    }
    // The announced length is checked before the vector is sized, so an oversized value never
    // causes a large allocation.
    std::optional<std::uint32_t> payloadLength = decodeControlLength(length);
    if (!payloadLength) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> payload(*payloadLength);
    // A zero-length payload returns an empty vector without reading again.
    if (!payload.empty() && !receiveBefore(fd, payload.data(), payload.size(), deadline)) {
        return std::nullopt;
    }
    return payload;
}

bool sendControlFrame(int fd, const std::vector<std::uint8_t>& frame, int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::uint8_t* data = frame.data();
    std::size_t length = frame.size();
    while (length > 0) {
        // MSG_NOSIGNAL makes a peer that has closed produce an error return instead of SIGPIPE.
        ssize_t sent = ::send(fd, data, length, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        // The code sends first and polls only once the socket's buffer is full.
        if (sent < 0 && errno == EAGAIN) {
            if (!awaitReady(fd, POLLOUT, deadline)) {
                return false;
            }
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        data += sent;
        length -= static_cast<std::size_t>(sent);
    }
    return true;
}

}  // namespace camsim
