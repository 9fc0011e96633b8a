/*
 * Turns the camera page's requests into camera-library calls. The page names cameras by text,
 * descriptorNamed builds a descriptor for that text, and the refresh, the stream check and the
 * camera choice each start from a fresh camera list or from such a descriptor.
 */
#include "camera_page_requests.h"

#include <cstring>
#include <memory>

#include "camera_page_rules.h"

namespace orvista {

CameraDescriptor descriptorNamed(const std::string& name) {
    CameraDescriptor descriptor{};
    // The descriptor is zero-initialised and receives at most size − 1 bytes, so its last byte
    // stays 0 and a longer name is cut.
    std::strncpy(descriptor.szName, name.c_str(), sizeof(descriptor.szName) - 1);
    return descriptor;
}

std::vector<std::string> listCameraNames(CameraSdk& sdk) {
    auto list = std::make_unique<CameraList>();
    sdk.getCameraList(*list);
    std::vector<std::string> names;
    // The count is capped at OPTIPORT_MAX_CAMERAS, and each name stops at its field's size.
    const std::uint32_t count = std::min<std::uint32_t>(list->uCount, OPTIPORT_MAX_CAMERAS);
    for (std::uint32_t i = 0; i < count; ++i) {
        names.push_back(nameText(list->Cameras[i].szName, sizeof(list->Cameras[i].szName)));
    }
    return names;
}

CameraPageReading readCameraPage(CameraSdk& sdk, const std::string& camera, bool listCameras) {
    CameraPageReading reading;
    reading.camera = camera;
    if (listCameras) {
        reading.cameras = listCameraNames(sdk);
        // When listing is asked for, an empty list ends the refresh before any parameter read.
        if (reading.cameras->empty()) {
            return reading;
        }
    }
    if (camera.empty()) {
        return reading;
    }
    const CameraDescriptor descriptor = descriptorNamed(camera);
    if (const CameraDataRecord* record = sdk.getCameraParams(&descriptor)) {
        reading.record = *record;
        sdk.getCameraFeature(&descriptor, kBitsFeature, reading.bits);
    }
    return reading;
}

bool streamRuns(CameraSdk& sdk, const std::string& camera) {
    const CameraDescriptor descriptor = descriptorNamed(camera);
    std::uint32_t transmission = 0;
    // An empty name gives false without any library call, because the empty check comes first.
    return !camera.empty() && sdk.getCameraFeature(&descriptor, kTransmissionFeature, transmission) &&
           transmission > 0;
}

std::optional<std::string> otherCameraAt(CameraSdk& sdk, const std::string& current, std::size_t entry) {
    const std::vector<std::string> names = listCameraNames(sdk);
    // An entry past the list's end, or one naming the current camera, gives nothing.
    if (entry >= names.size() || names[entry] == current) {
        return std::nullopt;
    }
    return names[entry];
}

}  // namespace orvista
