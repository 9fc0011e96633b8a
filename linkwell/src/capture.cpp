// Synchronous frame captures on the caller's thread: a number of frames converted into the caller's
// buffers, or, for the extended capture, raw transfers left in the caller's ring.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "device_state.h"
#include "device_table.h"
#include "linkwell/linkwell.h"
#include "linkwell/streaming.h"
#include "packets.h"
#include "platform/export_guard.h"
#include "platform/memory_check.h"
#include "platform/trace.h"
#include "preset_push.h"
#include "process_attach.h"
#include "read_thread.h"
#include "stream_plan.h"
#include "stream_requests.h"
#include "stream_setup.h"

namespace linkwell {

namespace {

constexpr std::uint32_t kCaptureCommandId = 0x1A0;
constexpr std::uint32_t kMinCaptureCommandCount = 2;
constexpr std::uint8_t kInformationTag = 0x77;
constexpr std::size_t kInformationSearch = 16;

std::uint32_t saturationValue(const std::uint32_t* value) {
    return value != nullptr && platform::isReadableRange(value, sizeof(*value)) ? *value : convert::kSaturationUnchanged;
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

}  // namespace

}  // namespace linkwell

using namespace linkwell;

extern "C" {

int32_t USBCaptureFrame(const char* szCameraName, const CaptureParam* pParam) {
    return platform::guarded(0, [&]() -> int32_t {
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
        if (!programCameraWindow(*index, device)) {
            platform::trace("USBCaptureFrame: SetCameraWindow failed  \r\n");
            return 0;
        }
        takeCaptureFormat(read, device, *index);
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
        const auto fitting =
            streamSizes(read.Width, read.Height, read.BytesPerPixel, read.FramesPerTransfer, read.PixelCode);
        if (!fitting) {
            return 0;  // no buffer can hold such a transfer
        }
        const StreamSizes sizes = *fitting;
        std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[sizes.transfer]());
        Device handle(*index);
        if (!buffer || !handle.valid()) {
            return 0;
        }
        const Markers markers = streamMarkers(read.FirmwareVersion, read.BytesPerPixel);
        if (!resetFifo(handle, true)) {
            platform::trace("USBCaptureFrame: unable to reset FIFO \r\n");
            return 0;
        }
        if (!startStream(handle, read.Width, read.Height, read.BytesPerPixel, read.FramesPerTransfer,
                         read.FirmwareVersion)) {
            platform::trace("USBCaptureFrame: unable start stream \r\n");
            return 0;
        }
        const FramePlan plan = liveFramePlan(read.BytesPerPixel, read.OutputBits, read.PixelCode, sizes);
        auto normalEnd = [&] {
            if (!stopStream(handle)) {
                platform::trace("USBCaptureFrame: unable to stop stream \r\n");
            }
            return 1;
        };
        std::uint32_t counted = 0;
        for (;;) {
            std::uint32_t returned = 0;
            if (!readTransfer(handle, {buffer.get(), sizes.transfer}, &returned)) {
                // The frames asked for did not all arrive: a failure, whether or not the stop is taken.
                if (!stopStream(handle)) {
                    platform::trace("USBCaptureFrame unable to stop stream \r\n");
                }
                return 0;
            }
            if (returned != sizes.transfer) {
                platform::trace("USBCaptureFrame: Received data's size is not equal for the request \r\n");
                continue;
            }
            platform::trace("USBCaptureFrame: Received data's size is equal for the request \r\n");
            if (!transferMarked({buffer.get(), sizes.transfer}, markers)) {
                platform::trace("USBCaptureFrame: Received Bad Frame - we don't show it \r\n");
                continue;
            }
            platform::trace("USBCaptureFrame: Received Good Frame \r\n");
            for (std::uint32_t k = 0; k < read.FramesPerTransfer; ++k) {
                const FrameTarget target{
                    pParam->pDestinations[counted], read.Width, read.Height, read.PixelCode,
                    read.SaturationTable,           saturation};
                std::uint32_t component = 0;
                // A destination without room costs its frame; the capture moves on to the next one.
                if (!convertFrame(plan, buffer.get() + k * sizes.stride, sizes, target, &component)) {
                    platform::trace("USBCaptureFrame: Not enough memory for frame transfer \r\n");
                } else if (plan.onlyLastPlane) {
                    platform::trace("USBCaptureFrame: Put frame part to the buffer, x= %d  \r\n", component);
                    if (component != kLastPlane) {
                        continue;
                    }
                }
                ++counted;
                platform::trace("USBCaptureFrame: Send a %d frame of %d frames \r\n", counted, frames);
                if (counted == frames) {
                    return normalEnd();
                }
            }
        }
    });
}

int32_t USBCaptureFrameEx(const char* szCameraName, CaptureParamEx* pParam) {
    return platform::guarded(7, [&]() -> int32_t {
        platform::trace("Enter the  USBCaptureFrameEx\r\n");
        auto index = deviceIndexOfName(szCameraName);
        if (!index) {
            return 1;
        }
        DeviceState& device = deviceState(*index);
        ReadParameters& read = device.read;
        if (pParam == nullptr) {
            return 3;
        }
        StreamClaim claim(read);
        if (!claim.held()) {
            return 3;
        }
        if (!programCameraWindow(*index, device)) {
            platform::trace("USBCaptureFrame: SetCameraWindow failed  \r\n");
            return 4;
        }
        takeCaptureFormat(read, device, *index);
        read.SaturationTable = pParam->pSaturationTable;
        if (read.SaturationTable == nullptr) {
            return 5;
        }
        const std::uint32_t saturation = saturationValue(pParam->pSaturationValue);
        const std::uint32_t transfers = pParam->uTransfers;
        DirectBufferRing* ring = pParam->pRing;
        const auto fitting =
            streamSizes(read.Width, read.Height, read.BytesPerPixel, read.FramesPerTransfer, read.PixelCode);
        // No buffer holds sizes beyond 32 bits. The ring gives the raw buffers or the destinations, one per
        // counted transfer (at most 32).
        if (!fitting || transfers == 0 || transfers > LINKWELL_MAX_DIRECT_BUFFERS ||
            !platform::isReadableRange(ring, sizeof(DirectBufferRing))) {
            return 7;
        }
        const StreamSizes sizes = *fitting;
        const bool raw = pParam->bRawTransfers != 0;
        std::unique_ptr<std::uint8_t[]> internal[2];
        std::uint32_t ringIndex = 0;
        int internalIndex = 0;
        if (raw) {
            platform::trace("USBCaptureFrameEx: Get external buffers \r\n");
            // Every buffer of the ring receives whole transfers, so every one must have room for them.
            if (ring->nBuffers == 0 || ring->nBuffers > LINKWELL_MAX_DIRECT_BUFFERS ||
                firstRingBufferWithoutRoom(*ring, sizes.transfer) < ring->nBuffers) {
                return 7;
            }
        } else {
            internal[0].reset(new (std::nothrow) std::uint8_t[sizes.transfer]());
            internal[1].reset(new (std::nothrow) std::uint8_t[sizes.transfer]());
            if (!internal[0] || !internal[1]) {
                return 7;
            }
        }
        auto current = [&] { return raw ? ring->pDirectBuffer[ringIndex] : internal[internalIndex].get(); };

        CaptureCommand* command = pParam->pCaptureCommand;
        bool dropping = false;
        std::uint32_t dropLimit = 0;
        std::uint8_t** informationBlocks = nullptr;
        if (command != nullptr && platform::isWritableRange(command, sizeof(CaptureCommand))) {
            if (command->bSendCommand != 0) {
                // A count below 2 would drop every frame for ever.
                if (command->uCount < kMinCaptureCommandCount ||
                    !SendCommand(static_cast<int8_t>(*index), kCmdSetValue, kCaptureCommandId,
                                 command->uValue, command->uCount)) {
                    return 8;
                }
                dropping = true;
                dropLimit = command->uCount - kMinCaptureCommandCount;
            }
            if (command->bCopyInformation != 0) {
                informationBlocks = command->pInformationBlocks;
            }
        }
        Device handle(*index);
        if (!handle.valid()) {
            return 6;
        }
        if (!resetFifo(handle, true) || !startStream(handle, read.Width, read.Height, read.BytesPerPixel,
                                                     read.FramesPerTransfer, read.FirmwareVersion)) {
            return 8;
        }
        const Markers markers = streamMarkers(read.FirmwareVersion, read.BytesPerPixel);
        const FramePlan plan = liveFramePlan(read.BytesPerPixel, read.OutputBits, read.PixelCode, sizes);
        auto endStream = [&] {
            if (!stopStream(handle)) {
                platform::trace("CaptureFrameEx: unable to stop stream");
            }
            if (!resetFifo(handle, false)) {
                platform::trace("reset FIFO before exit thread returned %d\r\n", 0);
            }
        };
        std::uint32_t counted = 0;
        std::uint32_t framesSeen = 0;
        std::uint32_t informationIndex = 0;
        std::uint8_t* destination = ring->pDirectBuffer[0];
        for (;;) {
            std::uint8_t* transfer = current();
            std::uint32_t returned = 0;
            if (!readTransfer(handle, {transfer, sizes.transfer}, &returned)) {
                platform::trace("bBulkReadRes=0x%x, dwRet=%d, stop thread \r\n", 0u, returned);
                endStream();
                return 9;
            }
            if (returned != sizes.transfer || !transferMarked({transfer, sizes.transfer}, markers)) {
                continue;
            }
            bool dropped = false;
            for (std::uint32_t k = 0; k < read.FramesPerTransfer && !dropped; ++k) {
                const std::uint8_t* frame = transfer + k * sizes.stride;
                if (!raw) {
                    const FrameTarget target{destination,    read.Width,           read.Height,
                                             read.PixelCode, read.SaturationTable, saturation};
                    std::uint32_t component = 0;
                    if (!convertFrame(plan, frame, sizes, target, &component)) {
                        platform::trace("Not enough memory for frame transfer \r\n");
                    } else if (plan.onlyLastPlane) {
                        platform::trace("Put frame part to the buffer, x= %d  \r\n", component);
                        if (component == kLastPlane) {
                            platform::trace("Send QuaziColour Frame  \r\n");
                            internalIndex ^= 1;
                        }
                    }
                }
                if (dropping && dropLimit > ++framesSeen) {
                    dropped = true;  // the rest of the transfer goes, and it is not counted
                    break;
                }
                if (informationBlocks != nullptr &&
                    platform::isReadableRange(informationBlocks + informationIndex, sizeof(std::uint8_t*)) &&
                    platform::isWritableRange(informationBlocks[informationIndex], sizes.line)) {
                    copyInformationBlock(frame + sizes.line, sizes.line, informationBlocks[informationIndex]);
                }
                ++informationIndex;
                if (raw) {
                    ring->pLastFrame = transfer;
                    ringIndex = ringIndex + 1 == ring->nBuffers ? 0 : ringIndex + 1;
                } else {
                    internalIndex ^= 1;
                }
            }
            if (dropped) {
                continue;
            }
            if (++counted == transfers) {
                break;
            }
            destination = ring->pDirectBuffer[counted];
        }
        pParam->uLineWidth = read.Width;
        pParam->uLinesPerFrame = read.Height + kHeaderLines;
        pParam->uTransferBits = read.BytesPerPixel * 8;
        pParam->uPixelCode = read.PixelCode;
        platform::trace("End of the thread \r\n");
        endStream();
        return 0;
    });
}

}  // extern "C"
