// Synchronous frame captures on the caller's thread: a number of frames converted into the caller's
// buffers, or, for the extended capture, raw transfers left in the caller's ring.
#include <algorithm>
#include <cstring>
#include <optional>

#include "device_state.h"
#include "device_table.h"
#include "entry_points.h"
#include "linkwell/linkwell.h"
#include "linkwell/streaming.h"
#include "packets.h"
#include "platform/memory_check.h"
#include "platform/trace.h"
#include "preset_push.h"
#include "process_attach.h"
#include "stream_plan.h"
#include "stream_requests.h"
#include "stream_setup.h"
#include "transfers.h"

namespace linkwell {

namespace {

constexpr std::uint32_t kCaptureCommandId = 0x1A0;
constexpr std::uint32_t kMinCaptureCommandCount = 2;
constexpr std::uint8_t kInformationTag = 0x77;
constexpr std::size_t kInformationSearch = 16;

std::uint32_t saturationValue(const std::uint32_t* value) {
    return value != nullptr && platform::isReadableRange(value, sizeof(*value))
               ? *value
               : convert::kSaturationUnchanged;
}

// A capture's transfers: its width is never doubled.
void takeCaptureFormat(ReadParameters& read, const DeviceState& device, int index) {
    takeFormat(read, device, index);
    read.FramesPerTransfer =
        framesPerTransfer(std::uint64_t{read.Height + kHeaderLines} * read.Width * read.BytesPerPixel);
}

// Copies the information block that starts in the first 16 bytes of a frame's header line 1 (tag 0x77
// 0x77, a u16 count n, then 4 × n bytes), never reading beyond that line.
void copyInformationBlock(const std::uint8_t* line, std::uint32_t lineBytes, std::uint8_t* target) {
    const std::size_t searched = std::min<std::size_t>(kInformationSearch, lineBytes);
    for (std::size_t p = 0; p + 1 < searched; ++p) {
        if (line[p] != kInformationTag || line[p + 1] != kInformationTag) {
            continue;
        }
        std::size_t count = p + 3 < lineBytes ? static_cast<std::size_t>(line[p + 2] | line[p + 3] << 8) : 0;
        std::size_t length = std::min<std::size_t>(4 * count + 4, lineBytes - p);
        std::memcpy(target, line + p, length);
        return;
    }
}

// Copies a frame's information block to the next address of the array (when it is there and has room
// for a line); the array moves on to its next address either way.
void copyFrameInformation(std::uint8_t** blocks, std::uint32_t& index, const std::uint8_t* frame,
                          const StreamSizes& sizes) {
    if (platform::isReadableRange(blocks + index, sizeof(std::uint8_t*)) &&
        platform::isWritableRange(blocks[index], sizes.line)) {
        copyInformationBlock(frame + sizes.line, sizes.line, blocks[index]);
    }
    ++index;
}

// Programs the camera window for a capture and takes the current format; false when the camera
// refuses the window.
bool takeCaptureWindow(int index, ReadParameters& read, const DeviceState& device) {
    if (!programCameraWindow(index, device)) {
        platform::trace("USBCaptureFrame: SetCameraWindow failed  \r\n");
        return false;
    }
    takeCaptureFormat(read, device, index);
    return true;
}

std::optional<StreamSizes> captureSizes(const ReadParameters& read) {
    return streamSizes(read.Width, read.Height, read.BytesPerPixel, read.FramesPerTransfer, read.PixelCode);
}

// The FIFO reset and the stream start of a capture; false when the camera refuses either.
bool startCaptureStream(const Device& handle, const ReadParameters& read) {
    if (!resetFifo(handle, true)) {
        platform::trace("USBCaptureFrame: unable to reset FIFO \r\n");
        return false;
    }
    if (!startStream(handle, read.Width, read.Height, read.BytesPerPixel, read.FramesPerTransfer,
                     read.FirmwareVersion)) {
        platform::trace("USBCaptureFrame: unable start stream \r\n");
        return false;
    }
    return true;
}

// What the capture command asks of the extended capture's frames.
struct FrameDropping {
    bool active = false;
    std::uint32_t limit = 0;  // frames are dropped while the limit is above the count of frames seen
    std::uint8_t** informationBlocks = nullptr;
};

// Sends the capture command when the caller's record asks for it; nothing when the camera refuses it
// or its count is below 2 (which would drop every frame for ever).
std::optional<FrameDropping> sendCaptureCommand(int index, CaptureCommand* command) {
    FrameDropping dropping;
    if (command == nullptr || !platform::isWritableRange(command, sizeof(CaptureCommand))) {
        return dropping;
    }
    if (command->bSendCommand != 0) {
        if (command->uCount < kMinCaptureCommandCount ||
            !SendCommand(static_cast<int8_t>(index), kCmdSetValue, kCaptureCommandId, command->uValue,
                         command->uCount)) {
            return std::nullopt;
        }
        dropping.active = true;
        dropping.limit = command->uCount - kMinCaptureCommandCount;
    }
    if (command->bCopyInformation != 0) {
        dropping.informationBlocks = command->pInformationBlocks;
    }
    return dropping;
}

// The transfers' format, told back after a successful extended capture.
void reportTransferFormat(CaptureParamEx& param, const ReadParameters& read) {
    param.uLineWidth = read.Width;
    param.uLinesPerFrame = read.Height + kHeaderLines;
    param.uTransferBits = read.BytesPerPixel * 8;
    param.uPixelCode = read.PixelCode;
}

// The end of an extended capture, whatever its result: the stream stops and the FIFO is reset to 0.
void endExtendedCapture(const Device& handle) {
    if (!stopStream(handle)) {
        platform::trace("CaptureFrameEx: unable to stop stream");
    }
    if (!resetFifo(handle, false)) {
        platform::trace("reset FIFO before exit thread returned %d\r\n", 0);
    }
}

}  // namespace

std::int32_t captureFrame(const char* szCameraName, const CaptureParam* pParam) {
    platform::trace("Enter the  USBCaptureFrame\r\n");
    auto index = deviceIndexOfName(szCameraName);
    if (!index || pParam == nullptr) {
        return 0;
    }
    const std::uint32_t saturation = saturationValue(pParam->pSaturationValue);
    DeviceState& device = deviceState(*index);
    ReadParameters& read = device.read;
    StreamClaim claim(read);
    if (!claim.held()) {
        return 0;  // live video or another capture runs
    }
    // Every way out gives the device back and releases a stop that waits for it.
    platform::Event* endEvent = threadEndEvent(*index);
    claim.setsOnRelease(endEvent);
    if (!takeCaptureWindow(*index, read, device)) {
        return 0;
    }
    read.SaturationTable = pParam->pSaturationTable;
    read.hEndEvent = endEvent;
    if (endEvent != nullptr) {
        endEvent->reset();
    }
    const std::uint32_t frames = pParam->uFrames;
    if (read.SaturationTable == nullptr || frames == 0 ||
        !platform::isReadableRange(pParam->pDestinations, sizeof(std::uint8_t*) * frames)) {
        return 0;
    }
    const auto fitting = captureSizes(read);
    if (!fitting) {
        return 0;  // no buffer can hold such a transfer
    }
    const StreamSizes sizes = *fitting;
    TransferBuffers buffers(nullptr, sizes.transfer);
    Device handle(*index);
    if (buffers.shortage() != BufferShortage::none || !handle.valid() || !startCaptureStream(handle, read)) {
        return 0;
    }
    const FramePlan plan = liveFramePlan(read.BytesPerPixel, read.OutputBits, read.PixelCode, sizes);
    std::uint32_t counted = 0;
    const TransferHandling handling{[&](std::uint8_t* transfer) {
        platform::trace("USBCaptureFrame: Received Good Frame \r\n");
        for (std::uint32_t k = 0; k < read.FramesPerTransfer; ++k) {
            const FrameTarget target{pParam->pDestinations[counted], read.Width, read.Height, read.PixelCode,
                                     read.SaturationTable,           saturation};
            // A destination without room costs its frame; the capture moves on to the next one.
            if (placeFrame(plan, frameOf(transfer, k, sizes), sizes, target) == FramePlaced::planePart) {
                continue;
            }
            ++counted;
            platform::trace("USBCaptureFrame: Send a %d frame of %d frames \r\n", counted, frames);
            if (counted == frames) {
                return false;
            }
        }
        return true;
    }};
    const TransferChecks checks{streamMarkers(read.FirmwareVersion, read.BytesPerPixel), false, nullptr,
                                "USBCaptureFrame: "};
    if (readTransfers(handle, buffers, sizes.transfer, checks, handling) == TransfersEnd::readFailed) {
        // The frames asked for did not all arrive: a failure, whether or not the stop is taken.
        if (!stopStream(handle)) {
            platform::trace("USBCaptureFrame unable to stop stream \r\n");
        }
        return 0;
    }
    if (!stopStream(handle)) {
        platform::trace("USBCaptureFrame: unable to stop stream \r\n");
    }
    return 1;
}

std::int32_t captureFrameEx(const char* szCameraName, CaptureParamEx* pParam) {
    platform::trace("Enter the  USBCaptureFrameEx\r\n");
    auto index = deviceIndexOfName(szCameraName);
    if (!index) {
        return LINKWELL_CAPTURE_UNKNOWN_CAMERA;
    }
    DeviceState& device = deviceState(*index);
    ReadParameters& read = device.read;
    if (pParam == nullptr) {
        return LINKWELL_CAPTURE_DEVICE_BUSY;
    }
    StreamClaim claim(read);
    if (!claim.held()) {
        return LINKWELL_CAPTURE_DEVICE_BUSY;
    }
    if (!takeCaptureWindow(*index, read, device)) {
        return LINKWELL_CAPTURE_WINDOW_REFUSED;
    }
    read.SaturationTable = pParam->pSaturationTable;
    if (read.SaturationTable == nullptr) {
        return LINKWELL_CAPTURE_NO_SATURATION_TABLE;
    }
    const std::uint32_t saturation = saturationValue(pParam->pSaturationValue);
    const std::uint32_t transfers = pParam->uTransfers;
    DirectBufferRing* ring = pParam->pRing;
    const auto fitting = captureSizes(read);
    // No buffer holds sizes beyond 32 bits. The ring gives the raw buffers or the destinations, one per
    // counted transfer (at most 32).
    if (!fitting || transfers == 0 || transfers > LINKWELL_MAX_DIRECT_BUFFERS ||
        !platform::isReadableRange(ring, sizeof(DirectBufferRing))) {
        return LINKWELL_CAPTURE_NO_BUFFER;
    }
    const StreamSizes sizes = *fitting;
    const bool raw = pParam->bRawTransfers != 0;
    if (raw) {
        platform::trace("USBCaptureFrameEx: Get external buffers \r\n");
        // Every buffer of the ring receives whole transfers, so every one must have room for them.
        if (ring->nBuffers == 0 || ring->nBuffers > LINKWELL_MAX_DIRECT_BUFFERS ||
            firstRingBufferWithoutRoom(*ring, sizes.transfer) < ring->nBuffers) {
            return LINKWELL_CAPTURE_NO_BUFFER;
        }
    }
    TransferBuffers buffers(raw ? ring : nullptr, sizes.transfer, RingStep::perFrame);
    if (buffers.shortage() != BufferShortage::none) {
        return LINKWELL_CAPTURE_NO_BUFFER;
    }
    const auto dropping = sendCaptureCommand(*index, pParam->pCaptureCommand);
    if (!dropping) {
        return LINKWELL_CAPTURE_START_REFUSED;
    }
    Device handle(*index);
    if (!handle.valid()) {
        return LINKWELL_CAPTURE_NO_DEVICE;
    }
    if (!startCaptureStream(handle, read)) {
        return LINKWELL_CAPTURE_START_REFUSED;
    }
    const FramePlan plan = liveFramePlan(read.BytesPerPixel, read.OutputBits, read.PixelCode, sizes);
    std::uint32_t counted = 0;
    std::uint32_t framesSeen = 0;
    std::uint32_t informationIndex = 0;
    // All frames of a transfer go to the transfer's destination, and the transfer counts once.
    const TransferHandling handling{[&](std::uint8_t* transfer) {
        for (std::uint32_t k = 0; k < read.FramesPerTransfer; ++k) {
            const std::uint8_t* frame = frameOf(transfer, k, sizes);
            if (!raw) {
                const FrameTarget target{
                    ring->pDirectBuffer[counted], read.Width, read.Height, read.PixelCode,
                    read.SaturationTable,         saturation};
                placeFrame(plan, frame, sizes, target);
            }
            if (dropping->active && dropping->limit > ++framesSeen) {
                return true;  // the rest of the transfer goes, and it is not counted
            }
            if (dropping->informationBlocks != nullptr) {
                copyFrameInformation(dropping->informationBlocks, informationIndex, frame, sizes);
            }
            buffers.frameDelivered(transfer);
        }
        return ++counted != transfers;
    }};
    const TransferChecks checks{streamMarkers(read.FirmwareVersion, read.BytesPerPixel)};
    if (readTransfers(handle, buffers, sizes.transfer, checks, handling) == TransfersEnd::readFailed) {
        platform::trace("bBulkReadRes=0x%x, dwRet=%d, stop thread \r\n", 0u, 0u);
        endExtendedCapture(handle);
        return LINKWELL_CAPTURE_READ_FAILED;
    }
    reportTransferFormat(*pParam, read);
    platform::trace("End of the thread \r\n");
    endExtendedCapture(handle);
    return LINKWELL_CAPTURE_DONE;
}

}  // namespace linkwell
