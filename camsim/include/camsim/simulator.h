// The camera simulator: plays the camera kernel driver and the camera behind it. Each simulated camera
// is served on one device socket; tests run a Simulator in their own process, the camsim program runs
// one for the operator.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camsim/model.h"

namespace camsim {

// One request as the camera received it, in arrival order.
struct RecordedRequest {
    std::uint32_t code = 0;                // driver control code
    std::vector<std::uint8_t> input;       // the request's input bytes, exactly as sent
    std::uint32_t outputCapacity = 0;      // the output room the caller offered
};

// One camera behind one device socket. Thread-safe: tests inspect and steer it while the library under
// test talks to it from other threads.
class SimulatedCamera {
public:
    virtual ~SimulatedCamera() = default;

    virtual const std::string& socketPath() const = 0;
    virtual const Model& model() const = 0;

    // Every request received since the camera was plugged or the log was last cleared.
    virtual std::vector<RecordedRequest> requests() const = 0;
    virtual void clearRequests() = 0;

    // Fault injection. Each applies to the next requests, whatever their control code.
    virtual void failNextRequests(int count) = 0;           // answer result 0 with no bytes
    virtual void dropConnectionOnNextRequest() = 0;         // close the connection instead of answering
    virtual void setStatusWord(std::uint32_t status) = 0;   // what command 100 reports (0 = ready)

    // The camera's state as commands left it.
    virtual std::optional<std::uint16_t> i2cRegister(std::uint8_t deviceAddress, std::uint8_t reg) const = 0;
    virtual std::optional<std::uint32_t> featureValue(std::uint32_t identifier) const = 0;   // command 8
    virtual std::optional<std::uint32_t> featureOnOff(std::uint32_t identifier) const = 0;   // command 18
    virtual std::optional<std::uint32_t> featureAuto(std::uint32_t identifier) const = 0;    // command 28
    virtual int fifoResets() const = 0;                                                       // command 5
};

// Serves simulated cameras in one device directory. Cameras are named cam-0001, cam-0002, … in plug
// order. Destroying the simulator unplugs every camera and removes their sockets.
class Simulator {
public:
    // The directory is created (mode 0700) if missing.
    explicit Simulator(std::string deviceDirectory);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Starts serving a camera of the given model; its socket exists when this returns.
    SimulatedCamera& plug(const Model& model);
    // As plug, for callers that must survive a failure (the device directory refused, the socket not
    // creatable): nullptr with the reason in `error`. plug itself aborts with that reason, since a test
    // fixture that cannot serve its camera cannot go on.
    SimulatedCamera* tryPlug(const Model& model, std::string& error);

    const std::string& deviceDirectory() const;
    std::vector<SimulatedCamera*> cameras() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace camsim
