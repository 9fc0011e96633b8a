// One simulated camera served on its device socket: an accept thread and one thread per connection,
// each answering that connection's requests in order through the camera's state machine. When the
// camera is unplugged, the accept thread removes the socket and closes every connection on its way out;
// the object itself stays, with the state the commands left, until its owner destroys it.
//
// A video read waits for its transfer without holding the camera's lock, so that the other connections
// are served meanwhile, and makes the transfer in its connection's own buffer. A stream stop or start
// and an unplug wake the reads that wait: they fail at once (after an unplug the connection ends).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "camsim/camera_state.h"
#include "camsim/simulator.h"
#include "camsim/test_scene.h"
#include "camsim/transfer_clock.h"
#include "platform/device_wire.h"
#include "socket_listener.h"

namespace camsim {

class CameraServer final : public SimulatedCamera {
public:
    // Serves a camera of `model` on `directory`/`name`, its flash kept in `flashFile` (none: in memory)
    // and starting as `flash` when there is no such file; nullptr with the reason in `error` when the
    // flash file or the socket cannot be had.
    static std::unique_ptr<CameraServer> plug(const Model& model, const FlashImage& flash,
                                              const std::string& directory, const std::string& name,
                                              const std::string& flashFile, std::string& error);
    ~CameraServer() override;
    CameraServer(const CameraServer&) = delete;
    CameraServer& operator=(const CameraServer&) = delete;

    // Stops serving (simulator.h, Simulator::unplug) and waits for the serving threads to end; the
    // destructor does the same. True when the camera was plugged until now.
    bool unplug();
    // The whole flash as the camera holds it now.
    FlashImage flashImage() const;

    const std::string& name() const override { return name_; }
    const std::string& socketPath() const override { return socketPath_; }
    const Model& model() const override { return model_; }
    bool isPlugged() const override { return plugged_.load(); }

    std::vector<RecordedRequest> requests() const override;
    std::uint64_t videoReads() const override { return videoReads_.load(); }
    std::uint64_t transfersSent() const override { return transfersSent_.load(); }
    void clearRequests() override;

    void failNextRequests(int count) override;
    void failRequestsAfter(int succeeding, int count) override;
    void dropConnectionOnNextRequest() override;
    void unplugOnNextRequest() override;
    void setStatusWord(std::uint32_t status) override;
    void setInputSignals(std::uint8_t lines) override;
    void failNextErase() override;
    void holdNextEraseBusy(int polls) override;

    void setStreamAsFastAsPossible(bool fast) override;
    void setInformationBlock(std::optional<std::vector<std::uint32_t>> words) override;
    void shortenNextTransfer(std::uint32_t bytes) override;
    void spoilNextTransferMarkers() override;
    void failNextVideoReads(int count) override;
    void holdNextVideoRead() override;
    void holdNextVideoReadFor(std::chrono::milliseconds time) override;
    void releaseVideoRead() override;

    std::optional<std::uint16_t> i2cRegister(std::uint8_t deviceAddress, std::uint8_t reg) const override;
    std::optional<std::uint32_t> featureValue(std::uint32_t identifier) const override;
    std::optional<std::uint32_t> featureOnOff(std::uint32_t identifier) const override;
    std::optional<std::uint32_t> featureAuto(std::uint32_t identifier) const override;
    int fifoResets() const override;
    std::uint32_t currentFormat() const override;
    CameraWindow window() const override;
    std::uint8_t outputSignals() const override;
    std::vector<ReceivedTable> tables() const override;
    std::optional<StreamRequest> stream() const override;
    std::vector<ReceivedCaptureCommand> captureCommands() const override;

    std::vector<std::uint8_t> flashBlock(std::uint32_t block) const override;
    bool setFlashBlock(std::uint32_t block, std::span<const std::uint8_t> bytes) override;
    const std::string& flashFile() const override { return flashFile_; }

private:
    struct Connection {
        int fd = -1;
        std::thread thread;
        std::atomic<bool> finished{false};
    };

    // A connection's means of answering video reads, kept from one read to the next.
    struct VideoOutput {
        SceneRenderer renderer;
        std::vector<std::uint8_t> transfer;
    };
    struct VideoAnswer {
        bool done = false;
        std::span<const std::uint8_t> bytes;  // in the connection's VideoOutput
    };
    // What a pending fault of the next request makes of it.
    enum class Fault { None, Fail, Drop };

    CameraServer(const Model& model, CameraState initialState, std::string flashFile, std::string name,
                 std::unique_ptr<SocketListener> listener);

    void acceptConnections();
    // Removes the socket, stops listening and closes every connection: what the accept thread does when
    // it ends (and unplug, when there never was one).
    void withdraw();
    void serve(Connection& connection);
    // The answer to one request, or nullopt when the connection is to be dropped instead.
    std::optional<Response> answer(ConnectionState& connection, const platform::RequestHeader& header,
                                   const std::vector<std::uint8_t>& input);
    // Adds the request to the log, summarised and in place of the oldest when the log is full. Mutex held.
    void logRequest(const platform::RequestHeader& header, const std::vector<std::uint8_t>& input);
    // The answer to a video read: the transfer made in `output` once it is due; nullopt when the
    // connection is to be dropped instead.
    std::optional<VideoAnswer> answerVideoRead(std::uint32_t outputCapacity, VideoOutput& output);
    // Waits, letting go of the mutex, while the read is held and then until its transfer is due; the
    // transfer's slot, or nullopt when the stream stopped or started again or the camera went meanwhile.
    // Mutex held (through `lock`), with a stream running.
    std::optional<TransferClock::Slot> awaitTransfer(std::unique_lock<std::mutex>& lock);
    // Takes the pending request fault, if any; an unplug fault unplugs the camera here. Mutex held.
    Fault takeRequestFault();
    // The time between transfers of the running stream: zero when streaming as fast as possible. Mutex
    // held, with a stream running.
    TransferClock::Clock::duration transferPeriod() const;
    // Wakes the video reads that wait, so that they see an unplug. Mutex not held.
    void wakeVideoReads();
    void joinFinishedConnections();
    // Saves the whole flash to its file, if it has one (so a save that failed before is made good). Called
    // with the mutex held after a change; false when the file cannot be written.
    bool saveFlash();

    const Model model_;
    const std::string flashFile_;
    const std::string name_;
    const std::string socketPath_;
    const std::unique_ptr<SocketListener> listener_;  // stopped to end the accept thread
    std::atomic<bool> plugged_{true};                 // false: every request fails, the camera is gone
    std::atomic<bool> stopped_{false};                // unplug() has ended the threads
    std::thread acceptThread_;
    std::list<Connection> connections_;  // touched by the accept thread only, and by unplug() after it ended

    std::atomic<std::uint64_t> videoReads_{0};
    std::atomic<std::uint64_t> transfersSent_{0};

    mutable std::mutex mutex_;  // guards everything below
    // Signalled when the stream starts or stops, a held read is released, or the camera is unplugged.
    std::condition_variable streamChanged_;
    CameraState state_;
    std::deque<RecordedRequest> log_;  // at most kMaxLoggedRequests, oldest first
    TransferClock clock_;
    bool fastStreaming_ = false;
    std::optional<std::uint32_t> shortTransferPending_;
    bool spoiltMarkersPending_ = false;
    int videoFailuresPending_ = 0;
    bool holdPending_ = false;
    std::optional<std::chrono::milliseconds> holdTime_;  // none: until released
    bool holding_ = false;                               // a read is held now
    int successesBeforeFailures_ = 0;
    int failuresPending_ = 0;
    bool dropPending_ = false;
    bool unplugPending_ = false;
};

}  // namespace camsim
