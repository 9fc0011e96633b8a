// The record of one device's live stream or capture, filled by the starters and read by the read
// thread. The fields the caller's threads and the read thread share while a stream runs (the stopped
// state, the stop request and the saturation coefficient) are atomics; the others are written before
// the thread starts and only read while it runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "linkwell/streaming.h"
#include "platform/ipc/event.h"

namespace linkwell {

enum class NotifyMode : std::uint32_t { Message = 0, Event = 1, Callback = 2 };

struct ReadParameters {
    std::uint32_t Width = 0;   // pixels per transferred line
    std::uint32_t Height = 0;  // image lines
    std::uint32_t FramesPerTransfer = 0;
    std::atomic<bool> bStopped{false};  // no thread runs for the device (false at load)
    std::atomic<bool> bStopRequest{false};
    std::thread hThread;
    // A read thread exists, joined or not. A thread that a stop stopped waiting for stays alive until its
    // read returns (a camera that is connected but silent), kept in hLetGoThread; the device is not
    // handed to another stream before it ends.
    std::atomic<bool> bThreadAlive{false};
    std::thread hLetGoThread;
    // The read thread's connection to the device while it streams (-1 otherwise). A video read waits as
    // long as the camera takes (a camera may wait for its trigger), so a stop that the thread does not
    // answer in time stops the receiving on this connection, which ends a read that is still waiting.
    std::mutex streamLock;
    int streamHandle = -1;           // guarded by streamLock
    bool bReceivingStopped = false;  // guarded by streamLock; cleared by every start
    const std::uint8_t* SaturationTable = nullptr;
    std::atomic<std::uint32_t> SatCoefficient{0};
    std::uint32_t PixelCode = 0;
    std::uint32_t OutputBits = 0;
    platform::Event* hEndEvent = nullptr;
    LinkwellWindow hNotifyWnd = 0;
    std::uint8_t* Destination = nullptr;
    int Device = 0;
    LinkwellEvent hFrameEvent = 0;
    bool bDirectBuffer = false;
    DirectBufferRing* DirectBuffers = nullptr;
    std::uint8_t** FramePointerSlot = nullptr;
    const void* CallbackContext = nullptr;
    LinkwellFrameCallback Callback = nullptr;
    std::uintptr_t CallbackUser = 0;
    std::uint32_t BytesPerPixel = 0;
    std::uint32_t FirmwareVersion = 0;
    NotifyMode Mode = NotifyMode::Message;

    // Claims the device for a stream or capture in one indivisible step: true when it was stopped and
    // is now running (the caller owns it), false when something else already runs.
    bool claim() {
        bool stopped = true;
        return bStopped.compare_exchange_strong(stopped, false);
    }
    void release() { bStopped = true; }
    // Makes the device ready to stream (as an initialisation does), unless a read thread still lives.
    void readyUnlessAThreadLives() {
        if (!bThreadAlive) {
            bStopped = true;
            bStopRequest = false;
        }
    }
};

// A starter's hold on a device: from a successful claim until the device is handed over to a read
// thread, every way out of the starter (a refusal, a failure, an exception) releases the device, and
// sets the event a stop may be waiting on when one was named.
class StreamClaim {
public:
    explicit StreamClaim(ReadParameters& read) : read_(read.claim() ? &read : nullptr) {}
    ~StreamClaim() {
        if (read_ == nullptr) {
            return;
        }
        if (endEvent_ != nullptr) {
            endEvent_->set();
        }
        read_->release();
    }
    StreamClaim(const StreamClaim&) = delete;
    StreamClaim& operator=(const StreamClaim&) = delete;

    // False when something else already runs on the device.
    bool held() const { return read_ != nullptr; }
    // The event to set when the claim ends (a capture's thread-end event).
    void setsOnRelease(platform::Event* endEvent) { endEvent_ = endEvent; }
    // The read thread now owns the device and releases it when it ends.
    void handOver() { read_ = nullptr; }

private:
    ReadParameters* read_;
    platform::Event* endEvent_ = nullptr;
};

}  // namespace linkwell
