/*
 * Serves the CameraSdk calls from a list of named fake cameras, and each call first appends one
 * text line to log. Feature reads and writes share one map per camera. Automatic modes and on/off
 * states sit there under the feature id with a high flag OR'd in, so the three kinds of value
 * never collide. Parameter records are handed out as a copy kept in the SDK. The startFails,
 * lockFails and per-camera initFails flags make the matching call report failure.
 */
#include "fake_sdk.h"

#include <cstdio>
#include <cstring>

namespace orvista::test {

namespace {

// OR'd into a feature id to form the map key of its automatic mode, so the automatic mode of 0x81C
// lives under 0x1081C; the key spaces stay apart only while ids fit in the low 16 bits.
constexpr std::uint32_t kAutomaticKey = 0x10000;  // automatic modes are kept beside the values
// The on/off state of 0x830 lives under 0x20830.
constexpr std::uint32_t kOnOffKey = 0x20000;      // and so are the on/off states

// Writes ids the way the log lines show them: uppercase, no prefix or padding, so 0x81C becomes
// "81C".
std::string hex(std::uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%X", value);
    return buffer;
}

}  // namespace

// Index 12 is the inquiry word of feature 0x830, because (0x830 − 0x800) / 4 = 12; it stays zero
// without a trigger.
CameraDataRecord recordWith(std::uint32_t width, std::uint32_t height, std::uint32_t bits, bool trigger,
                            std::uint32_t preset) {
    CameraDataRecord record{};
    record.uFormatCount = 1;
    record.Formats[0].uWidth = width;
    record.Formats[0].uHeight = height;
    record.Formats[0].uOutputBits = bits;
    record.uCurrentPreset = preset;
    record.uFeatureInquiry[12] = trigger ? 0x84000000u : 0u;
    return record;
}

// Matches on the name text, not the descriptor's address; a null descriptor or an unknown name
// gives null, and among duplicate names the first wins.
FakeCamera* FakeSdk::find(const CameraDescriptor* camera) {
    for (auto& candidate : cameras) {
        if (camera != nullptr && candidate.name == camera->szName) {
            return &candidate;
        }
    }
    return nullptr;
}

void FakeSdk::note(const std::string& call, const CameraDescriptor* camera, const std::string& arguments) {
    // Builds "Call(name)" or "Call(name, arguments)", with "null" for a missing descriptor, which
    // is the exact text the tests compare.
    std::string line = call + "(" + (camera != nullptr ? camera->szName : "null");
    log.push_back(line + (arguments.empty() ? "" : ", " + arguments) + ")");
}

void FakeSdk::registerApp(OptiportWindow) {
    log.push_back("RegisterApp");
}

void FakeSdk::deRegisterApp(OptiportWindow) {
    log.push_back("DeRegisterApp");
}

void FakeSdk::getCameraList(CameraList& list) {
    log.push_back("GetCameraList");
    list.uCount = static_cast<std::uint32_t>(cameras.size());
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        list.Cameras[i] = CameraDescriptor{};
        // Each entry is zeroed first and strncpy leaves the last byte alone, so the name stays
        // terminated and longer names are cut short.
        std::strncpy(list.Cameras[i].szName, cameras[i].name.c_str(), sizeof(list.Cameras[i].szName) - 1);
    }
}

bool FakeSdk::initCamera(const CameraDescriptor* camera) {
    note("InitCamera", camera);
    FakeCamera* found = find(camera);
    return found != nullptr && !found->initFails;
}

const CameraDataRecord* FakeSdk::getCameraParams(const CameraDescriptor* camera) {
    note("GetCameraParams", camera);
    FakeCamera* found = find(camera);
    if (found == nullptr) {
        return nullptr;
    }
    // The pointer stays valid after the call but is overwritten by the next getCameraParams, and
    // writes through it never reach the camera's own record.
    handedOut_ = found->record;
    return &handedOut_;
}

bool FakeSdk::readFeature(const std::string& call, const CameraDescriptor* camera, std::uint32_t key,
                          std::uint32_t& value) {
    // Only the low 16 bits are logged, so automatic and on/off reads show the bare feature id.
    note(call, camera, hex(key & 0xFFFF));
    FakeCamera* found = find(camera);
    if (found == nullptr) {
        return false;
    }
    // operator[] inserts a zero entry for a key no test set, so an unset feature reads as 0 and
    // the call still succeeds.
    value = found->features[key];
    return true;
}

bool FakeSdk::writeFeature(const std::string& call, const CameraDescriptor* camera, std::uint32_t key,
                           std::uint32_t value) {
    note(call, camera, hex(key & 0xFFFF) + ", " + std::to_string(value));
    FakeCamera* found = find(camera);
    if (found == nullptr) {
        return false;
    }
    found->features[key] = value;
    return true;
}

bool FakeSdk::getCameraFeature(const CameraDescriptor* camera, std::uint32_t feature, std::uint32_t& value) {
    return readFeature("GetCameraFeature", camera, feature, value);
}

bool FakeSdk::setCameraFeature(const CameraDescriptor* camera, std::uint32_t feature, std::uint32_t value) {
    return writeFeature("SetCameraFeature", camera, feature, value);
}

bool FakeSdk::getAutoFeature(const CameraDescriptor* camera, std::uint32_t feature, std::uint32_t& value) {
    return readFeature("GetAutoFeature", camera, kAutomaticKey | feature, value);
}

bool FakeSdk::setAutoFeature(const CameraDescriptor* camera, std::uint32_t feature, std::uint32_t value) {
    return writeFeature("SetAutoFeature", camera, kAutomaticKey | feature, value);
}

bool FakeSdk::getOnOffFeature(const CameraDescriptor* camera, std::uint32_t feature, std::uint32_t& value) {
    return readFeature("GetOnOffFeature", camera, kOnOffKey | feature, value);
}

bool FakeSdk::setOnOffFeature(const CameraDescriptor* camera, std::uint32_t feature, std::uint32_t value) {
    return writeFeature("SetOnOffFeature", camera, kOnOffKey | feature, value);
}

bool FakeSdk::loadParams(const CameraDescriptor* camera, std::uint32_t preset) {
    note("LoadParams", camera, std::to_string(preset));
    if (FakeCamera* found = find(camera)) {
        found->record.uCurrentPreset = preset;
    }
    // Reports success even for an unknown camera, whose preset stays untouched.
    return true;
}

bool FakeSdk::startVideo(const CameraDescriptor* camera, std::uint8_t*, OptiportFrameCallback,
                         std::uintptr_t) {
    // The buffer, callback and user value are ignored, so no frame is ever delivered.
    note("StartVideo", camera);
    return find(camera) != nullptr && !startFails;
}

void FakeSdk::stopVideo(const CameraDescriptor* camera) {
    note("StopVideoStream", camera);
}

bool FakeSdk::lockFrames(const CameraDescriptor* camera, const FrameRequest& request) {
    note("LockFrames", camera,
         std::to_string(request.uFrames) + " of " + std::to_string(request.Reserved0[0]) + "x" +
             std::to_string(request.Reserved0[1]) + ", " + std::to_string(request.uRequest));
    // Stored before the failure check and without a camera lookup, so a failing lock still leaves
    // its count here.
    lastLockedFrames = request.uFrames;
    return !lockFails;
}

bool FakeSdk::setFormat(const CameraDescriptor* camera, std::uint32_t format) {
    note("SetFormat", camera, std::to_string(format));
    return find(camera) != nullptr;
}

bool FakeSdk::setScanArea(const CameraDescriptor* camera, std::uint32_t left, std::uint32_t top,
                          std::uint32_t width, std::uint32_t height) {
    note("SetScanArea", camera,
         std::to_string(left) + ", " + std::to_string(top) + ", " + std::to_string(width) + ", " +
             std::to_string(height));
    return find(camera) != nullptr;
}

bool FakeSdk::saveParams(const CameraDescriptor* camera, std::uint32_t preset) {
    note("SaveParams", camera, std::to_string(preset));
    return find(camera) != nullptr;
}

}  // namespace orvista::test
