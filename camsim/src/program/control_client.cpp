/*
 * Runs one client exchange on the control socket. It opens the socket, checks that the peer runs
 * as the same user, and sends the encoded request within kSendTimeoutMs. It then waits up to
 * kAnswerTimeoutMs for a frame and decodes it as a reply. Every failure becomes an error text
 * naming the socket path, and the descriptor is closed on each path after a successful open.
 */
#include "control_client.h"

#include <vector>

#include "control_frame_io.h"
#include "platform/device_socket.h"
#include "platform/ipc/peer_credentials.h"

namespace camsim {

namespace {

// How long the serving camsim may take to take the request, and to carry it out and answer (plugging
// creates a flash file).
constexpr int kSendTimeoutMs = 10000;
constexpr int kAnswerTimeoutMs = 30000;

// A frame that never arrives and a frame that arrives but is not a well-formed reply give
// different messages.
ControlExchange receiveReply(int fd, const std::string& socketPath) {
    std::optional<std::vector<std::uint8_t>> payload = receiveControlPayload(fd, kAnswerTimeoutMs);
    if (!payload) {
        return {std::nullopt, "no reply from the camsim at " + socketPath};
    }
    std::optional<ControlReply> reply = decodeControlReply(*payload);
    if (!reply) {
        return {std::nullopt, "malformed reply from the camsim at " + socketPath};
    }
    return {reply, {}};
}

}  // namespace

ControlExchange exchangeControl(const std::string& socketPath, const ControlRequest& request) {
    int fd = platform::openDevice(socketPath);
    if (fd < 0) {
        return {std::nullopt, "no camsim is running (nothing answers at " + socketPath + ")"};
    }
    ControlExchange exchange;
    std::vector<std::uint8_t> frame = encodeControlRequest(request);
    // The same-user check comes before any byte is sent, so the request is never written to
    // another user's server.
    if (!platform::peerIsSameUser(fd)) {
        exchange.error = socketPath + " is served by another user";
    } else if (!sendControlFrame(fd, frame, kSendTimeoutMs)) {
        exchange.error = "no reply from the camsim at " + socketPath;
    } else {
        exchange = receiveReply(fd, socketPath);
    }
    // The socket is closed whichever branch ran, after the exchange result has been built.
    platform::closeDevice(fd);
    return exchange;
}

}  // namespace camsim
