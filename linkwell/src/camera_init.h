// Opening a camera for use in this process.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "device_state.h"

namespace linkwell {

// A SaveData block fit for use: its current preset index is 0 to 3 and that preset's format is one
// of the record's formats.
bool presetBlockUsable(DeviceState& device, std::span<const std::uint8_t> block);

}  // namespace linkwell
