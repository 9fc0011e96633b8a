// One simulated camera served on its device socket: an accept thread and one thread per connection,
// each answering that connection's requests in order through the camera's state machine.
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

namespace camsim {

class CameraServer final : public SimulatedCamera {
public:
    // Serves a camera of `model` on `directory`/`name`, its flash kept in `flashFile` (none: in memory);
    // nullptr with the reason in `error` when the flash file or the socket cannot be had.
    static std::unique_ptr<CameraServer> plug(const Model& model, const std::string& directory,
                                              const std::string& name, const std::string& flashFile,
                                              std::string& error);
    ~CameraServer() override;
    CameraServer(const CameraServer&) = delete;
    CameraServer& operator=(const CameraServer&) = delete;

    const std::string& socketPath() const override { return socketPath_; }
    const Model& model() const override { return model_; }

    std::vector<RecordedRequest> requests() const override;
    void clearRequests() override;

    void failNextRequests(int count) override;
    void failRequestsAfter(int succeeding, int count) override;
    void dropConnectionOnNextRequest() override;
    void setStatusWord(std::uint32_t status) override;
    void failNextErase() override;
    void holdNextEraseBusy(int polls) override;

    std::optional<std::uint16_t> i2cRegister(std::uint8_t deviceAddress, std::uint8_t reg) const override;
    std::optional<std::uint32_t> featureValue(std::uint32_t identifier) const override;
    std::optional<std::uint32_t> featureOnOff(std::uint32_t identifier) const override;
    std::optional<std::uint32_t> featureAuto(std::uint32_t identifier) const override;
    int fifoResets() const override;

    std::vector<std::uint8_t> flashBlock(std::uint32_t block) const override;
    bool setFlashBlock(std::uint32_t block, std::span<const std::uint8_t> bytes) override;
    const std::string& flashFile() const override { return flashFile_; }

private:
    struct Connection {
        int fd = -1;
        std::thread thread;
        std::atomic<bool> finished{false};
    };

    CameraServer(const Model& model, CameraState initialState, std::string flashFile, std::string socketPath,
                 int listenFd, int wakeFd);

    void acceptConnections();
    void serve(Connection& connection);
    // The answer to one request, or nullopt when the connection is to be dropped instead.
    std::optional<Response> answer(ConnectionState& connection, const platform::RequestHeader& header,
                                   std::vector<std::uint8_t> input);
    void joinFinishedConnections();
    void stop();
    // Saves the whole flash to its file, if it has one (so a save that failed before is made good). Called
    // with the mutex held after a change; false when the file cannot be written.
    bool saveFlash();

    const Model model_;
    const std::string flashFile_;
    const std::string socketPath_;
    const int listenFd_;
    const int wakeFd_;  // eventfd that ends the accept thread
    std::thread acceptThread_;
    std::list<Connection> connections_;  // touched by the accept thread only, and by stop() after it ended

    mutable std::mutex mutex_;  // guards everything below
    CameraState state_;
    std::vector<RecordedRequest> log_;
    int successesBeforeFailures_ = 0;
    int failuresPending_ = 0;
    bool dropPending_ = false;
};

}  // namespace camsim
