/*
 * Holds one opened camera of the camera API and its stream behind one mutex. open lists the
 * cameras, picks one with chooseCamera, claims its name in a process-wide set and reads its modes.
 * startStream switches the camera to a mode's format, builds a frame ring sized to the picture and
 * starts the callback stream, and onStreamEvent hands each landed frame to the caller's function.
 * Each public method takes the lock, and the Locked helpers expect it held.
 */
#include "camera_session.h"

#include <cstring>
#include <new>
#include <set>

#include "camera_choice.h"

namespace optiportgst {

namespace {

constexpr std::uint32_t kFrameDelivered = 100;  // the stream callback's code for a frame in the buffer
constexpr std::size_t kIdentificationBytes = 128;

std::vector<std::string> cameraNames(const CameraList& list) {
    std::vector<std::string> names;
    // Bounded by both the reported count and the array's capacity, and measured with strnlen
    // because a name need not end in a NUL within szName.
    for (std::uint32_t i = 0; i < list.uCount && i < OPTIPORT_MAX_CAMERAS; ++i) {
        const CameraDescriptor& camera = list.Cameras[i];
        names.emplace_back(camera.szName, ::strnlen(camera.szName, sizeof camera.szName));
    }
    return names;
}

// The current format's picture, as the camera describes it now.
std::optional<VideoMode> currentMode(const CameraDataRecord& record) {
    // Checked against both the reported count and the 16 entries, so Formats is never indexed past
    // them.
    if (record.uCurrentFormat >= record.uFormatCount || record.uCurrentFormat >= 16) {
        return std::nullopt;
    }
    const FormatEntry entry = record.Formats[record.uCurrentFormat];
    const std::optional<PixelFormat> format = pixelFormatOf(entry);
    if (!format) {
        return std::nullopt;
    }
    return VideoMode{*format, entry.uWidth, entry.uHeight, record.uCurrentFormat};
}

// The cameras the sessions of this process have open. The camera API starts no second stream of a camera
// that streams already (it answers success and changes nothing), so a second session would wait for
// frames that go elsewhere.
std::mutex g_openCamerasLock;
std::set<std::string> g_openCameras;

// False when the name is already in the set, that is, another session of this process holds it.
bool claimCamera(const std::string& name) {
    std::lock_guard guard(g_openCamerasLock);
    return g_openCameras.insert(name).second;
}

void releaseCamera(const std::string& name) {
    std::lock_guard guard(g_openCamerasLock);
    g_openCameras.erase(name);
}

}  // namespace

CameraSession::~CameraSession() {
    close();
}

bool CameraSession::open(std::string_view wantedName, std::size_t index, std::string& error) {
    std::lock_guard guard(lock_);
    // Opening again closes first, so an earlier claim and stream are released before the new list
    // replaces the old one.
    closeLocked();
    // The list lives as long as the session, because camera_ points into it.
    list_ = std::make_unique<CameraList>();
    GetCameraList(list_.get());
    const std::vector<std::string> names = cameraNames(*list_);
    const std::optional<std::size_t> chosen = chooseCamera(names, wantedName, index);
    if (!chosen) {
        if (names.empty()) {
            error = "No camera is attached.";
        } else if (!wantedName.empty()) {
            error = "No camera is named \"" + std::string(wantedName) + "\".";
        } else {
            error = "There is no camera " + std::to_string(index) + "; " + std::to_string(names.size()) +
                    " attached.";
        }
        return false;
    }
    const std::string& name = names[*chosen];
    if (!claimCamera(name)) {
        error = "Camera \"" + name + "\" is in use by another source of this process.";
        return false;
    }
    const CameraDescriptor* camera = &list_->Cameras[*chosen];
    CameraDataRecord* record = nullptr;
    std::vector<VideoMode> modes;
    // Each failure after a successful claim falls through to releaseCamera below, so only a fully
    // opened session keeps the name.
    if (InitCamera(camera) == 0 || GetCameraParams(camera, &record) == 0 || record == nullptr) {
        error = "Camera \"" + name + "\" cannot be initialised.";
    } else if (modes = videoModes(*record); modes.empty()) {
        error = "Camera \"" + name + "\" has no format this element can deliver.";
    } else {
        camera_ = camera;
        claimedName_ = name;
        modes_ = std::move(modes);
        return true;
    }
    releaseCamera(name);
    return false;
}

bool CameraSession::isOpen() const {
    std::lock_guard guard(lock_);
    return camera_ != nullptr;
}

std::string CameraSession::name() const {
    std::lock_guard guard(lock_);
    return claimedName_;
}

std::vector<VideoMode> CameraSession::modes() const {
    std::lock_guard guard(lock_);
    return modes_;
}

bool CameraSession::setFeature(std::uint32_t identifier, std::uint32_t value) {
    std::lock_guard guard(lock_);
    return camera_ != nullptr && SetCameraFeature(camera_, identifier, value) != 0;
}

bool CameraSession::startStream(const VideoMode& mode, std::size_t slots, FrameFunction function,
                                void* context, std::string& error) {
    std::lock_guard guard(lock_);
    stopStreamLocked();
    if (camera_ == nullptr) {
        error = "No camera is open.";
        return false;
    }
    CameraDataRecord* record = nullptr;
    if (GetCameraParams(camera_, &record) == 0 || record == nullptr) {
        error = "The camera's formats cannot be read.";
        return false;
    }
    // The format is switched only when needed, and the record is then reread so the check below
    // sees the camera's new state.
    if (record->uCurrentFormat != mode.formatIndex) {
        if (SetFormat(camera_, mode.formatIndex) == 0 || GetCameraParams(camera_, &record) == 0 ||
            record == nullptr) {
            error = "The camera refuses format " + std::to_string(mode.formatIndex) + ".";
            return false;
        }
    }
    const std::optional<VideoMode> current = currentMode(*record);
    // The picture the camera now reports for that format must equal the requested mode exactly, so
    // a format whose size or depth has changed since open is refused.
    if (!current || *current != mode) {
        error = "The camera does not deliver " + std::to_string(mode.width) + " x " +
                std::to_string(mode.height) + " " + pixelFormatName(mode.format) + " pictures in format " +
                std::to_string(mode.formatIndex) + ".";
        return false;
    }
    try {
        // Each slot holds one unpadded picture, and the stream's destination is the ring's landing
        // buffer.
        ring_ = framering::FrameRing::make(slots, pictureBytes(mode));
    } catch (const std::bad_alloc&) {
        error = "There is no memory for the stream's frames.";
        return false;
    }
    // Set before the stream starts, since the callback reads both.
    function_ = function;
    context_ = context;
    StreamRequestEx request{};
    request.pDestination = ring_->landing();
    // The session's own address travels as the callback's user value and is cast back in
    // onStreamEvent.
    if (VideoOnCallbackStart(camera_, &request, onStreamEvent, reinterpret_cast<uintptr_t>(this)) == 0) {
        error = "The camera does not start its stream.";
        ring_.reset();
        return false;
    }
    streaming_ = true;
    return true;
}

void CameraSession::stopStream() {
    std::lock_guard guard(lock_);
    stopStreamLocked();
}

void CameraSession::stopStreamLocked() {
    if (streaming_) {
        StopVideoStream(camera_);
        streaming_ = false;
    }
    ring_.reset();  // frames still held keep it until they go
}

bool CameraSession::answers() {
    std::lock_guard guard(lock_);
    std::uint8_t identification[kIdentificationBytes];
    // A camera counts as answering when it returns its identification; the bytes themselves are
    // not used.
    return camera_ != nullptr && GetCameraID(camera_, identification) != 0;
}

void CameraSession::close() {
    std::lock_guard guard(lock_);
    closeLocked();
}

void CameraSession::closeLocked() {
    stopStreamLocked();
    if (camera_ != nullptr) {
        // Released only when open succeeded, since a failed open has already released its claim.
        releaseCamera(claimedName_);
    }
    camera_ = nullptr;
    claimedName_.clear();
    modes_.clear();
    list_.reset();
}

int32_t CameraSession::onStreamEvent(const void*, uint32_t* eventCode, uint32_t*, uint32_t,
                                     uintptr_t session) {
    auto* self = reinterpret_cast<CameraSession*>(session);
    // Any other event code still calls the function, with delivered false and an empty frame.
    const bool delivered = eventCode != nullptr && *eventCode == kFrameDelivered;
    self->function_(self->context_, delivered,
                    delivered ? self->ring_->takeLanded() : framering::HeldFrame{});
    return 0;
}

}  // namespace optiportgst
