// Cameras for Serivox's check without Optiport: a list of named cameras, each with an identification
// block or one whose read fails, and a record of what the check asked for.
#pragma once

#include <QMetaType>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "camera_check.h"

namespace serivoxtest {

struct FakeCamera {
    std::string name;
    std::optional<serivox::IdentificationBlock> identification;  // none: reading it fails
};

using FakeCameraList = std::vector<FakeCamera>;

// A camera whose identification carries the model code and serial number; every other byte of the
// block is 0xEE, which the check must not read.
FakeCamera cameraWith(const std::string& name, std::uint16_t modelCode, std::uint32_t serial);
// A camera whose identification cannot be read.
FakeCamera unreadableCamera(const std::string& name);

class FakeCameras : public serivox::CameraSource {
public:
    explicit FakeCameras(FakeCameraList cameras = {}) : attached(std::move(cameras)) {}

    std::vector<CameraDescriptor> listCameras() override;
    bool readIdentification(const CameraDescriptor& camera, serivox::IdentificationBlock& block) override;

    FakeCameraList attached;
    int listings = 0;
    std::vector<std::string> identificationsRead;  // camera names, in order
};

}  // namespace serivoxtest

Q_DECLARE_METATYPE(serivoxtest::FakeCameraList)
