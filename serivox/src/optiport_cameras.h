// The cameras as Optiport lists them and reads their identification.
#pragma once

#include "camera_check.h"

namespace serivox {

class OptiportCameras : public CameraSource {
public:
    std::vector<CameraDescriptor> listCameras() override;
    bool readIdentification(const CameraDescriptor& camera, IdentificationBlock& block) override;
};

}  // namespace serivox
