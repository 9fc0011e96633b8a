// The camera data record and the SaveData block as a camera's flash gives them, through the steps the
// library's initialisation runs on them: the block's usability, the preset applied to the record and
// the commands that send it, and the preset checks of a later load.
//
// Input: the record's bytes (as many as the record has; missing ones read 0), then the block's.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "camera_init.h"
#include "device_state.h"
#include "fuzz_input.h"
#include "preset_push.h"
#include "presets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace linkwell;
    fuzz::FuzzInput input(data, size);
    auto device = std::make_unique<DeviceState>();
    const auto record = input.bytes(sizeof(CameraDataRecord));
    std::memcpy(&device->record, record.data(), record.size());
    const auto block = input.rest();
    auto flash = device->flash();  // as long as the record's firmware layout says
    std::copy_n(block.begin(), std::min(block.size(), flash.size()), flash.begin());

    // A load checks the preset against the record whatever initialisation made of it.
    [[maybe_unused]] const bool valid = presetBlockValid(device->record, flash, device->layout());
    if (!presetBlockUsable(*device, flash)) {
        return 0;
    }
    std::copy(flash.begin(), flash.end(), device->working().begin());
    const int preset = device->currentPreset();
    applyPresetToRecord(*device, preset);
    for (PushPlan plan : {PushPlan::Initialise, PushPlan::Load}) {
        [[maybe_unused]] const auto commands = presetPushCommands(*device, preset, plan);
    }
    return 0;
}
