/*
 * Serves one simulated camera on its device socket. plug builds the camera's state, loading the
 * flash from a file when one is given, opens the listener and starts the accept thread. The accept
 * thread starts one thread per connection running serve. serve reads framed requests and passes
 * commands to answer and video reads to answerVideoRead. Camera state, fault flags, the log and
 * the transfer clock are all guarded by mutex_, and streamChanged_ wakes video reads that wait on
 * a hold or on the clock. unplug removes the name, wakes those reads, stops accepting, joins every
 * connection thread and saves the flash.
 */
#include "camera_server.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>
#include <system_error>
#include <utility>

#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include "camsim/flash_file.h"
#include "platform/device_socket.h"

namespace camsim {

namespace {

// Returns a copy of the mapped value, or nullopt when the key is absent.
template <typename Map, typename Key>
std::optional<typename Map::mapped_type> lookup(const Map& map, Key key) {
    auto at = map.find(key);
    return at == map.end() ? std::nullopt : std::optional<typename Map::mapped_type>(at->second);
}

// A reply: its header, then its bytes, handed to the socket together so that a video transfer goes out
// in as few calls as the socket's buffer allows.
bool sendReply(int fd, bool done, std::span<const std::uint8_t> bytes) {
    // The reply header is the done word (1 or 0) followed by the byte count, each written by
    // putU32.
    std::uint8_t header[platform::kReplyHeaderSize];
    platform::putU32(header, done ? 1u : 0u);
    platform::putU32(header + 4, static_cast<std::uint32_t>(bytes.size()));
    iovec parts[2] = {{header, sizeof(header)}, {const_cast<std::uint8_t*>(bytes.data()), bytes.size()}};
    msghdr message{};
    message.msg_iov = parts;
    // An empty reply sends only the header, so no zero-length part is handed to sendmsg.
    message.msg_iovlen = bytes.empty() ? 1 : 2;
    while (message.msg_iovlen > 0) {
        const ssize_t sent = ::sendmsg(fd, &message, MSG_NOSIGNAL);
        // An interrupted call is retried. Any other error, or 0 bytes sent, ends the reply with
        // false.
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        // Skip what went: whole parts, then the sent start of the next.
        auto left = static_cast<std::size_t>(sent);
        // Example: an 8-byte header and 1000 bytes of payload, of which sendmsg sent 500. The
        // header part is skipped (left becomes 492), then the payload part starts 492 bytes
        // further on with 508 bytes to go.
        while (message.msg_iovlen > 0 && left >= message.msg_iov->iov_len) {
            left -= message.msg_iov->iov_len;
            ++message.msg_iov;
            --message.msg_iovlen;
        }
        if (message.msg_iovlen > 0) {
            message.msg_iov->iov_base = static_cast<std::uint8_t*>(message.msg_iov->iov_base) + left;
            message.msg_iov->iov_len -= left;
        }
    }
    return true;
}

std::optional<std::uint32_t> lookupFeature(const std::map<std::uint16_t, std::uint32_t>& map,
                                           std::uint32_t identifier) {
    // The maps are keyed by u16, so a larger identifier is absent. Otherwise 0x10005 would be
    // truncated and find entry 5.
    return identifier > 0xFFFF ? std::nullopt : lookup(map, static_cast<std::uint16_t>(identifier));
}

}  // namespace

// The flash starts as `flash`. With a flash file, openFlashFile's image replaces it, and `flash`
// is passed to it as well. When the listener cannot open, `error` holds what SocketListener::open
// put there.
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
        // The thread gets a raw pointer, since the unique_ptr moves to the caller.
        server->acceptThread_ = std::thread([raw = server.get()] { raw->acceptConnections(); });
    } catch (const std::system_error& failure) {
        error = std::string("cannot start serving ") + server->socketPath_ + ": " + failure.what();
        // The acceptThread_ is not joinable here, so the destructor's unplug takes the withdraw
        // path.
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

// Returns whether the camera was plugged. stopped_ makes sure the teardown runs once, so a second
// call, or the destructor after an explicit unplug, returns at once.
bool CameraServer::unplug() {
    // The name goes first, as a device node vanishes with its device: whoever lists the cameras from
    // now on does not see one that no longer answers.
    if (listener_ != nullptr) {
        listener_->removeName();
    }
    bool wasPlugged = plugged_.exchange(false);
    // Reads blocked in awaitTransfer see plugged_ false and give up. Without this, joining their
    // connection threads could wait forever on a read held with no time limit.
    wakeVideoReads();
    if (stopped_.exchange(true)) {
        return wasPlugged;
    }
    if (acceptThread_.joinable()) {
        // stop makes accept return a negative value. The accept loop then ends and calls withdraw
        // itself, so connections_ is touched only by that thread until the join.
        listener_->stop();
        acceptThread_.join();
    } else {
        withdraw();
    }
    // Each thread is joined before its descriptor is closed, so the number cannot be reused while
    // the thread still reads from it.
    for (Connection& connection : connections_) {
        connection.thread.join();
        ::close(connection.fd);
    }
    connections_.clear();
    // saveFlash reads state_, which the mutex guards.
    std::lock_guard lock(mutex_);
    saveFlash();  // makes good a save that failed before; the reason went to standard error
    return wasPlugged;
}

// Refuses new connections and shuts down the open ones, so that each serve loop's receive fails
// and its thread finishes.
void CameraServer::withdraw() {
    listener_->close();  // connections still waiting to be accepted are refused
    for (Connection& connection : connections_) {
        ::shutdown(connection.fd, SHUT_RDWR);  // wakes the connection's thread wherever it waits
    }
}

void CameraServer::acceptConnections() {
    // The loop ends when accept returns a negative value, after stop or on a failure.
    for (int fd = listener_->accept(); fd >= 0; fd = listener_->accept()) {
        // Finished connections are reaped on each accept, so the list holds only live ones and the
        // threads that are still unjoined.
        joinFinishedConnections();
        platform::useLargeSocketBuffers(fd);
        // The connection's thread keeps a reference to this element, so it stays in connections_
        // until it is joined.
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
    wakeVideoReads();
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

// Handles requests one after another until the peer closes, a frame is out of bounds, or an answer
// says to drop the connection. The ConnectionState and the VideoOutput (renderer and transfer
// buffer, reused for each read) belong to this connection only.
void CameraServer::serve(Connection& connection) {
    ConnectionState state;
    VideoOutput video;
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
        // Video reads skip answer and so are never logged. answerVideoRead counts them instead.
        if (header.code == platform::kIoctlReadVideo) {
            std::optional<VideoAnswer> transfer = answerVideoRead(header.outputCapacity, video);
            if (!transfer || !sendReply(connection.fd, transfer->done, transfer->bytes)) {
                break;
            }
            continue;
        }
        std::optional<Response> response = answer(state, header, input);
        if (!response || !sendReply(connection.fd, response->done, response->output)) {
            break;
        }
    }
    ::shutdown(connection.fd, SHUT_RDWR);  // the peer sees the end at once; the descriptor closes on join
    // Set only after the shutdown, so joinFinishedConnections joins a thread that has stopped
    // touching the descriptor.
    connection.finished.store(true);
}

// Works in this order: plugged check, log, fault, handling, flash save, clock restart. Requests
// that fail or drop by injection are still logged. nullopt makes serve close the connection, and
// an empty Response is a failed command.
std::optional<Response> CameraServer::answer(ConnectionState& connection,
                                             const platform::RequestHeader& header,
                                             const std::vector<std::uint8_t>& input) {
    std::lock_guard lock(mutex_);
    if (!plugged_.load()) {
        return std::nullopt;  // pulled out: nothing answers any more
    }
    logRequest(header, input);
    switch (takeRequestFault()) {
        case Fault::Drop:
            return std::nullopt;
        case Fault::Fail:
            return Response{};
        case Fault::None:
            break;
    }
    // The flash revision changes only when a command changed the flash, so the file is written
    // only then.
    std::uint64_t flashBefore = state_.flash.revision();
    std::uint64_t streamBefore = state_.streamStarts;
    bool streaming = state_.stream.has_value();
    Response response = handleRequest(state_, connection, header.code, input, header.outputCapacity);
    if (state_.flash.revision() != flashBefore && !saveFlash()) {
        connection.reply = {};  // failed like any failed command; the change stays, but not past a restart
        return Response{};
    }
    // streamStarts counts stream starts, so a start repeating the running request also restarts
    // the clock: transfer 0 is due one period after the start.
    if (state_.streamStarts != streamBefore) {
        clock_.start(TransferClock::Clock::now(), transferPeriod());
    }
    // Starts and stops both end the waits in awaitTransfer, whose stream number or stream is now
    // stale.
    if (state_.streamStarts != streamBefore || state_.stream.has_value() != streaming) {
        streamChanged_.notify_all();  // the reads of the stream that ran fail
    }
    return response;
}

// nullopt closes the connection, for a dropped or unplugged camera. An empty VideoAnswer is a
// failed read. Without a stream the read fails before the video-failure count or any other pending
// stream fault is consumed.
std::optional<CameraServer::VideoAnswer> CameraServer::answerVideoRead(std::uint32_t outputCapacity,
                                                                       VideoOutput& output) {
    std::unique_lock lock(mutex_);
    if (!plugged_.load()) {
        return std::nullopt;
    }
    ++videoReads_;
    switch (takeRequestFault()) {
        case Fault::Drop:
            return std::nullopt;
        case Fault::Fail:
            return VideoAnswer{};
        case Fault::None:
            break;
    }
    if (!state_.stream) {
        return VideoAnswer{};
    }
    if (videoFailuresPending_ > 0) {
        --videoFailuresPending_;
        return VideoAnswer{};
    }
    std::optional<TransferClock::Slot> slot = awaitTransfer(lock);
    if (!slot) {
        // Woken by an unplug, the connection ends. Woken by a stream stop or restart, only this
        // read fails.
        return plugged_.load() ? std::optional(VideoAnswer{}) : std::nullopt;
    }
    TransferContent content = *transferContent(state_, model_);
    // Example: sequence 5 at 3 frames per transfer gives frames 15, 16 and 17. The numbers of lost
    // transfers are skipped, so the scene follows the clock.
    content.firstFrame = slot->sequence * content.request.framesPerTransfer;
    content.spoiltMarkers = std::exchange(spoiltMarkersPending_, false);
    // Example: a transfer of 100000 bytes, an output capacity of 65536 and a pending shortening to
    // 1000 give 1000. The whole transfer is still composed, and only its first `size` bytes are
    // sent.
    std::size_t size = std::min<std::size_t>(content.request.transferBytes(), outputCapacity);
    if (shortTransferPending_) {
        size = std::min<std::size_t>(size, *shortTransferPending_);
        shortTransferPending_.reset();
    }
    // Composing uses only the copied content and this connection's output, so other requests go on
    // meanwhile.
    lock.unlock();
    try {
        output.transfer.resize(content.request.transferBytes());
        composeTransfer(content, output.renderer, output.transfer);
    } catch (const std::bad_alloc&) {
        return VideoAnswer{};  // no room to make the transfer in: the read fails
    }
    ++transfersSent_;
    return VideoAnswer{true, std::span<const std::uint8_t>(output.transfer).first(size)};
}

// Returns the slot to deliver, or nullopt when the camera was unplugged, or its stream stopped or
// restarted, while waiting. A pending hold comes first: it waits for releaseVideoRead, its time,
// or an interruption. Then the read waits until the clock's slot is due.
std::optional<TransferClock::Slot> CameraServer::awaitTransfer(std::unique_lock<std::mutex>& lock) {
    const std::uint64_t stream = state_.streamStarts;
    auto interrupted = [&] { return !plugged_.load() || !state_.stream || state_.streamStarts != stream; };
    // The hold belongs to the first read that meets it, and holding_ marks it active so
    // releaseVideoRead can end it.
    if (std::exchange(holdPending_, false)) {
        holding_ = true;
        auto released = [&] { return !holding_ || interrupted(); };
        if (holdTime_) {
            streamChanged_.wait_for(lock, *holdTime_, released);
        } else {
            streamChanged_.wait(lock, released);
        }
        holding_ = false;
    }
    if (interrupted()) {
        return std::nullopt;
    }
    TransferClock::Slot slot = clock_.next(TransferClock::Clock::now());
    streamChanged_.wait_until(lock, slot.due, interrupted);
    return interrupted() ? std::nullopt : std::optional(slot);
}

CameraServer::Fault CameraServer::takeRequestFault() {
    // The checks run in this order: unplug, then drop, then the failure count.
    if (unplugPending_) {
        unplugPending_ = false;
        plugged_.store(false);
        // The name is removed before stop, so the caller no longer finds the camera once its
        // request fails.
        listener_->removeName();  // gone before the caller learns that its request failed
        listener_->stop();        // the accept thread closes the other connections
        streamChanged_.notify_all();
        return Fault::Drop;
    }
    if (dropPending_) {
        dropPending_ = false;
        return Fault::Drop;
    }
    // Example: failRequestsAfter(2, 1) lets two requests pass, fails the third, then clears.
    // Successes are counted down only while failures are pending.
    if (failuresPending_ > 0) {
        if (successesBeforeFailures_ == 0) {
            --failuresPending_;
            return Fault::Fail;
        }
        --successesBeforeFailures_;
    }
    return Fault::None;
}

// Requires a running stream. A zero period makes the clock deliver a transfer on every read.
TransferClock::Clock::duration CameraServer::transferPeriod() const {
    return fastStreaming_ ? TransferClock::Clock::duration::zero()
                          : TransferClock::transferTime(state_.stream->framesPerTransfer, model_.frameRate);
}

void CameraServer::wakeVideoReads() {
    { std::lock_guard lock(mutex_); }  // a read between its check and its wait gets the signal too
    streamChanged_.notify_all();
}

// Callers hold mutex_. Returns true when there is no file. A failed save is reported on standard
// error and returns false.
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

void CameraServer::logRequest(const platform::RequestHeader& header, const std::vector<std::uint8_t>& input) {
    // At the cap the oldest entry goes first, so the log never holds more than kMaxLoggedRequests.
    if (log_.size() == kMaxLoggedRequests) {
        log_.pop_front();
    }
    std::size_t kept = std::min(input.size(), kMaxLoggedInputBytes);
    log_.push_back({header.code, std::vector<std::uint8_t>(input.begin(), input.begin() + kept),
                    header.inputLength, header.outputCapacity});
}

std::vector<RecordedRequest> CameraServer::requests() const {
    std::lock_guard lock(mutex_);
    return {log_.begin(), log_.end()};
}

void CameraServer::clearRequests() {
    std::lock_guard lock(mutex_);
    log_.clear();
    videoReads_ = 0;
    transfersSent_ = 0;
}

void CameraServer::failNextRequests(int count) {
    failRequestsAfter(0, count);
}

void CameraServer::failRequestsAfter(int succeeding, int count) {
    std::lock_guard lock(mutex_);
    // Negative counts become 0. Each call replaces any schedule still pending.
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

void CameraServer::setStreamAsFastAsPossible(bool fast) {
    std::lock_guard lock(mutex_);
    fastStreaming_ = fast;
    // A running stream switches from now on. Otherwise the setting waits for the next start in
    // answer.
    if (state_.stream) {
        clock_.changePeriod(TransferClock::Clock::now(), transferPeriod());
    }
}

void CameraServer::setInformationBlock(std::optional<std::vector<std::uint32_t>> words) {
    std::lock_guard lock(mutex_);
    state_.informationBlock = std::move(words);
}

void CameraServer::shortenNextTransfer(std::uint32_t bytes) {
    std::lock_guard lock(mutex_);
    shortTransferPending_ = bytes;
}

void CameraServer::spoilNextTransferMarkers() {
    std::lock_guard lock(mutex_);
    spoiltMarkersPending_ = true;
}

void CameraServer::failNextVideoReads(int count) {
    std::lock_guard lock(mutex_);
    // Replaces any pending count. A negative count clears it.
    videoFailuresPending_ = std::max(count, 0);
}

void CameraServer::holdNextVideoRead() {
    std::lock_guard lock(mutex_);
    holdPending_ = true;
    // No time means the read waits until releaseVideoRead or an interruption.
    holdTime_.reset();
}

void CameraServer::holdNextVideoReadFor(std::chrono::milliseconds time) {
    std::lock_guard lock(mutex_);
    holdPending_ = true;
    holdTime_ = time;
}

void CameraServer::releaseVideoRead() {
    std::lock_guard lock(mutex_);
    // Clears a hold no read has met, or ends the active one. The notify wakes the held read.
    holdPending_ = false;
    holding_ = false;
    streamChanged_.notify_all();
}

std::optional<std::uint16_t> CameraServer::i2cRegister(std::uint8_t deviceAddress, std::uint8_t reg) const {
    std::lock_guard lock(mutex_);
    // Registers exist only at kRegisterDeviceAddress. Any other device address has none.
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

std::optional<StreamRequest> CameraServer::stream() const {
    std::lock_guard lock(mutex_);
    return state_.stream;
}

std::vector<ReceivedCaptureCommand> CameraServer::captureCommands() const {
    std::lock_guard lock(mutex_);
    return state_.captureCommands;
}

FlashImage CameraServer::flashImage() const {
    std::lock_guard lock(mutex_);
    return state_.flash.image();
}

std::vector<std::uint8_t> CameraServer::flashBlock(std::uint32_t block) const {
    std::lock_guard lock(mutex_);
    // Block numbers from kFlashBlockCount on have no content, so an empty vector is returned.
    if (block >= kFlashBlockCount) {
        return {};
    }
    const FlashBlock& bytes = state_.flash.image()[block];
    return {bytes.begin(), bytes.end()};
}

bool CameraServer::setFlashBlock(std::uint32_t block, std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    // A refused replacement is not saved. A failed save still keeps the new content.
    return state_.flash.replaceBlock(block, bytes) && saveFlash();
}

}  // namespace camsim
