// The picture a simulated camera sees, and a frame of it as the camera delivers it: rows bottom row
// first, 24-bit B, G, R or 8-bit grey, without padding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "camera_registers.h"

namespace firewell {

struct Colour {
    std::uint8_t b = 0;
    std::uint8_t g = 0;
    std::uint8_t r = 0;
};

// The scene at sensor point (x, y) in frame `frame`: eight colour bars of 32 columns (white, yellow,
// cyan, green, magenta, red, blue, black) that move 4 columns to the left every frame, each lit
// component at 255 - (y mod 128), so the brightness falls from the top of every 128-row band.
Colour sceneColour(std::uint32_t x, std::uint32_t y, std::uint32_t frame);

// The grey a monochrome sensor sees: (77 R + 150 G + 29 B) / 256.
std::uint8_t greyOf(Colour colour);

// Bytes of a saturation table: 3 per colour.
inline constexpr std::size_t kSaturationTableBytes = std::size_t{3} << 24;

// How colour frames are saturated: through `table` (3 bytes B, G, R per colour, index
// (B << 16) | (G << 8) | R) while the caller's saturation value is not 100. The value is the caller's
// variable, read afresh for every frame, so a change made while a stream runs takes effect at the next
// frame; no value counts as 100.
struct Saturation {
    const std::uint32_t* value = nullptr;
    const std::uint8_t* table = nullptr;

    // The table when it applies now; nullptr otherwise.
    const std::uint8_t* tableNow() const;
};

// Writes frame `frame` of the area that `geometry` gives (geometry.bytes() bytes) into `destination`;
// colour pixels go through `saturationTable` when it is given.
void renderFrame(const ImageGeometry& geometry, std::uint32_t frame, const std::uint8_t* saturationTable,
                 std::uint8_t* destination);

}  // namespace firewell
