#include "camera_server.h"

#include <cstdio>
#include <new>
#include <system_error>

#include <sys/socket.h>
#include <unistd.h>

#include "camsim/flash_file.h"

namespace camsim {

namespace {

template <typename Map, typename Key>
std::optional<typename Map::mapped_type> lookup(const Map& map, Key key) {
    auto at = map.find(key);
    return at == map.end() ? std::nullopt : std::optional<typename Map::mapped_type>(at->second);
}

std::optional<std::uint32_t> lookupFeature(const std::map<std::uint16_t, std::uint32_t>& map,
                                           std::uint32_t identifier) {
    return identifier > 0xFFFF ? std::nullopt : lookup(map, static_cast<std::uint16_t>(identifier));
}

}  // namespace

std::unique_ptr<CameraServer> CameraServer::plug(const Model& model, const FlashImage& flash,
                                                 const std::string& directory, const std::string& name,
                                                 const std::string& flashFile, std::string& error) {
    CameraState state = initialCameraState(model);
    state.flash = FlashMemory(flash);
    if (!flashFile.empty()) {
        FlashFileResult stored = openFlashFile(flashFile, flash);
        if (!stored.image) {
            error = stored.error;
            return nullptr;
        }
        state.flash = FlashMemory(*stored.image);
    }
    std::unique_ptr<SocketListener> listener = SocketListener::open(directory, name, error);
    if (!listener) {
        return nullptr;
    }
    std::unique_ptr<CameraServer> server(
        new CameraServer(model, std::move(state), flashFile, name, std::move(listener)));
    try {
        server->acceptThread_ = std::thread([raw = server.get()] { raw->acceptConnections(); });
    } catch (const std::system_error& failure) {
        error = std::string("cannot start serving ") + server->socketPath_ + ": " + failure.what();
        return nullptr;  // the server's destructor removes the socket
    }
    return server;
}

CameraServer::CameraServer(const Model& model, CameraState initialState, std::string flashFile,
                           std::string name, std::unique_ptr<SocketListener> listener)
    : model_(model),
      flashFile_(std::move(flashFile)),
      name_(std::move(name)),
      socketPath_(listener->path()),
      listener_(std::move(listener)),
      state_(std::move(initialState)) {}

CameraServer::~CameraServer() {
    unplug();
}

bool CameraServer::unplug() {
    bool wasPlugged = plugged_.exchange(false);
    if (stopped_.exchange(true)) {
        return wasPlugged;
    }
    if (acceptThread_.joinable()) {
        listener_->stop();
        acceptThread_.join();
    } else {
        withdraw();
    }
    for (Connection& connection : connections_) {
        connection.thread.join();
        ::close(connection.fd);
    }
    connections_.clear();
    std::lock_guard lock(mutex_);
    saveFlash();  // makes good a save that failed before; the reason went to standard error
    return wasPlugged;
}

void CameraServer::withdraw() {
    listener_->close();  // connections still waiting to be accepted are refused
    for (Connection& connection : connections_) {
        ::shutdown(connection.fd, SHUT_RDWR);  // wakes the connection's thread wherever it waits
    }
}

void CameraServer::acceptConnections() {
    for (int fd = listener_->accept(); fd >= 0; fd = listener_->accept()) {
        joinFinishedConnections();
        Connection& connection = connections_.emplace_back();
        connection.fd = fd;
        try {
            connection.thread = std::thread([this, &connection] { serve(connection); });
        } catch (const std::system_error&) {
            ::close(fd);  // no thread to serve it: the client sees the connection end
            connections_.pop_back();
        }
    }
    plugged_.store(false);  // also when waiting failed: a camera nobody can reach is unplugged
    withdraw();
}

void CameraServer::joinFinishedConnections() {
    for (auto it = connections_.begin(); it != connections_.end();) {
        if (it->finished.load()) {
            it->thread.join();
            ::close(it->fd);
            it = connections_.erase(it);
        } else {
            ++it;
        }
    }
}

void CameraServer::serve(Connection& connection) {
    ConnectionState state;
    for (;;) {
        std::uint8_t headerBytes[platform::kFrameHeaderSize];
        if (!platform::receiveAll(connection.fd, headerBytes, sizeof(headerBytes), -1)) {
            break;
        }
        platform::RequestHeader header = platform::decodeRequestHeader(headerBytes);
        if (header.inputLength > platform::kMaxFrameBytes ||
            header.outputCapacity > platform::kMaxFrameBytes) {
            break;  // not a frame this protocol can carry: the peer is out of step
        }
        std::vector<std::uint8_t> input;
        try {
            input.resize(header.inputLength);
        } catch (const std::bad_alloc&) {
            break;  // no room for the request: the connection ends as for any request it cannot take
        }
        if (!input.empty() && !platform::receiveAll(connection.fd, input.data(), input.size(), -1)) {
            break;
        }
        std::optional<Response> response = answer(state, header, std::move(input));
        if (!response) {
            break;
        }
        std::vector<std::uint8_t> reply = platform::encodeReply(response->done, response->output);
        if (!platform::sendAll(connection.fd, reply.data(), reply.size())) {
            break;
        }
    }
    ::shutdown(connection.fd, SHUT_RDWR);  // the peer sees the end at once; the descriptor closes on join
    connection.finished.store(true);
}

std::optional<Response> CameraServer::answer(ConnectionState& connection,
                                             const platform::RequestHeader& header,
                                             std::vector<std::uint8_t> input) {
    std::lock_guard lock(mutex_);
    if (!plugged_.load()) {
        return std::nullopt;  // pulled out: nothing answers any more
    }
    log_.push_back({header.code, std::move(input), header.outputCapacity});
    const std::vector<std::uint8_t>& bytes = log_.back().input;
    if (unplugPending_) {
        unplugPending_ = false;
        plugged_.store(false);
        listener_->removeName();  // gone before the caller learns that its request failed
        listener_->stop();        // the accept thread closes the other connections
        return std::nullopt;
    }
    if (dropPending_) {
        dropPending_ = false;
        return std::nullopt;
    }
    if (failuresPending_ > 0) {
        if (successesBeforeFailures_ == 0) {
            --failuresPending_;
            return Response{};
        }
        --successesBeforeFailures_;
    }
    std::uint64_t flashBefore = state_.flash.revision();
    Response response = handleRequest(state_, connection, header.code, bytes, header.outputCapacity);
    if (state_.flash.revision() != flashBefore && !saveFlash()) {
        connection.reply = {};  // failed like any failed command; the change stays, but not past a restart
        return Response{};
    }
    return response;
}

bool CameraServer::saveFlash() {
    if (flashFile_.empty()) {
        return true;
    }
    if (auto error = saveFlashFile(flashFile_, state_.flash.image())) {
        std::fprintf(stderr, "camsim: cannot save the flash of %s: %s\n", socketPath_.c_str(),
                     error->c_str());
        return false;
    }
    return true;
}

std::vector<RecordedRequest> CameraServer::requests() const {
    std::lock_guard lock(mutex_);
    return log_;
}

void CameraServer::clearRequests() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

void CameraServer::failNextRequests(int count) {
    failRequestsAfter(0, count);
}

void CameraServer::failRequestsAfter(int succeeding, int count) {
    std::lock_guard lock(mutex_);
    successesBeforeFailures_ = succeeding > 0 ? succeeding : 0;
    failuresPending_ = count > 0 ? count : 0;
}

void CameraServer::dropConnectionOnNextRequest() {
    std::lock_guard lock(mutex_);
    dropPending_ = true;
}

void CameraServer::unplugOnNextRequest() {
    std::lock_guard lock(mutex_);
    unplugPending_ = true;
}

void CameraServer::setStatusWord(std::uint32_t status) {
    std::lock_guard lock(mutex_);
    state_.statusWord = status;
}

void CameraServer::setInputSignals(std::uint8_t lines) {
    std::lock_guard lock(mutex_);
    state_.inputSignals = lines;
}

void CameraServer::failNextErase() {
    std::lock_guard lock(mutex_);
    state_.flash.failNextErase();
}

void CameraServer::holdNextEraseBusy(int polls) {
    std::lock_guard lock(mutex_);
    state_.flash.holdNextEraseBusy(polls);
}

std::optional<std::uint16_t> CameraServer::i2cRegister(std::uint8_t deviceAddress, std::uint8_t reg) const {
    std::lock_guard lock(mutex_);
    return deviceAddress == kRegisterDeviceAddress ? lookup(state_.registers, reg) : std::nullopt;
}

std::optional<std::uint32_t> CameraServer::featureValue(std::uint32_t identifier) const {
    std::lock_guard lock(mutex_);
    return lookupFeature(state_.featureValues, identifier);
}

std::optional<std::uint32_t> CameraServer::featureOnOff(std::uint32_t identifier) const {
    std::lock_guard lock(mutex_);
    return lookupFeature(state_.featureOnOff, identifier);
}

std::optional<std::uint32_t> CameraServer::featureAuto(std::uint32_t identifier) const {
    std::lock_guard lock(mutex_);
    return lookupFeature(state_.featureAuto, identifier);
}

int CameraServer::fifoResets() const {
    std::lock_guard lock(mutex_);
    return state_.fifoResets;
}

std::uint32_t CameraServer::currentFormat() const {
    std::lock_guard lock(mutex_);
    return state_.currentFormat;
}

CameraWindow CameraServer::window() const {
    std::lock_guard lock(mutex_);
    return state_.window;
}

std::uint8_t CameraServer::outputSignals() const {
    std::lock_guard lock(mutex_);
    return state_.outputSignals;
}

std::vector<ReceivedTable> CameraServer::tables() const {
    std::lock_guard lock(mutex_);
    return state_.tables;
}

FlashImage CameraServer::flashImage() const {
    std::lock_guard lock(mutex_);
    return state_.flash.image();
}

std::vector<std::uint8_t> CameraServer::flashBlock(std::uint32_t block) const {
    std::lock_guard lock(mutex_);
    if (block >= kFlashBlockCount) {
        return {};
    }
    const FlashBlock& bytes = state_.flash.image()[block];
    return {bytes.begin(), bytes.end()};
}

bool CameraServer::setFlashBlock(std::uint32_t block, std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    return state_.flash.replaceBlock(block, bytes) && saveFlash();
}

}  // namespace camsim
