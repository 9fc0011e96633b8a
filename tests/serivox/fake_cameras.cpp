/*
 * Serves a fixed list of named cameras to the check in place of real ones. listCameras turns each
 * attached camera into a descriptor that carries only its name. readIdentification looks that name
 * back up in the same list. Each call is recorded in listings or identificationsRead, so a test
 * can see what the check asked for.
 */
#include "fake_cameras.h"

#include <algorithm>
#include <cstring>

namespace serivoxtest {

FakeCamera cameraWith(const std::string& name, std::uint16_t modelCode, std::uint32_t serial) {
    serivox::IdentificationBlock block;
    block.fill(0xEE);
    // Model code goes big-endian into bytes 3 and 4, and the low 24 bits of serial into bytes 5 to
    // 7; model 0x000A and serial 0x1021 give 00 0A 00 10 21.
    block[3] = static_cast<std::uint8_t>(modelCode >> 8);
    block[4] = static_cast<std::uint8_t>(modelCode);
    block[5] = static_cast<std::uint8_t>(serial >> 16);
    block[6] = static_cast<std::uint8_t>(serial >> 8);
    block[7] = static_cast<std::uint8_t>(serial);
    return {name, block};
}

FakeCamera unreadableCamera(const std::string& name) {
    return {name, std::nullopt};
}

std::vector<CameraDescriptor> FakeCameras::listCameras() {
    ++listings;
    std::vector<CameraDescriptor> list;
    for (const FakeCamera& camera : attached) {
        CameraDescriptor descriptor{};
        // The descriptor is value-initialised and at most size-1 bytes are copied, so the name
        // always ends in a zero byte; a longer name is cut short.
        std::strncpy(descriptor.szName, camera.name.c_str(), sizeof descriptor.szName - 1);
        list.push_back(descriptor);
    }
    return list;
}

bool FakeCameras::readIdentification(const CameraDescriptor& camera, serivox::IdentificationBlock& block) {
    identificationsRead.emplace_back(camera.szName);
    // Cameras are matched by name, so with duplicate names the first one wins.
    auto found = std::find_if(attached.begin(), attached.end(),
                              [&](const FakeCamera& fake) { return fake.name == camera.szName; });
    if (found == attached.end() || !found->identification) {
        return false;
    }
    block = *found->identification;
    return true;
}

}  // namespace serivoxtest
