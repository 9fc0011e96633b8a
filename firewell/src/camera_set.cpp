/*
 * Builds the process's cameras from their model files, in order, and finds a camera by a
 * descriptor's name text. A camera's node address and position follow the count of cameras already
 * built, so a refused file leaves no gap. find compares the descriptor's name, terminator
 * included, with each camera's descriptor bytes.
 */
#include "camera_set.h"

#include <cstring>

#include "platform/trace.h"

namespace firewell {

CameraSet::CameraSet(const std::vector<std::string>& modelFiles) {
    for (const std::string& path : modelFiles) {
        // Once kMaxCameras cameras are built, the remaining paths are not read at all.
        if (cameras_.size() == kMaxCameras) {
            platform::trace("Firewell: more than %zu cameras configured; %s and the rest are left out\n",
                            kMaxCameras, path.c_str());
            break;
        }
        ModelResult loaded = loadModelFile(path);
        if (!loaded.model) {
            platform::trace("Firewell: camera left out: %s\n", loaded.error.c_str());
            continue;
        }
        // Only loaded cameras count; if the second file is refused, the third becomes "#2" at
        // kFirstNodeAddress + 1.
        const std::size_t position = cameras_.size();
        const std::string name = loaded.model->name + " #" + std::to_string(position + 1);
        cameras_.push_back(std::make_unique<SimulatedCamera>(
            std::move(*loaded.model), name, static_cast<std::uint16_t>(kFirstNodeAddress + position),
            static_cast<std::uint8_t>(position)));
    }
}

SimulatedCamera* CameraSet::find(const std::uint8_t* descriptor) const {
    // A descriptor with no zero byte within its name bytes matches no camera.
    const void* end = std::memchr(descriptor, 0, kDescriptorNameSize);
    if (end == nullptr) {
        return nullptr;
    }
    const auto length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - descriptor);
    for (const auto& camera : cameras_) {
        // Comparing length + 1 bytes includes the terminator, so a name that is only a prefix of a
        // camera's name does not match. The first match wins.
        if (std::memcmp(camera->descriptor().data(), descriptor, length + 1) == 0) {
            return camera.get();
        }
    }
    return nullptr;
}

}  // namespace firewell
