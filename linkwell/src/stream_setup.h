// What every stream and capture start takes from the device's tables before frames are read.
#pragma once

#include <cstdint>

#include "device_state.h"
#include "linkwell/streaming.h"

namespace linkwell {

// Programs the camera window with the current scan area, all four values.
bool programCameraWindow(int index, const DeviceState& device);

// Copies the current format (output bits, pixel code, bytes per pixel), the scan area's size, the
// firmware version and the device index into the read parameters, and clears the stop request.
void takeFormat(ReadParameters& read, const DeviceState& device, int index);

// The saturation of the current preset.
std::uint32_t presetSaturation(DeviceState& device);

// The first buffer of the caller's ring (of `nBuffers` buffers, already checked to be 1 to 32) that has
// no writable room for `transferBytes`; nBuffers when every one has room.
std::uint32_t firstRingBufferWithoutRoom(const DirectBufferRing& ring, std::uint32_t transferBytes);

}  // namespace linkwell
