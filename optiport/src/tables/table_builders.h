// Lookup tables that the front computes for a camera's colour features: the colour gain and gamma tables
// sent to the camera, and the saturation table that the USB colour conversion applies to every pixel.
//
// All builders are pure functions of the feature value. A builder whose value has no table answers
// std::nullopt; none of them throws.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace optiport::tables {

// USB colour gain (red, green or blue): 512 entries over the 9-bit sample, gain value 0 to 255.
// k = value · 2 / 255 + 1 rounded to single precision; entry i (0 to 510) = min(⌊i·k + 0.5⌋ >> 1, 255);
// entry 511 = 255. A value above 255 has no table.
using UsbColourGainTable = std::array<std::uint8_t, 512>;
std::optional<UsbColourGainTable> usbColourGainTable(std::uint32_t value);

// IEEE 1394 colour gain: 256 entries, gain value 0 to 255. k = value · 2 / 255 + 1 in double precision;
// entry i (0 to 254) = min(⌊i·k + 0.5⌋, 255); entry 255 = 255. A value above 255 has no table, as the
// camera's white-balance register keeps only 8 bits of it.
using Ieee1394ColourGainTable = std::array<std::uint8_t, 256>;
std::optional<Ieee1394ColourGainTable> ieee1394ColourGainTable(std::uint32_t value);

// USB gamma: entry i = ⌊(i / 255)^g · 255 + 0.5⌋ with g = value · 0.05 rounded to single precision.
// (Value 0 gives 255 everywhere, 0^0 being 1; value 20 gives the identity.)
using UsbGammaTable = std::array<std::uint8_t, 256>;
UsbGammaTable usbGammaTable(std::uint32_t value);

// USB logarithmic gamma over 12-bit samples: entry 0 = 0; entry d (1 to 4095) =
// 255 · ln((d + value) / value) / ln((value + 4095) / value), truncated toward zero, low 8 bits.
// Value 0 has no logarithm; its table is the limit of the curve as the value goes to 0: 255 for every d
// from 1 on.
using UsbLogGammaTable = std::array<std::uint8_t, 4096>;
UsbLogGammaTable usbLogGammaTable(std::uint32_t value);

// IEEE 1394 gamma: 512 entries, entry i = ⌊(i / 511)^(value · 0.05) · 511 + 0.5⌋ >> 1 in double
// precision.
using Ieee1394GammaTable = std::array<std::uint8_t, 512>;
Ieee1394GammaTable ieee1394GammaTable(std::uint32_t value);

// The saturation table: 16,777,216 entries of 3 bytes; the entry of the colour (B, G, R), at index
// (B << 16) | (G << 8) | R, holds the saturated colour B', G', R'.
inline constexpr std::size_t kSaturationTableBytes = std::size_t{3} << 24;
using SaturationTable = std::span<std::uint8_t, kSaturationTableBytes>;

// Saturation value that leaves every colour unchanged.
inline constexpr std::uint32_t kSaturationUnchanged = 100;

// Fills `table` for the saturation value. With s = value · 0.01f (the single-precision constant
// 0.0099999998, the product exact), M and m the largest and smallest component of a colour, o = 0 when
// M = m and otherwise min(s, M / (M − m)), every component c becomes ⌊M − o·(M − c)⌋. Value 0 turns every
// colour into the grey of its brightest component, 100 leaves it unchanged, larger values spread the
// components away from the maximum until the smallest reaches 0.
//
// The arithmetic is exact: each component is the floor of the formula's real value, not of a
// floating-point evaluation (which, rounding M / (M − m), can land just below a whole-number result and
// floor to one less: −1, a wrapped 255, for the smallest component). Runs on the caller's thread with helper
// threads; returns when the table is complete.
void buildSaturationTable(std::uint32_t value, SaturationTable table);

}  // namespace optiport::tables
