// What the flash of a new camera of a model holds: block 0 the camera data record, block 1 the
// parameter presets (SaveData) in the layout its firmware version selects, block 2 nothing. Every byte
// after a block's record reads erased (0xFF). The records are the C structs of linkwell/records.h, so
// the simulator and the library share one definition of the layout. Pure, no I/O.
//
// The record holds, from the model: the format count (or formatCountOverride), the current format, each
// format entry (name, height, width, transfer and output bits, pixel code, partial flag, maximum size,
// unit size and position), the current preset, the firmware version, the camera name, the basic-function
// inquiry (default: the highest preset given) and the 17 feature inquiry words. The feature-presence
// words, the second name text and the reserved bytes are zero.
//
// The camera name fills the 255-byte camera descriptor from its start: a name of up to 251 characters
// ends inside the 252-byte name text; a longer one runs on into the descriptor's two trailing values,
// and one of 255 characters has no terminator within the descriptor at all (the second name text that
// follows starts with a zero). The library lists such a name (over 252 characters) without its "-N".
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "camsim/flash_memory.h"
#include "camsim/model.h"
#include "linkwell/records.h"

namespace camsim {

inline constexpr std::uint32_t kCameraDataBlock = 0;
inline constexpr std::uint32_t kSaveDataBlock = 1;

// The presets the model gives, or without any the default: preset 0 covering the whole current format
// (its position and size), with that format, the shutter at the format's height and saturation 100 (the
// plain colour conversion); every other field 0.
std::vector<PresetValues> initialPresets(const Model& model);

CameraDataRecord cameraDataRecord(const Model& model);

// The SaveData block, 138 or 202 bytes: byte 0 the current preset (or savedPresetIndexOverride), then
// the four presets; presets the model does not give are zeros.
std::vector<std::uint8_t> saveDataBlock(const Model& model);

FlashImage initialFlashImage(const Model& model);

}  // namespace camsim
