#include "control_server.h"

#include <system_error>
#include <vector>

#include <unistd.h>

#include "control_frame_io.h"
#include "platform/device_wire.h"
#include "platform/ipc/peer_credentials.h"
#include "socket_listener.h"

namespace camsim {

namespace {

// How long a connected client may take to send its request.
constexpr int kRequestTimeoutMs = 5000;

// The request on a connection; nullopt when the client sent a malformed one (or none, or too late).
std::optional<ControlRequest> receiveRequest(int fd) {
    std::optional<std::vector<std::uint8_t>> payload = receiveControlPayload(fd, kRequestTimeoutMs);
    return payload ? decodeControlRequest(*payload) : std::nullopt;
}

}  // namespace

std::unique_ptr<ControlServer> ControlServer::listen(const std::string& directory, const std::string& name,
                                                     std::string& error) {
    std::unique_ptr<SocketListener> listener = SocketListener::open(directory, name, error);
    return listener ? std::unique_ptr<ControlServer>(new ControlServer(std::move(listener))) : nullptr;
}

ControlServer::ControlServer(std::unique_ptr<SocketListener> listener) : listener_(std::move(listener)) {}

ControlServer::~ControlServer() {
    listener_->stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool ControlServer::start(Handler handler, std::string& error) {
    handler_ = std::move(handler);
    try {
        thread_ = std::thread([this] { acceptRequests(); });
    } catch (const std::system_error& failure) {
        error = "cannot start answering " + listener_->path() + ": " + failure.what();
        return false;
    }
    return true;
}

void ControlServer::acceptRequests() {
    for (int fd = listener_->accept(); fd >= 0; fd = listener_->accept()) {
        answer(fd);
        ::close(fd);
    }
}

void ControlServer::answer(int fd) {
    if (!platform::peerIsSameUser(fd)) {
        return;  // another user's process gets nothing, not even a refusal
    }
    std::optional<ControlRequest> request = receiveRequest(fd);
    ControlReply reply = request ? handler_(*request) : ControlReply{false, "malformed request"};
    std::vector<std::uint8_t> frame = encodeControlReply(reply);
    platform::sendAll(fd, frame.data(), frame.size());  // a client that went away misses its answer
}

}  // namespace camsim
