#include "read_thread.h"

#include <cstring>
#include <optional>

#include <unistd.h>

#include "device_table.h"
#include "linkwell/linkwell.h"
#include "platform/device_socket.h"
#include "platform/export_guard.h"
#include "platform/ipc/message_window.h"
#include "platform/trace.h"
#include "stream_plan.h"
#include "stream_requests.h"
#include "transfers.h"

namespace linkwell {

namespace {

constexpr std::uint32_t kRestartBudget = 5;
constexpr std::uint32_t kGoodTransfersForFullBudget = 50;

// Reasons of a frame error announcement.
constexpr std::uint32_t kErrorNoRoom = 4;
constexpr std::uint32_t kErrorTransferSize = 5;

void setEvent(LinkwellEvent event) {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(static_cast<int>(event), &one, sizeof(one));
}

void callBack(const ReadParameters& parameters, std::uint32_t code) {
    std::uint32_t eventCode = code;
    std::uint32_t zero = 0;
    parameters.Callback(parameters.CallbackContext, &eventCode, &zero, 0, parameters.CallbackUser);
}

void announceFrame(const ReadParameters& parameters) {
    switch (parameters.Mode) {
        case NotifyMode::Callback:
            callBack(parameters, LINKWELL_FRAME_DELIVERED);
            break;
        case NotifyMode::Message:
            platform::postMessage(parameters.hNotifyWnd, LINKWELL_WM_FRAME_READY, 0, 0);
            break;
        case NotifyMode::Event:
            setEvent(parameters.hFrameEvent);
            break;
    }
}

void announceFrameError(const ReadParameters& parameters, std::uint32_t reason) {
    if (parameters.Mode == NotifyMode::Message) {
        platform::postMessage(parameters.hNotifyWnd, LINKWELL_WM_FRAME_ERROR, 0, reason);
    } else if (parameters.Mode == NotifyMode::Callback && reason == kErrorNoRoom) {
        callBack(parameters, LINKWELL_FRAME_NO_ROOM);
    }
}

void processFrame(ReadParameters& parameters, std::uint8_t* transfer, std::uint8_t* frame,
                  const StreamSizes& sizes, const FramePlan& plan, TransferBuffers& buffers) {
    if (parameters.FramePointerSlot != nullptr) {
        *parameters.FramePointerSlot = frame + sizes.line;
    }
    if (!plan.delivered) {
        return;
    }
    const FrameTarget target{parameters.Destination, parameters.Width,           parameters.Height,
                             parameters.PixelCode,   parameters.SaturationTable, parameters.SatCoefficient};
    switch (placeFrame(plan, frame, sizes, target)) {
        case FramePlaced::noRoom:
            announceFrameError(parameters, kErrorNoRoom);
            return;
        case FramePlaced::planePart:
            return;
        case FramePlaced::picture:
            break;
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

// Where the live stream's transfers land: the caller's ring, or two internal buffers.
std::optional<ReadExit> bufferFailure(const TransferBuffers& buffers) {
    switch (buffers.shortage()) {
        case BufferShortage::first:
            return ReadExit::NoBufferA;
        case BufferShortage::second:
            return ReadExit::NoBufferB;
        case BufferShortage::none:
            break;
    }
    return std::nullopt;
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
    platform::trace(parameters.bDirectBuffer ? "AttachReadThread: Get external buffers \r\n"
                                             : "AttachReadThread: Allocate internal buffers \r\n");
    TransferBuffers buffers(parameters.bDirectBuffer ? parameters.DirectBuffers : nullptr, sizes.transfer);
    if (auto failure = bufferFailure(buffers)) {
        return *failure;
    }
    platform::trace("AttachReadThread:  Sat Coefficient= %d \r\n", parameters.SatCoefficient.load());
    const TransferChecks checks{streamMarkers(parameters.FirmwareVersion, parameters.BytesPerPixel), true,
                                &parameters.bStopRequest};
    const FramePlan plan =
        liveFramePlan(parameters.BytesPerPixel, parameters.OutputBits, parameters.PixelCode, sizes);
    std::uint32_t restarts = 1;
    std::uint32_t goodTransfers = 0;
    const TransferHandling handling{[&](std::uint8_t* transfer) {
                                        if (goodTransfers > kGoodTransfersForFullBudget) {
                                            restarts = 0;
                                        }
                                        ++goodTransfers;
                                        for (std::uint32_t k = 0; k < parameters.FramesPerTransfer; ++k) {
                                            processFrame(parameters, transfer, frameOf(transfer, k, sizes),
                                                         sizes, plan, buffers);
                                        }
                                        return true;
                                    },
                                    [&] {
                                        if (parameters.Mode == NotifyMode::Message) {
                                            announceFrameError(parameters, kErrorTransferSize);
                                        }
                                    }};
    auto finalExit = [&] {
        if (!stopStream(device)) {
            platform::trace("AttachReadThread unable to stop stream \r\n");
        }
        return ReadExit::Stopped;
    };
    for (;;) {
        goodTransfers = 0;
        if (!resetFifo(device, true)) {
            platform::trace("AttachReadThread unable to reset the FIFO before stream's start  \r\n");
            return ReadExit::FifoResetRefused;
        }
        if (!startStream(device, parameters.Width, parameters.Height, parameters.BytesPerPixel,
                         parameters.FramesPerTransfer, parameters.FirmwareVersion)) {
            platform::trace("AttachReadThread unable to start stream \r\n");
            return ReadExit::StreamStartRefused;
        }
        // The reading ends on a read failure or the stop request; a failed read may also be the stop's
        // doing, or a stop may have come while it was under way.
        if (readTransfers(device, buffers, sizes.transfer, checks, handling) == TransfersEnd::stopRequested ||
            parameters.bStopRequest) {
            return finalExit();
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
