#include "optiport_cameras.h"

#include <algorithm>
#include <memory>

namespace serivox {

std::vector<CameraDescriptor> OptiportCameras::listCameras() {
    // A list with room for every camera Optiport can report (about 31 KiB, so not on the stack).
    auto list = std::make_unique<CameraList>();
    list->uCount = 0;
    GetCameraList(list.get());
    std::uint32_t count = std::min<std::uint32_t>(list->uCount, OPTIPORT_MAX_CAMERAS);
    return {list->Cameras, list->Cameras + count};
}

bool OptiportCameras::readIdentification(const CameraDescriptor& camera, IdentificationBlock& block) {
    return GetCameraID(&camera, block.data()) != 0;
}

}  // namespace serivox
