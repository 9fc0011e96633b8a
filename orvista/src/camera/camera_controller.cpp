/*
 * Drives the camera library for the view. It keeps its own copy of the camera list and the index
 * of the current camera (−1 for none), and each public action runs its library calls, updates the
 * shared CameraState and reports through ControllerEvents, most of them ending with publishState.
 * Live video starts only in streamToggle, which prepares the frame exchange for the current format
 * and hands deliverFrame the exchange's address so that arriving frames reach it. A device change
 * stops any stream, takes a fresh list, keeps the same camera by name through selectFrom and only
 * then initialises it in openCurrentCamera. A frame-set capture needs prepareFrameSet first, since
 * captureFrameSet refuses while a stream runs.
 */
#include "camera_controller.h"

#include <cstring>
#include <new>

namespace orvista {

namespace {

constexpr std::uint32_t kTriggerPresentBit = 1u << 31;
constexpr std::uint32_t kCaptureWordPerFrame = 2000;

// The record's current format, or nothing when the record names none of its formats.
std::optional<PictureFormat> currentFormat(const CameraDataRecord& record) {
    // The index must be below 16 and below the record's format count; with three formats, a
    // current index of 3 gives no format.
    const std::uint32_t index = record.uCurrentFormat;
    if (index >= 16 || index >= record.uFormatCount) {
        return std::nullopt;
    }
    const FormatEntry& entry = record.Formats[index];
    return PictureFormat{entry.uWidth, entry.uHeight, entry.uOutputBits};
}

int32_t deliverFrame(const void*, std::uint32_t* code, std::uint32_t*, std::uint32_t, std::uintptr_t user) {
    constexpr std::uint32_t kFrameInDestination = 100;
    // Only notification code 100 passes a frame to the exchange whose address streamToggle gave as
    // the user value. Other codes and a null code are ignored, and 0 is returned in every case.
    if (code != nullptr && *code == kFrameInDestination) {
        reinterpret_cast<FrameExchange*>(user)->frameArrived();
    }
    return 0;
}

}  // namespace

CameraController::CameraController(CameraSdk& sdk, FrameExchange& frames, ControllerEvents& events)
    : sdk_(sdk), frames_(frames), events_(events), list_(std::make_unique<CameraList>()) {}

const CameraDescriptor* CameraController::currentCamera() const {
    return current_ >= 0 ? &list_->Cameras[current_] : nullptr;
}

void CameraController::publishState() {
    // With no current camera the published name is empty.
    state_.cameraName = current_ >= 0 ? list_->Cameras[current_].szName : "";
    events_.stateChanged(state_);
}

void CameraController::stopStream() {
    sdk_.stopVideo(currentCamera());
    events_.titleChanged(kTitleStreamStopped);
    state_.streaming = false;
}

void CameraController::streamToggle() {
    const CameraDescriptor* camera = currentCamera();
    if (camera == nullptr) {
        return;
    }
    if (state_.streaming) {
        stopStream();
        return;
    }
    const CameraDataRecord* record = sdk_.getCameraParams(camera);
    const std::optional<PictureFormat> format = record != nullptr ? currentFormat(*record) : std::nullopt;
    // A record without a usable format, or a format larger than the stream's buffer, starts nothing;
    // as for a start the library refuses, the first-start windows open all the same.
    if (format && frames_.prepare(*format)) {
        // The preset and the new format are reported before the start, so they stand even when the
        // library then refuses to start. The streaming flag and the started title follow only a
        // successful start.
        state_.currentPreset = record->uCurrentPreset;
        events_.pictureFormatChanged(*format);
        if (sdk_.startVideo(camera, frames_.staging(), deliverFrame,
                            reinterpret_cast<std::uintptr_t>(&frames_))) {
            state_.streaming = true;
            events_.titleChanged(kTitleStreamStarted);
        }
    }
    // firstStartDone_ is never reset, so firstStart is reported once for the controller's life.
    if (!firstStartDone_) {
        firstStartDone_ = true;
        events_.firstStart();
    }
}

void CameraController::selectFrom(const CameraList& fresh) {
    // Index 0 is the default, taken when no camera was current or when its name is missing from
    // the fresh list.
    int found = 0;
    if (current_ >= 0) {
        const char* name = list_->Cameras[current_].szName;
        for (std::uint32_t i = 0; i < fresh.uCount; ++i) {
            // Names are compared only within the field's size, because a name may fill the field
            // without a terminating zero.
            if (std::strncmp(fresh.Cameras[i].szName, name, sizeof(fresh.Cameras[i].szName)) == 0) {
                found = static_cast<int>(i);
                break;
            }
        }
    }
    // The copy must come after the search, because `name` points into list_, which this copy
    // overwrites.
    std::memcpy(list_.get(), &fresh, sizeof(CameraList));
    current_ = found;
}

void CameraController::openCurrentCamera() {
    const CameraDescriptor* camera = currentCamera();
    // After a failed initialisation nothing else is read and no stream starts.
    if (!sdk_.initCamera(camera)) {
        events_.cameraDamaged();
        return;
    }
    const CameraDataRecord* record = sdk_.getCameraParams(camera);
    // Trigger is available only when bit 31 of the record's inquiry word for the trigger-mode
    // feature is set. Trigger mode is on only when it is available, the feature read succeeds and
    // the value is non-zero.
    state_.triggerAvailable =
        record != nullptr && (inquiryWord(*record, kTriggerModeFeature) & kTriggerPresentBit) != 0;
    std::uint32_t trigger = 0;
    state_.triggerMode =
        state_.triggerAvailable && sdk_.getOnOffFeature(camera, kTriggerModeFeature, trigger) && trigger != 0;
    if (settingsShown_) {
        events_.settingsCameraChanged(camera->szName);
        refreshSignalPage();
    }
    // Live mode is the opposite of trigger mode; streamToggle then starts video, since
    // deviceChange stopped any stream before calling here.
    state_.liveMode = !state_.triggerMode;
    streamToggle();
}

void CameraController::deviceChange() {
    events_.deviceChangeStarted();
    // The stream stops before the list is replaced, while the current index still names the camera
    // that streams.
    if (currentCamera() != nullptr && state_.streaming) {
        stopStream();
    }
    auto fresh = std::make_unique<CameraList>();
    sdk_.getCameraList(*fresh);
    // A count of 0, or one above OPTIPORT_MAX_CAMERAS, is handled as no camera: every flag is
    // cleared and the settings get an empty name.
    if (fresh->uCount == 0 || fresh->uCount > OPTIPORT_MAX_CAMERAS) {
        current_ = -1;
        state_.cameraPresent = state_.triggerAvailable = state_.triggerMode = false;
        state_.liveMode = state_.streaming = false;
        events_.settingsCameraChanged("");
    } else {
        state_.cameraPresent = true;
        selectFrom(*fresh);
        openCurrentCamera();
    }
    publishState();
}

void CameraController::startStop() {
    if (currentCamera() == nullptr) {
        return;
    }
    // Live mode toggles: leaving live mode stops a running stream, and entering it starts a
    // stopped one. Either way trigger mode then ends on the camera too.
    if (state_.liveMode) {
        if (state_.streaming) {
            streamToggle();
        }
        state_.liveMode = false;
    } else {
        if (!state_.streaming) {
            streamToggle();
        }
        state_.liveMode = true;
    }
    state_.triggerMode = false;
    sdk_.setOnOffFeature(currentCamera(), kTriggerModeFeature, 0);
    publishState();
}

void CameraController::captureOnCommand() {
    if (currentCamera() == nullptr) {
        return;
    }
    // Mirrors startStop for trigger mode: the camera's trigger-mode feature is written 1 or 0 to
    // match, and live mode ends.
    if (state_.triggerMode) {
        if (state_.streaming) {
            streamToggle();
        }
        state_.triggerMode = false;
    } else {
        if (!state_.streaming) {
            streamToggle();
        }
        state_.triggerMode = true;
    }
    state_.liveMode = false;
    sdk_.setOnOffFeature(currentCamera(), kTriggerModeFeature, state_.triggerMode ? 1 : 0);
    publishState();
}

void CameraController::loadProfile(std::uint32_t preset) {
    if (currentCamera() == nullptr) {
        return;
    }
    // A running stream goes through startStop before the load, and startStop runs again after it;
    // each run clears trigger mode.
    if (state_.streaming) {
        startStop();
    }
    sdk_.loadParams(currentCamera(), preset);
    startStop();
}

std::optional<PictureFormat> CameraController::prepareFrameSet() {
    const CameraDescriptor* camera = currentCamera();
    if (camera == nullptr || !state_.cameraPresent) {
        return std::nullopt;
    }
    const CameraDataRecord* record = sdk_.getCameraParams(camera);
    // The format is read before the stream stops, and it is returned although video stays stopped
    // for the capture.
    std::optional<PictureFormat> format = record != nullptr ? currentFormat(*record) : std::nullopt;
    if (state_.streaming) {
        stopStream();
    }
    state_.liveMode = false;
    publishState();
    return format;
}

CapturedFrames CameraController::captureFrameSet(std::uint32_t count) {
    CapturedFrames set;
    const CameraDescriptor* camera = currentCamera();
    const CameraDataRecord* record = camera != nullptr ? sdk_.getCameraParams(camera) : nullptr;
    const std::optional<PictureFormat> format = record != nullptr ? currentFormat(*record) : std::nullopt;
    // Nothing is captured without a format, for 0 frames or more than kMaxFrameSet, or while a
    // stream runs, so prepareFrameSet must come first.
    if (!format || count == 0 || count > kMaxFrameSet || state_.streaming) {
        return set;
    }
    set.format = *format;
    FrameRequest request{};
    // The first three reserved words carry width, height and the format index. The request word is
    // 2000 per frame, so 5 frames give 10000.
    request.Reserved0[0] = format->width;
    request.Reserved0[1] = format->height;
    request.Reserved0[2] = record->uCurrentFormat;
    request.uFrames = count;
    request.uRequest = count * kCaptureWordPerFrame;
    std::vector<std::uint8_t*> destinations;
    try {
        // Each frame buffer gets the format's byte count. The destination pointers point into
        // these buffers, which are not resized afterwards and keep their storage when the set is
        // returned.
        set.frames.resize(count);
        for (auto& frame : set.frames) {
            frame.resize(format->bytes());
            destinations.push_back(frame.data());
        }
    } catch (const std::bad_alloc&) {
        set.frames.clear();  // an empty set, no message
        return set;
    }
    request.pDestinations = destinations.data();
    // A failed capture leaves no frames, so the caller sees captured false and an empty set.
    set.captured = sdk_.lockFrames(camera, request);
    if (!set.captured) {
        set.frames.clear();
    }
    return set;
}

void CameraController::cameraChosen(const std::string& name) {
    // Live video of the camera that stops being current ends first: later stops name the new camera,
    // and a second stream must never write into the same picture memory.
    const CameraDescriptor* camera = currentCamera();
    if (camera != nullptr && state_.streaming && !name.empty() && name != camera->szName) {
        stopStream();
    }
    auto fresh = std::make_unique<CameraList>();
    sdk_.getCameraList(*fresh);
    // An over-long list is ignored: the old list and current camera stay, while a stream already
    // stopped above stays stopped.
    if (fresh->uCount > OPTIPORT_MAX_CAMERAS) {
        return;
    }
    std::memcpy(list_.get(), fresh.get(), sizeof(CameraList));
    // Without a chosen camera the current one keeps its place in the list, while the list has it.
    if (current_ >= static_cast<int>(list_->uCount)) {
        current_ = -1;
    }
    // An empty name selects nothing; otherwise the first exact name match becomes current.
    for (std::uint32_t i = 0; !name.empty() && i < list_->uCount; ++i) {
        if (name == list_->Cameras[i].szName) {
            current_ = static_cast<int>(i);
            break;
        }
    }
    state_.cameraPresent = list_->uCount > 0;
    events_.settingsCameraChanged(current_ >= 0 ? list_->Cameras[current_].szName : "");
    publishState();
}

void CameraController::stopAndForget() {
    if (currentCamera() != nullptr && state_.streaming) {
        // current_ is cleared only when a stream was running; with no stream running, the current
        // camera stays.
        stopStream();
        current_ = -1;
    }
    publishState();
}

void CameraController::stopLiveVideo() {
    if (currentCamera() != nullptr && state_.streaming) {
        stopStream();
    }
    // Live mode ends even when no stream was running.
    state_.liveMode = false;
    publishState();
}

void CameraController::refreshSignalPage() {
    const CameraDescriptor* camera = currentCamera();
    if (camera != nullptr) {
        events_.signalPageRead(camera->szName, readSignalPage(sdk_, camera));
    }
}

void CameraController::writeFeature(const FeatureWrite& write) {
    // The current camera is passed as it stands, and it is null when none is current.
    apply(sdk_, currentCamera(), write);
}

void CameraController::shutdown() {
    if (currentCamera() != nullptr && state_.streaming) {
        // Unlike stopStream, this sends no title change and no state event.
        sdk_.stopVideo(currentCamera());
        state_.streaming = false;
    }
}

}  // namespace orvista
