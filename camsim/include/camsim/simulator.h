// The camera simulator: plays the camera kernel driver and the camera behind it. Each simulated camera
// is served on one device socket; tests run a Simulator in their own process, the camsim program runs
// one for the operator. Cameras can be plugged and unplugged while others are served.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "camsim/camera_state.h"
#include "camsim/model.h"
#include "camsim/stream_request.h"

namespace camsim {

// The request log of a camera is capped, so that a long run or a peer sending large requests cannot
// make it grow without end: it keeps the last kMaxLoggedRequests requests (the oldest are dropped) and
// of each request's input its first kMaxLoggedInputBytes bytes with the whole length. Every request the
// library sends (commands of at most 64 data bytes with their 8-byte header, stream starts) is kept whole.
inline constexpr std::size_t kMaxLoggedRequests = 10000;
inline constexpr std::size_t kMaxLoggedInputBytes = 256;

// One request as the camera received it, in arrival order.
struct RecordedRequest {
    std::uint32_t code = 0;            // driver control code
    std::vector<std::uint8_t> input;   // the request's input bytes as sent, the first kMaxLoggedInputBytes
    std::uint32_t inputLength = 0;     // the length of the whole input
    std::uint32_t outputCapacity = 0;  // the output room the caller offered
};

// One camera behind one device socket. Thread-safe: tests inspect and steer it while the library under
// test talks to it from other threads. Once unplugged it stays readable (its state as the commands left
// it) until its Simulator is destroyed, but is never served again.
class SimulatedCamera {
public:
    virtual ~SimulatedCamera() = default;

    virtual const std::string& name() const = 0;        // the socket's file name: cam-0001, …
    virtual const std::string& socketPath() const = 0;  // the device directory and the name
    virtual const Model& model() const = 0;
    virtual bool isPlugged() const = 0;

    // The requests received since the camera was plugged or the log was last cleared, at most the last
    // kMaxLoggedRequests, except the video reads: a stream sends them many times a second, so they are
    // only counted.
    virtual std::vector<RecordedRequest> requests() const = 0;
    // Video reads received, and those answered with a transfer, since the camera was plugged or the log
    // was last cleared.
    virtual std::uint64_t videoReads() const = 0;
    virtual std::uint64_t transfersSent() const = 0;
    // Empties the log and sets both counts to 0.
    virtual void clearRequests() = 0;

    // Fault injection. Each applies to the next requests, whatever their control code.
    virtual void failNextRequests(int count) = 0;  // answer result 0 with no bytes
    // As failNextRequests, after `succeeding` more requests have been answered as usual: a transfer
    // that breaks off after that many exchanges.
    virtual void failRequestsAfter(int succeeding, int count) = 0;
    virtual void dropConnectionOnNextRequest() = 0;  // close the connection instead of answering
    // The camera is pulled out while the next request is in flight: that request fails, the socket is
    // removed and every connection closed, as unplug does. Its Simulator no longer lists it among the
    // plugged cameras.
    virtual void unplugOnNextRequest() = 0;
    virtual void setStatusWord(std::uint32_t status) = 0;  // what command 100 reports (0 = ready)
    virtual void setInputSignals(std::uint8_t lines) = 0;  // bits 8 to 15 of a read of 0x1E08
    // Flash faults of the next erase (flash_memory.h): it fails, status 0x20, and leaves the block as it
    // was; or it stays busy, status 0x80, for that many status polls before it completes.
    virtual void failNextErase() = 0;
    virtual void holdNextEraseBusy(int polls) = 0;

    // Streaming. A camera streams at its model's frame rate (transfer_clock.h) unless set to stream as
    // fast as possible; the change applies from the next transfer on. The information block of its
    // frames (video_transfer.h) ends with the given words; none: its frames carry no block.
    virtual void setStreamAsFastAsPossible(bool fast) = 0;
    virtual void setInformationBlock(std::optional<std::vector<std::uint32_t>> words) = 0;

    // Streaming faults. Each applies to the next video read of a running stream (a read without a
    // stream fails all the same and leaves them pending).
    // The transfer is cut to its first `bytes` bytes.
    virtual void shortenNextTransfer(std::uint32_t bytes) = 0;
    // The transfer's first and last bytes are the complements of the markers.
    virtual void spoilNextTransferMarkers() = 0;
    // That many reads fail (result 0) without taking a transfer; the stream goes on.
    virtual void failNextVideoReads(int count) = 0;
    // The read waits until releaseVideoRead, or for `time`, before it waits for its transfer as usual. A
    // stream stop, a new stream start or an unplug ends the wait at once, and the read fails.
    virtual void holdNextVideoRead() = 0;
    virtual void holdNextVideoReadFor(std::chrono::milliseconds time) = 0;
    // Lets a held read go on, or cancels a hold no read has met yet.
    virtual void releaseVideoRead() = 0;

    // The camera's state as commands left it.
    virtual std::optional<std::uint16_t> i2cRegister(std::uint8_t deviceAddress, std::uint8_t reg) const = 0;
    virtual std::optional<std::uint32_t> featureValue(std::uint32_t identifier) const = 0;  // command 8
    virtual std::optional<std::uint32_t> featureOnOff(std::uint32_t identifier) const = 0;  // command 18
    virtual std::optional<std::uint32_t> featureAuto(std::uint32_t identifier) const = 0;   // command 28
    virtual int fifoResets() const = 0;                                                     // command 5
    // What commands 6 and 8 set (camera_state.h): the format (0x1FF), the window registers (0x108 to
    // 0x10B), the outputs in bits 0 to 3 (0x1E00 to 0x1E03, 0x1E14) and every table received, in order.
    virtual std::uint32_t currentFormat() const = 0;
    virtual CameraWindow window() const = 0;
    virtual std::uint8_t outputSignals() const = 0;
    virtual std::vector<ReceivedTable> tables() const = 0;
    // The running stream as its start requested it; nullopt when none runs.
    virtual std::optional<StreamRequest> stream() const = 0;
    // Every capture command (command 8, 0x1A0) received, in order.
    virtual std::vector<ReceivedCaptureCommand> captureCommands() const = 0;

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

// At most this many cameras are plugged at once (each is served by threads of its own); a plug beyond
// is refused until one is unplugged.
inline constexpr std::size_t kMaxPluggedCameras = 64;

// Serves simulated cameras in one device directory. Cameras are named cam-0001, cam-0002, … in plug
// order; a number is never given twice by one simulator, so the names sort in plug order and a camera
// plugged again gets a new one (cam-9999 is the last). At most kMaxPluggedCameras are plugged at once. The
// simulator owns every camera it plugged, unplugged ones included, so that references to them stay valid
// until it is destroyed. Destroying the simulator unplugs every camera and removes their sockets.
// Thread-safe.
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
    // creatable, no camera number left, kMaxPluggedCameras plugged already): nullptr with the reason in
    // `error`. plug itself aborts with
    // that reason, since a test fixture that cannot serve its camera cannot go on.
    SimulatedCamera* tryPlug(const Model& model, std::string& error);

    // As plug and tryPlug, with the flash kept in `flashFile` (flash_file.h): loaded when the file exists,
    // else created from the model; saved after every command that changes the flash. Refused when the
    // file is not a flash image, cannot be created, or is the flash file of a camera plugged now.
    SimulatedCamera& plugWithFlashFile(const Model& model, const std::string& flashFile);
    SimulatedCamera* tryPlugWithFlashFile(const Model& model, const std::string& flashFile,
                                          std::string& error);

    // Pulls the camera out: its socket disappears, its connections are closed (requests in flight on
    // them fail) and its flash is saved to its file, if it has one. False when the camera was already
    // unplugged or is not one of this simulator's.
    bool unplug(SimulatedCamera& camera);

    // Plugs an unplugged camera in again under the next name: the same model and the same flash (its
    // flash file, or the flash it held in memory); everything else starts afresh, as on a camera that
    // was switched off. The unplugged object stays as it was. nullptr with the reason in `error` when
    // the camera is still plugged, is not this simulator's, or cannot be served.
    SimulatedCamera* tryReplug(SimulatedCamera& camera, std::string& error);
    SimulatedCamera& replug(SimulatedCamera& camera);

    // Cameras plugged (or plugged again) after this call stream as fast as possible, or at their frame
    // rate (SimulatedCamera::setStreamAsFastAsPossible); at their frame rate until it is called.
    void setStreamAsFastAsPossible(bool fast);

    // The camera of that name (cam-0002), plugged or not; nullptr when this simulator has none.
    SimulatedCamera* find(const std::string& name) const;

    const std::string& deviceDirectory() const;
    std::vector<SimulatedCamera*> cameras() const;     // the plugged ones, in plug order
    std::vector<SimulatedCamera*> allCameras() const;  // every camera plugged so far, in plug order

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace camsim
