// The IIDC register arithmetic of IEEE 1394 cameras: where a feature lives among the command registers,
// which word a feature write puts there and which value a read takes out. Pure functions of register
// contents in host byte order.
#pragma once

#include <cstdint>

#include "feature_ids.h"

namespace optiport::firewire {

using namespace feature;

// Register offsets of the camera's own control.
inline constexpr std::uint32_t kFrameRate = 0x600;
inline constexpr std::uint32_t kVideoMode = 0x604;
inline constexpr std::uint32_t kVideoFormat = 0x608;
inline constexpr std::uint32_t kMemorySave = 0x618;  // bit 31 starts a save

inline constexpr std::uint32_t kOnOffBit = 1u << 25;
inline constexpr std::uint32_t kAutoBit = 1u << 24;

// Table areas: absolute register addresses.
inline constexpr std::uint32_t kGammaTableArea = 0xF0001600;
inline constexpr std::uint32_t kDacTableArea = 0xF0001800;
inline constexpr std::uint32_t kDacTableWords = 128;

// The colour gain table area of red, green or blue.
std::uint32_t colourTableArea(std::uint32_t feature);
bool isColourGain(std::uint32_t feature);

// Register offset (from the register base) that a read of `feature` uses.
std::uint32_t readOffset(std::uint32_t feature);
// Register offset that a write of `feature` uses: only output lines 0 to 7 share the signal register.
std::uint32_t writeOffset(std::uint32_t feature);

// The word a value write of `feature` puts into a register that holds `current`.
std::uint32_t featureWord(std::uint32_t feature, std::uint32_t current, std::uint32_t value);

// The value a read of `feature` takes out of its register's content.
std::uint32_t featureValue(std::uint32_t feature, std::uint32_t content);

// `content` with bit `bit` set to the low bit of `value` (the on/off and automatic switches).
std::uint32_t withSwitch(std::uint32_t content, std::uint32_t bit, std::uint32_t value);

}  // namespace optiport::firewire
