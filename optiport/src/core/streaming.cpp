// Streaming and frame captures: the application's requests become the records of the USB library or of
// the IEEE 1394 backend, with the saturation value and table that only the front owns.
#include <algorithm>
#include <new>

#include "feature_ids.h"
#include "front.h"
#include "platform/memory_check.h"

namespace optiport {
namespace {

// Bit 31 of a feature inquiry word: the camera has the feature.
constexpr std::uint32_t kFeaturePresent = 0x80000000u;
// Index of the saturation word in uFeatureInquiry: the inquiry words are counted from offset
// 0x800, four bytes each, so a feature at offset 0x80C would read word 3.
constexpr std::size_t kSaturationInquiry = (feature::kSaturation - 0x800) / 4;
// Stored in uReserved68 of each USB live-stream record; IEEE 1394 records leave it zero.
constexpr std::uint32_t kLiveStreamWords = 9;

// The USB library's capture results, frame events and change event reach the application unchanged.
static_assert(OPTIPORT_CAPTURE_DONE == LINKWELL_CAPTURE_DONE);
static_assert(OPTIPORT_CAPTURE_UNKNOWN_CAMERA == LINKWELL_CAPTURE_UNKNOWN_CAMERA);
static_assert(OPTIPORT_CAPTURE_DEVICE_BUSY == LINKWELL_CAPTURE_DEVICE_BUSY);
static_assert(OPTIPORT_CAPTURE_WINDOW_REFUSED == LINKWELL_CAPTURE_WINDOW_REFUSED);
static_assert(OPTIPORT_CAPTURE_NO_SATURATION_TABLE == LINKWELL_CAPTURE_NO_SATURATION_TABLE);
static_assert(OPTIPORT_CAPTURE_NO_DEVICE == LINKWELL_CAPTURE_NO_DEVICE);
static_assert(OPTIPORT_CAPTURE_NO_BUFFER == LINKWELL_CAPTURE_NO_BUFFER);
static_assert(OPTIPORT_CAPTURE_START_REFUSED == LINKWELL_CAPTURE_START_REFUSED);
static_assert(OPTIPORT_CAPTURE_READ_FAILED == LINKWELL_CAPTURE_READ_FAILED);
static_assert(OPTIPORT_FRAME_DELIVERED == LINKWELL_FRAME_DELIVERED);
static_assert(OPTIPORT_FRAME_NO_ROOM == LINKWELL_FRAME_NO_ROOM);

}  // namespace

// Selects the table for the camera's current saturation before a stream or capture hands it to a
// backend. The camera is read only when bit 31 of its inquiry word is set and getCameraFeature
// answers nonzero; otherwise kSaturationUnchanged is passed on. parameterRecord_ is dereferenced
// unchecked, so it must be set first.
void Front::refreshSaturation(const CameraDescriptor* camera) {
    std::uint32_t value = kSaturationUnchanged;
    if ((parameterRecord_->uFeatureInquiry[kSaturationInquiry] & kFeaturePresent) != 0) {
        std::uint32_t read = 0;
        if (getCameraFeature(camera, feature::kSaturation, &read) != 0) {
            value = read;
        }
    }
    // The camera may carry a saturation this process never set (a preset, an earlier application):
    // the frames go through the table, so it must be the table of that value.
    useSaturation(value);
}

// Answers 1 when the backend accepted the stream, else 0, and a null or unknown camera or an
// unreadable request gives 0 at once. Every call reuses the one liveParam_ record, so each start
// overwrites the last one's fields.
std::int32_t Front::startVideoStream(const CameraDescriptor* camera, const StreamRequest* request) {
    const Bus bus = busOf(camera);
    if (bus == Bus::None || !platform::isReadableRecord(request)) {
        return 0;
    }
    refreshSaturation(camera);
    if (!ensureBlock(liveParam_)) {
        return 0;
    }
    LiveVideoParam& param = *liveParam_;
    // The IEEE 1394 record starts from zeros, so the request's mode and request words never reach
    // that backend; only the fields set after this branch do.
    if (bus == Bus::Firewire) {
        param = LiveVideoParam{};
    } else {
        param.uMode = request->uMode;
        std::copy(std::begin(request->uRequest1), std::end(request->uRequest1), param.uRequest1);
        param.uReserved64 = 0;
        param.uReserved68 = kLiveStreamWords;
        param.uReserved84 = 0;
        std::copy(std::begin(request->uRequest2), std::end(request->uRequest2), param.uRequest2);
    }
    // Both buses get the notification window, destination, descriptor, and pointers to the front's
    // saturation value and to the table refreshSaturation just selected.
    param.hNotifyWnd = request->hNotifyWnd;
    param.pDestination = request->pDestination;
    param.pCameraDescriptor = camera;
    param.pSaturationValue = &saturationValue_;
    param.pSaturationTable = saturationTable_.get();
    param.pRequestData = request->pRequestData;
    const std::int32_t result = bus == Bus::Usb ? usb_.liveVideoStart(camera->szName, &param)
                                                : firewire_.liveVideoStart(camera, &param);
    return result != 0 ? 1 : 0;
}

// Stops streams on every bus: all eight USB device indexes by name, then each IEEE 1394 camera in
// firewireList_. The count is clamped to FIREWELL_MAX_CAMERAS so that a uCount above the array's
// capacity never indexes past Devices.
void Front::detach() {
    // The USB library finds a camera by the digit after the first dash of its name, so these names
    // reach each of its device indexes, whether the camera was listed or not.
    for (char index = '0'; index <= '7'; ++index) {
        const char name[] = {'U', 'S', 'B', '-', index, '\0'};
        usb_.liveVideoStop(name);
    }
    // Zeroed record passed to the IEEE 1394 stop when liveParam_ was never made, since that call
    // takes one.
    LiveVideoParam unused{};
    const std::uint32_t firewireCount = std::min<std::uint32_t>(firewireList_.uCount, FIREWELL_MAX_CAMERAS);
    for (std::uint32_t i = 0; i < firewireCount; ++i) {
        firewire_.liveVideoStop(firewireList_.Devices[i], liveParam_ != nullptr ? liveParam_.get() : &unused);
    }
}

// A USB camera always gets 1, its stop's outcome unchecked; an IEEE 1394 camera gets the backend's
// result unchanged; a null or unknown camera gets 0.
std::int32_t Front::stopVideoStream(const CameraDescriptor* camera) {
    switch (busOf(camera)) {
        case Bus::Usb:
            usb_.liveVideoStop(camera->szName);
            return 1;
        case Bus::Firewire:
            if (!ensureBlock(liveParam_)) {
                return 0;
            }
            return firewire_.liveVideoStop(camera, liveParam_.get());
        case Bus::None:
            break;
    }
    return 0;
}

std::int32_t Front::startVideoStreamEx(const CameraDescriptor* camera, const StreamRequestEx* request) {
    return startExStream(camera, request, nullptr, 0);
}

// A null callback is refused here because startExStream would take it as a request for the event
// start.
std::int32_t Front::videoOnCallbackStart(const CameraDescriptor* camera, const StreamRequestEx* request,
                                         LinkwellFrameCallback callback, std::uintptr_t userValue) {
    if (callback == nullptr) {
        return 0;
    }
    return startExStream(camera, request, callback, userValue);
}

// The event start when `callback` is empty, the callback start otherwise.
std::int32_t Front::startExStream(const CameraDescriptor* camera, const StreamRequestEx* request,
                                  LinkwellFrameCallback callback, std::uintptr_t userValue) {
    const Bus bus = busOf(camera);
    if (bus == Bus::None || !platform::isReadableRecord(request)) {
        return 0;
    }
    refreshSaturation(camera);
    if (!ensureBlock(liveParamEx_)) {
        return 0;
    }
    // liveParamEx_ is a record of its own, shared by the event and callback starts but not with
    // startVideoStream.
    LiveVideoParamEx& param = *liveParamEx_;
    param.pDestination = request->pDestination;
    param.pSaturationValue = &saturationValue_;
    param.pSaturationTable = saturationTable_.get();
    param.hFrameEvent = callback == nullptr ? request->hFrameEvent : 0;
    param.pDirectBuffers = request->pDirectBuffers;
    param.pFramePointerSlot = request->pFramePointerSlot;
    std::copy(std::begin(request->uRequest), std::end(request->uRequest), param.uRequest);
    std::int32_t result = 0;
    if (bus == Bus::Usb) {
        result = callback == nullptr ? usb_.liveVideoStartEx(camera->szName, &param)
                                     : usb_.videoOnCallbackStart(camera->szName, &param, callback, userValue);
    } else {
        result = callback == nullptr ? firewire_.liveVideoStartEx(camera, &param)
                                     : firewire_.videoOnCallbackStart(camera, &param, callback, userValue);
    }
    return result != 0 ? 1 : 0;
}

// Each capture gets a fresh zeroed CaptureParam that unique_ptr frees on return; the backend's
// result is passed back as it is, not folded to 0 or 1.
std::int32_t Front::lockFrames(const CameraDescriptor* camera, const FrameRequest* request) {
    const Bus bus = busOf(camera);
    if (bus == Bus::None || !platform::isReadableRecord(request)) {
        return 0;
    }
    refreshSaturation(camera);
    std::unique_ptr<CaptureParam> param(new (std::nothrow) CaptureParam{});
    if (param == nullptr) {
        return 0;
    }
    param->uFrames = request->uFrames;
    param->uRequest = request->uRequest;
    param->pDestinations = request->pDestinations;
    param->pSaturationValue = &saturationValue_;
    param->pSaturationTable = saturationTable_.get();
    return bus == Bus::Usb ? usb_.captureFrame(camera->szName, param.get())
                           : firewire_.captureFrame(camera, param.get());
}

// USB only. The request must be writable because the line width, lines per frame, transfer bits
// and pixel code the capture reports are written back into it.
std::int32_t Front::lockFramesEx(const CameraDescriptor* camera, FrameRequestEx* request) {
    // 0 means success for this call, so every refusal answers one of the capture's error codes.
    if (busOf(camera) != Bus::Usb) {
        return OPTIPORT_CAPTURE_UNKNOWN_CAMERA;
    }
    if (!platform::isWritableRecord(request)) {
        return OPTIPORT_CAPTURE_NO_BUFFER;
    }
    std::unique_ptr<CaptureParamEx> param(new (std::nothrow) CaptureParamEx{});
    if (param == nullptr) {
        return OPTIPORT_CAPTURE_NO_BUFFER;
    }
    param->uTransfers = request->uTransfers;
    param->bRawTransfers = request->bRawTransfers;
    param->pRing = request->pRing;
    param->pSaturationValue = &saturationValue_;
    param->pSaturationTable = saturationTable_.get();
    param->pCaptureCommand = request->pCaptureCommand;
    std::copy(std::begin(request->uRequest), std::end(request->uRequest), param->uRequest);
    const std::int32_t result = usb_.captureFrameEx(camera->szName, param.get());
    // Copied back whatever the result; fields the library left alone keep the zeros of the fresh
    // record.
    request->uLineWidth = param->uLineWidth;
    request->uLinesPerFrame = param->uLinesPerFrame;
    request->uTransferBits = param->uTransferBits;
    request->uPixelCode = param->uPixelCode;
    return result;
}

// The USB library is asked first; when it answers 0 the IEEE 1394 backend is not asked and 0 is
// returned, otherwise the answer is the backend's.
std::int32_t Front::registerPnpFunction(LinkwellChangeFunction function, std::uintptr_t userValue) {
    if (usb_.registerPnpFunction(function, userValue) == 0) {
        return 0;
    }
    return firewire_.registerPnpFunction(function, userValue);
}

// Only USB cameras are reset, and the answer is 0 in every case.
std::int32_t Front::resetCamera(const CameraDescriptor* camera) {
    if (busOf(camera) == Bus::Usb) {
        usb_.reset(camera);
    }
    return 0;
}

// The USB call takes the two words in the order word2, word1; the answer is 0 whatever it does.
std::int32_t Front::getData(const CameraDescriptor* camera, std::uint32_t word1, std::uint32_t word2) {
    if (busOf(camera) == Bus::Usb) {
        usb_.getData(word2, word1, camera);
    }
    return 0;
}

}  // namespace optiport
