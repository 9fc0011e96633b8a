#include "read_thread.h"

#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include <unistd.h>

#include "device_table.h"
#include "linkwell/linkwell.h"
#include "platform/device_socket.h"
#include "platform/export_guard.h"
#include "platform/ipc/message_window.h"
#include "platform/memory_check.h"
#include "platform/saturation_declaration.h"
#include "platform/trace.h"
#include "stream_plan.h"
#include "stream_requests.h"

namespace linkwell {

namespace {

constexpr std::uint32_t kRestartBudget = 5;
constexpr std::uint32_t kGoodTransfersForFullBudget = 50;
constexpr std::uint32_t kShortTransfer = 2;

// Where transfers are read to: the caller's ring of buffers, or two internal buffers used in turn.
class TransferBuffers {
public:
    TransferBuffers(ReadParameters& parameters, std::uint32_t transferBytes) : parameters_(parameters) {
        if (parameters.bDirectBuffer) {
            platform::trace("AttachReadThread: Get external buffers \r\n");
            return;
        }
        platform::trace("AttachReadThread: Allocate internal buffers \r\n");
        internal_[0].reset(new (std::nothrow) std::uint8_t[transferBytes]());
        if (internal_[0]) {
            internal_[1].reset(new (std::nothrow) std::uint8_t[transferBytes]());
        }
    }

    std::optional<ReadExit> failure() const {
        if (parameters_.bDirectBuffer) {
            return std::nullopt;
        }
        if (!internal_[0]) {
            return ReadExit::NoBufferA;
        }
        return internal_[1] ? std::nullopt : std::optional(ReadExit::NoBufferB);
    }

    std::uint8_t* current() const {
        return parameters_.bDirectBuffer ? parameters_.DirectBuffers->pDirectBuffer[ringIndex_]
                                         : internal_[internalIndex_].get();
    }

    // The buffer moves on after a delivered frame: the ring names the buffer holding it, then
    // advances (once per transfer), or the internal buffers swap.
    void frameDelivered(std::uint8_t* transfer) {
        if (parameters_.bDirectBuffer) {
            parameters_.DirectBuffers->pLastFrame = transfer;
            ringAdvancePending_ = true;
        } else {
            internalIndex_ ^= 1;
        }
    }

    void transferDone() {
        if (parameters_.bDirectBuffer) {
            if (ringAdvancePending_) {
                ringIndex_ = ringIndex_ + 1 == parameters_.DirectBuffers->nBuffers ? 0 : ringIndex_ + 1;
                ringAdvancePending_ = false;
            }
        } else {
            internalIndex_ ^= 1;
        }
    }

private:
    ReadParameters& parameters_;
    std::unique_ptr<std::uint8_t[]> internal_[2];
    int internalIndex_ = 0;
    std::uint32_t ringIndex_ = 0;
    bool ringAdvancePending_ = false;
};

void setEvent(LinkwellEvent event) {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(static_cast<int>(event), &one, sizeof(one));
}

void callBack(const ReadParameters& parameters, std::uint32_t code) {
    std::uint32_t eventCode = code;
    std::uint32_t zero = 0;
    parameters.Callback(parameters.CallbackContext, &eventCode, &zero, 0, parameters.CallbackUser);
}

void processFrame(ReadParameters& parameters, std::uint8_t* transfer, std::uint8_t* frame, const StreamSizes& sizes,
                  const FramePlan& plan, TransferBuffers& buffers) {
    if (parameters.FramePointerSlot != nullptr) {
        *parameters.FramePointerSlot = frame + sizes.line;
    }
    if (!plan.delivered) {
        return;
    }
    std::uint32_t component = 0;
    const FrameTarget target{parameters.Destination, parameters.Width, parameters.Height, parameters.PixelCode,
                             parameters.SaturationTable, parameters.SatCoefficient};
    if (!convertFrame(plan, frame, sizes, target, &component)) {
        platform::trace("Not enough memory for frame transfer \r\n");
        announceFrameError(parameters, kErrorNoRoom);
        return;
    }
    if (plan.onlyLastPlane) {
        platform::trace("Put frame part to the buffer, x= %d  \r\n", component);
    }
    if (plan.onlyLastPlane && component != kLastPlane) {
        return;
    }
    if (plan.advances) {
        if (parameters.bDirectBuffer) {
            // Clear the markers of the raw frame, so that a stale buffer never passes for a new transfer.
            std::memset(frame, 0, 2 * parameters.Width);
            std::memset(frame + sizes.image, 0, 2 * parameters.Width);
        }
        buffers.frameDelivered(transfer);
    }
    if (parameters.BytesPerPixel == 1 && parameters.OutputBits == 8) {
        platform::trace("Send a frame \r\n");
    }
    announceFrame(parameters);
}

// The read thread's connection, published for a stop while the thread streams. A stop that ended the
// receiving before the connection was published ends it as soon as it is.
class PublishedConnection {
public:
    PublishedConnection(ReadParameters& parameters, const Device& device) : parameters_(parameters) {
        std::lock_guard guard(parameters_.streamLock);
        parameters_.streamHandle = device.handle();
        if (parameters_.bReceivingStopped) {
            platform::stopReceiving(device.handle());
        }
    }
    ~PublishedConnection() {
        std::lock_guard guard(parameters_.streamLock);
        parameters_.streamHandle = -1;
    }
    PublishedConnection(const PublishedConnection&) = delete;
    PublishedConnection& operator=(const PublishedConnection&) = delete;

private:
    ReadParameters& parameters_;
};

// Ends a video read that still waits for the camera: the thread then sees the stop request.
void endWaitingRead(ReadParameters& read) {
    std::lock_guard guard(read.streamLock);
    read.bReceivingStopped = true;
    if (read.streamHandle >= 0) {
        platform::stopReceiving(read.streamHandle);
    }
}

ReadExit runStream(ReadParameters& parameters) {
    Device device(parameters.Device);
    if (!device.valid()) {
        platform::trace("AttachReadThread unable to get handle to the usb device \r\n");
        return ReadExit::NoDevice;
    }
    const PublishedConnection published(parameters, device);
    const auto fitting = streamSizes(parameters.Width, parameters.Height, parameters.BytesPerPixel,
                                     parameters.FramesPerTransfer, parameters.PixelCode);
    if (!fitting) {
        platform::trace("AttachReadThread: no buffer can hold a transfer of this scan area \r\n");
        return ReadExit::NoBufferA;
    }
    const StreamSizes sizes = *fitting;
    TransferBuffers buffers(parameters, sizes.transfer);
    if (auto failure = buffers.failure()) {
        return *failure;
    }
    platform::trace("AttachReadThread:  Sat Coefficient= %d \r\n", parameters.SatCoefficient.load());
    const Markers markers = streamMarkers(parameters.FirmwareVersion, parameters.BytesPerPixel);
    const FramePlan plan = liveFramePlan(parameters.BytesPerPixel, parameters.OutputBits, parameters.PixelCode, sizes);
    std::uint32_t restarts = 1;
    auto finalExit = [&] {
        if (!stopStream(device)) {
            platform::trace("AttachReadThread unable to stop stream \r\n");
        }
        return ReadExit::Stopped;
    };
    for (;;) {
        std::uint32_t goodTransfers = 0;
        if (!resetFifo(device, true)) {
            platform::trace("AttachReadThread unable to reset the FIFO before stream's start  \r\n");
            return ReadExit::FifoResetRefused;
        }
        if (!startStream(device, parameters.Width, parameters.Height, parameters.BytesPerPixel,
                         parameters.FramesPerTransfer, parameters.FirmwareVersion)) {
            platform::trace("AttachReadThread unable to start stream \r\n");
            return ReadExit::StreamStartRefused;
        }
        for (;;) {
            std::uint8_t* transfer = buffers.current();
            std::uint32_t returned = 0;
            if (!readTransfer(device, {transfer, sizes.transfer}, &returned)) {
                break;
            }
            if (parameters.bStopRequest) {
                return finalExit();
            }
            if (returned != sizes.transfer && returned != kShortTransfer) {
                platform::trace("Received data's size is not equal for the request \r\n");
                if (parameters.Mode == NotifyMode::Message) {
                    announceFrameError(parameters, kErrorTransferSize);
                }
                continue;
            }
            if (!transferMarked({transfer, sizes.transfer}, markers)) {
                platform::trace("Received Bad Frame - we don't show it \r\n");
                continue;
            }
            if (goodTransfers > kGoodTransfersForFullBudget) {
                restarts = 0;
            }
            ++goodTransfers;
            for (std::uint32_t k = 0; k < parameters.FramesPerTransfer; ++k) {
                processFrame(parameters, transfer, transfer + k * sizes.stride, sizes, plan, buffers);
            }
            buffers.transferDone();
        }
        if (parameters.bStopRequest) {
            return finalExit();  // the stop ended the read, or came while it was under way
        }
        platform::trace("attempt to get frame: dwRet=%d, try to restart thread\r\n", 0);
        if (!stopStream(device)) {
            platform::trace("AttachReadThread unable to stop stream \r\n");
            return ReadExit::StreamStopRefused;
        }
        if (parameters.bStopRequest || restarts >= kRestartBudget) {
            return finalExit();
        }
        ++restarts;  // and the stream starts again
    }
}

}  // namespace

bool convertFrame(const FramePlan& plan, const std::uint8_t* frame, const StreamSizes& sizes, const FrameTarget& target,
                  std::uint32_t* component) {
    if (plan.writableBytes != 0 && !platform::isWritableRange(target.destination, plan.writableBytes)) {
        return false;
    }
    convert::FrameConversion conversion =
        frameConversion(frame, target.destination, target.width, target.height, sizes, target.pixelCode);
    conversion.saturationTable = target.saturationTable;
    conversion.saturationCoefficient = target.saturation;
    conversion.saturationTableDeclared =
        platform::declaredSaturation(target.saturationTable) == target.saturation;
    *component = conversion.component;
    convert::convert(plan.conversion, conversion);
    return true;
}

void announceFrame(const ReadParameters& parameters) {
    switch (parameters.Mode) {
        case NotifyMode::Callback: callBack(parameters, LINKWELL_FRAME_DELIVERED); break;
        case NotifyMode::Message: platform::postMessage(parameters.hNotifyWnd, LINKWELL_WM_FRAME_READY, 0, 0); break;
        case NotifyMode::Event: setEvent(parameters.hFrameEvent); break;
    }
}

void announceFrameError(const ReadParameters& parameters, std::uint32_t reason) {
    if (parameters.Mode == NotifyMode::Message) {
        platform::postMessage(parameters.hNotifyWnd, LINKWELL_WM_FRAME_ERROR, 0, reason);
    } else if (parameters.Mode == NotifyMode::Callback && reason == kErrorNoRoom) {
        callBack(parameters, LINKWELL_FRAME_NO_ROOM);
    }
}

ReadExit attachReadThread(ReadParameters& parameters) {
    // Nothing thrown may end the process from this thread: a stream that throws ends as a device
    // that went away, and the device is given back all the same.
    ReadExit exit = platform::guarded(ReadExit::NoDevice, [&] { return runStream(parameters); });
    // Taken before the device is given back: a new start may then set up the parameters anew.
    platform::Event* endEvent = parameters.hEndEvent;
    // Not alive first, stopped second: once a new stream can claim the device, this thread no longer
    // counts as the device's thread.
    parameters.bThreadAlive = false;
    parameters.bStopped = true;
    if (endEvent != nullptr) {
        endEvent->set();
    }
    return exit;
}

void stopReadThread(ReadParameters& read) {
    if (read.bStopped) {
        platform::trace("USBLiveVideoStop: ReadParameters.bStopped=1 \r\n");
        if (read.hThread.joinable()) {
            read.hThread.join();
        }
        return;
    }
    read.bStopRequest = true;
    bool ended = true;
    if (read.hEndEvent == nullptr) {
        endWaitingRead(read);
    } else {
        // A streaming camera answers the read under way within a frame time; the thread then stops the
        // stream itself. A read still unanswered by then (a camera waiting for its trigger) is ended.
        platform::WaitResult result = read.hEndEvent->wait(kStopGraceMs);
        if (result != platform::WaitResult::Signalled) {
            endWaitingRead(read);
            result = read.hEndEvent->wait(kStopWaitMs - kStopGraceMs);
        }
        platform::trace("USBLiveVideoStop: waiting for finishing thread return 0x%x\r\n",
                        static_cast<unsigned>(result));
        ended = result == platform::WaitResult::Signalled;
    }
    if (read.hThread.joinable()) {
        // A thread that has still not ended is let go; it ends on its own, and the next start joins it.
        if (ended) {
            read.hThread.join();
        } else {
            if (read.hLetGoThread.joinable()) {
                // Assigning over a thread would end the process; every start joins the last one.
                read.hLetGoThread.detach();
            }
            read.hLetGoThread = std::move(read.hThread);
        }
    }
}

bool startReadThread(ReadParameters& parameters) {
    {
        std::lock_guard guard(parameters.streamLock);
        parameters.bReceivingStopped = false;
    }
    parameters.bThreadAlive = true;
    try {
        parameters.hThread = std::thread([&parameters] { attachReadThread(parameters); });
    } catch (...) {
        parameters.bThreadAlive = false;
        return false;
    }
    return true;
}

}  // namespace linkwell
