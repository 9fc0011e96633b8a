// The camera simulator: plays the camera kernel driver and the camera behind it. Each simulated camera
// is served on one device socket; tests run a Simulator in their own process, the camsim program runs
// one for the operator.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "camsim/model.h"

namespace camsim {

// One request as the camera received it, in arrival order.
struct RecordedRequest {
    std::uint32_t code = 0;            // driver control code
    std::vector<std::uint8_t> input;   // the request's input bytes, exactly as sent
    std::uint32_t outputCapacity = 0;  // the output room the caller offered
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
    virtual void failNextRequests(int count) = 0;  // answer result 0 with no bytes
    // As failNextRequests, after `succeeding` more requests have been answered as usual: a transfer
    // that breaks off after that many exchanges.
    virtual void failRequestsAfter(int succeeding, int count) = 0;
    virtual void dropConnectionOnNextRequest() = 0;        // close the connection instead of answering
    virtual void setStatusWord(std::uint32_t status) = 0;  // what command 100 reports (0 = ready)
    // Flash faults of the next erase (flash_memory.h): it fails, status 0x20, and leaves the block as it
    // was; or it stays busy, status 0x80, for that many status polls before it completes.
    virtual void failNextErase() = 0;
    virtual void holdNextEraseBusy(int polls) = 0;

    // The camera's state as commands left it.
    virtual std::optional<std::uint16_t> i2cRegister(std::uint8_t deviceAddress, std::uint8_t reg) const = 0;
    virtual std::optional<std::uint32_t> featureValue(std::uint32_t identifier) const = 0;  // command 8
    virtual std::optional<std::uint32_t> featureOnOff(std::uint32_t identifier) const = 0;  // command 18
    virtual std::optional<std::uint32_t> featureAuto(std::uint32_t identifier) const = 0;   // command 28
    virtual int fifoResets() const = 0;                                                     // command 5

    // The flash: block 0 to 2 as the camera holds it (16896 bytes; empty for another block number).
    virtual std::vector<std::uint8_t> flashBlock(std::uint32_t block) const = 0;
    // Makes the block `bytes` followed by erased bytes (0xFF), and saves the flash file if there is one.
    // False, nothing changed, for a block above 2 or more bytes than a block holds; false also when the
    // file cannot be saved (the camera keeps the new content).
    virtual bool setFlashBlock(std::uint32_t block, std::span<const std::uint8_t> bytes) = 0;
    // The file the flash is kept in; empty when it lives in memory only.
    virtual const std::string& flashFile() const = 0;
};

// The name of a camera's flash file in a flash directory: "<model code, 4 hex digits>-<serial>.flash",
// so that each camera keeps its own presets from one run to the next.
std::string flashFileName(const Model& model);

// Serves simulated cameras in one device directory. Cameras are named cam-0001, cam-0002, … in plug
// order. Destroying the simulator unplugs every camera and removes their sockets.
class Simulator {
public:
    // The directory is created (mode 0700) if missing.
    explicit Simulator(std::string deviceDirectory);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Starts serving a camera of the given model; its socket exists when this returns. Its flash lives in
    // memory, built from the model.
    SimulatedCamera& plug(const Model& model);
    // As plug, for callers that must survive a failure (the device directory refused, the socket not
    // creatable): nullptr with the reason in `error`. plug itself aborts with that reason, since a test
    // fixture that cannot serve its camera cannot go on.
    SimulatedCamera* tryPlug(const Model& model, std::string& error);

    // As plug and tryPlug, with the flash kept in `flashFile` (flash_file.h): loaded when the file exists,
    // else created from the model; saved after every command that changes the flash. Refused when the
    // file is not a flash image, cannot be created, or is the flash file of a camera already plugged.
    SimulatedCamera& plugWithFlashFile(const Model& model, const std::string& flashFile);
    SimulatedCamera* tryPlugWithFlashFile(const Model& model, const std::string& flashFile,
                                          std::string& error);

    const std::string& deviceDirectory() const;
    std::vector<SimulatedCamera*> cameras() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace camsim
