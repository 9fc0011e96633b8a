// Starting and stopping live video: the plain start announced by window messages, the start announced
// by an event of the caller, and the start that calls a function of the caller.

#include "camera_status.h"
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
#include "read_thread.h"
#include "stream_plan.h"
#include "stream_setup.h"

namespace linkwell {

namespace {

constexpr std::uint32_t kUyvyCode = 10;

// Programs the camera window from the scan area, then the shutter of the current preset, clamped to the
// shutter maximum (the clamped value is written back into the preset).
bool programWindowAndShutter(int index, DeviceState& device) {
    if (!programCameraWindow(index, device)) {
        return false;
    }
    const std::uint32_t maximum = *featureInquiry(device.record, kShutterId) & 0xFFF;
    const int preset = device.currentPreset();
    std::uint32_t shutter =
        readPresetField(device.working(), device.layout(), preset, PresetField::Shutter).value_or(0);
    if (shutter > maximum) {
        shutter = maximum;
        writePresetField(device.working(), device.layout(), preset, PresetField::Shutter, shutter);
    }
    return sendValue(index, kCmdSetValue, kShutterId, shutter);
}

// Starts the thread with the device's thread-end event reset and hands the claimed device over to it;
// the claim releases the device when no thread can be had.
int32_t launch(StreamClaim& claim, ReadParameters& read, int index) {
    // Threads that ended since the last start: one that ended by itself, one a stop stopped waiting for.
    for (std::thread* ended : {&read.hThread, &read.hLetGoThread}) {
        if (ended->joinable()) {
            ended->join();
        }
    }
    read.hEndEvent = threadEndEvent(index);
    if (read.hEndEvent != nullptr) {
        read.hEndEvent->reset();
    }
    if (!startReadThread(read)) {
        return LINKWELL_START_FAILED;
    }
    claim.handOver();
    return LINKWELL_STARTED;
}

// The caller's ring, when it describes 1 to 32 buffers: every buffer must have room for a transfer.
enum class Ring { Internal, Direct, NoRoom };
Ring checkRing(const DirectBufferRing* ring, std::uint32_t transferBytes, const char* caller, int index,
               const ReadParameters& read) {
    if (!platform::isReadableRange(ring, sizeof(DirectBufferRing)) || ring->nBuffers == 0 ||
        ring->nBuffers > LINKWELL_MAX_DIRECT_BUFFERS) {
        platform::trace("%s: bDirectBuffer mode is not set  \r\n", caller);
        return Ring::Internal;
    }
    if (std::uint32_t i = firstRingBufferWithoutRoom(*ring, transferBytes); i < ring->nBuffers) {
        platform::trace(
            "%s: Device %d Not enough room for the ImgWidth = %d, ImgHeight = %d  at the "
            "pLiveVideoParamEx->pDirectBuffer[%d]\r\n",
            caller, index, read.Width, read.Height, i);
        return Ring::NoRoom;
    }
    platform::trace("%s: bDirectBuffer mode is set  \r\n", caller);
    return Ring::Direct;
}

// The event and callback starts share everything but their announcement.
int32_t startExtended(const char* name, const LiveVideoParamEx* param, LinkwellFrameCallback callback,
                      uintptr_t userValue, bool eventMode) {
    const char* caller = eventMode ? "USBLiveVideoStartEx" : "USBVideoOnCallback";
    platform::trace(eventMode ? "Enter the  USBLiveVideoStartEx\r\n" : "Enter the  USBVideoOnCallback\r\n");
    auto index = deviceIndexOfName(name);
    if (!index) {
        return LINKWELL_START_INVALID;
    }
    DeviceState& device = deviceState(*index);
    if (auto refusal = statusRefusal(*index, device.record, eventMode ? caller : nullptr)) {
        return static_cast<int32_t>(*refusal);
    }
    if (param == nullptr) {
        return LINKWELL_START_FAILED;
    }
    ReadParameters& read = device.read;
    StreamClaim claim(read);
    if (!claim.held()) {
        return LINKWELL_STARTED;
    }
    if (eventMode && param->hFrameEvent == 0) {
        return LINKWELL_START_INVALID;
    }
    platform::trace("%s: ImgWidth = %d, ImgHeight = %d  \r\n", caller, device.scanArea.Width,
                    device.scanArea.Height);
    if (!programWindowAndShutter(*index, device)) {
        platform::trace("%s: SetCameraWindow failed  \r\n", caller);
        return LINKWELL_START_FAILED;
    }
    if (!eventMode && callback == nullptr) {
        return LINKWELL_START_INVALID;
    }
    takeFormat(read, device, *index);
    read.SatCoefficient = presetSaturation(device);
    read.Mode = eventMode ? NotifyMode::Event : NotifyMode::Callback;
    read.hFrameEvent = eventMode ? param->hFrameEvent : 0;
    read.Callback = eventMode ? nullptr : callback;
    read.CallbackUser = eventMode ? 0 : userValue;
    read.CallbackContext = name;
    if (read.PixelCode == kUyvyCode) {
        read.Width *= 2;
    }
    read.FramesPerTransfer =
        framesPerTransfer(std::uint64_t{device.scanArea.Width} * read.Height * read.BytesPerPixel);
    read.SaturationTable = param->pSaturationTable;
    if (read.SaturationTable == nullptr) {
        return LINKWELL_START_FAILED;
    }
    read.Destination = param->pDestination;
    read.DirectBuffers = param->pDirectBuffers;
    read.FramePointerSlot = param->pFramePointerSlot;
    const auto sizes =
        streamSizes(read.Width, read.Height, read.BytesPerPixel, read.FramesPerTransfer, read.PixelCode);
    if (!sizes) {
        return LINKWELL_START_FAILED;  // no buffer can hold such a transfer
    }
    switch (checkRing(param->pDirectBuffers, sizes->transfer, caller, *index, read)) {
        case Ring::NoRoom:
            return LINKWELL_START_FAILED;
        case Ring::Direct:
            read.bDirectBuffer = true;
            break;
        case Ring::Internal:
            read.bDirectBuffer = false;
            break;
    }
    return launch(claim, read, *index);
}

}  // namespace

std::int32_t liveVideoStart(const char* szCameraName, const LiveVideoParam* pParam) {
    auto index = deviceIndexOfName(szCameraName);
    if (!index) {
        return LINKWELL_START_INVALID;
    }
    DeviceState& device = deviceState(*index);
    if (auto refusal = statusRefusal(*index, device.record, "USBLiveVideoStart")) {
        return static_cast<int32_t>(*refusal);
    }
    if (pParam == nullptr) {
        return LINKWELL_START_FAILED;
    }
    ReadParameters& read = device.read;
    StreamClaim claim(read);
    if (!claim.held()) {
        return LINKWELL_STARTED;  // a thread runs already: nothing is touched
    }
    if (!programWindowAndShutter(*index, device)) {
        return LINKWELL_START_FAILED;
    }
    takeFormat(read, device, *index);
    read.SatCoefficient = presetSaturation(device);
    if (read.PixelCode == kUyvyCode) {
        read.Width *= 2;
    }
    read.SaturationTable = pParam->pSaturationTable;
    if (read.SaturationTable == nullptr) {
        return LINKWELL_START_INVALID;
    }
    read.FramesPerTransfer = framesPerTransfer(std::uint64_t{read.Width} * read.Height);
    read.hNotifyWnd = pParam->hNotifyWnd;
    read.Destination = pParam->pDestination;
    read.FramePointerSlot = nullptr;
    read.Mode = NotifyMode::Message;
    read.bDirectBuffer = false;
    return launch(claim, read, *index);
}

std::int32_t liveVideoStop(const char* szCameraName) {
    platform::trace("Enter the  USBLiveVideoStop\r\n");
    auto index = deviceIndexOfName(szCameraName);
    if (!index) {
        return 0;
    }
    stopReadThread(deviceState(*index).read);
    return 1;
}

std::int32_t liveVideoStartEx(const char* szCameraName, const LiveVideoParamEx* pParam) {
    return startExtended(szCameraName, pParam, nullptr, 0, true);
}

std::int32_t videoOnCallbackStart(const char* szCameraName, const LiveVideoParamEx* pParam,
                                  LinkwellFrameCallback pCallback, uintptr_t uUserValue) {
    return startExtended(szCameraName, pParam, pCallback, uUserValue, false);
}

}  // namespace linkwell
