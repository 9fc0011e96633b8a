// Saving the current settings as a preset and loading a preset back.
#pragma once

#include <cstdint>
#include <span>

#include "linkwell/records.h"
#include "record_fields.h"

namespace linkwell {

// Whether the preset named by byte 0 of the block fits the camera: its index within the camera's
// memory channels, its window within the current format's maximum size, and its values within the
// ranges of the inquiry words (those the layout and the present features call for).
bool presetBlockValid(const CameraDataRecord& record, std::span<const std::uint8_t> block,
                      PresetLayout layout);

}  // namespace linkwell
