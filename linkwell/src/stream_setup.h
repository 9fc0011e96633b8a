// What every stream and capture start takes from the device's tables before frames are read.
#pragma once

#include <cstdint>

#include "device_state.h"

namespace linkwell {

// Programs the camera window with the current scan area, all four values.
bool programCameraWindow(int index, const DeviceState& device);

// Copies the current format (output bits, pixel code, bytes per pixel), the scan area's size, the
// firmware version and the device index into the read parameters, and clears the stop request.
void takeFormat(ReadParameters& read, const DeviceState& device, int index);

// The saturation of the current preset.
std::uint32_t presetSaturation(DeviceState& device);

}  // namespace linkwell
