// One simulated camera served on its device socket: an accept thread and one thread per connection,
// each answering that connection's requests in order through the camera's state machine. When the
// camera is unplugged, the accept thread removes the socket and closes every connection on its way out;
// the object itself stays, with the state the commands left, until its owner destroys it.
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "camsim/camera_state.h"
#include "camsim/simulator.h"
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
    void clearRequests() override;

    void failNextRequests(int count) override;
    void failRequestsAfter(int succeeding, int count) override;
    void dropConnectionOnNextRequest() override;
    void unplugOnNextRequest() override;
    void setStatusWord(std::uint32_t status) override;
    void setInputSignals(std::uint8_t lines) override;
    void failNextErase() override;
    void holdNextEraseBusy(int polls) override;

    std::optional<std::uint16_t> i2cRegister(std::uint8_t deviceAddress, std::uint8_t reg) const override;
    std::optional<std::uint32_t> featureValue(std::uint32_t identifier) const override;
    std::optional<std::uint32_t> featureOnOff(std::uint32_t identifier) const override;
    std::optional<std::uint32_t> featureAuto(std::uint32_t identifier) const override;
    int fifoResets() const override;
    std::uint32_t currentFormat() const override;
    CameraWindow window() const override;
    std::uint8_t outputSignals() const override;
    std::vector<ReceivedTable> tables() const override;

    std::vector<std::uint8_t> flashBlock(std::uint32_t block) const override;
    bool setFlashBlock(std::uint32_t block, std::span<const std::uint8_t> bytes) override;
    const std::string& flashFile() const override { return flashFile_; }

private:
    struct Connection {
        int fd = -1;
        std::thread thread;
        std::atomic<bool> finished{false};
    };

    CameraServer(const Model& model, CameraState initialState, std::string flashFile, std::string name,
                 std::unique_ptr<SocketListener> listener);

    void acceptConnections();
    // Removes the socket, stops listening and closes every connection: what the accept thread does when
    // it ends (and unplug, when there never was one).
    void withdraw();
    void serve(Connection& connection);
    // The answer to one request, or nullopt when the connection is to be dropped instead.
    std::optional<Response> answer(ConnectionState& connection, const platform::RequestHeader& header,
                                   std::vector<std::uint8_t> input);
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

    mutable std::mutex mutex_;  // guards everything below
    CameraState state_;
    std::vector<RecordedRequest> log_;
    int successesBeforeFailures_ = 0;
    int failuresPending_ = 0;
    bool dropPending_ = false;
    bool unplugPending_ = false;
};

}  // namespace camsim
