/*
 * Draws the moving colour-bar test picture and turns an area of it into frame bytes: renderFrame
 * asks sceneColour for each sensor point, bottom row first, and writes one grey byte through
 * greyOf or three B, G, R bytes, taken from the saturation table when Saturation::tableNow gave
 * one.
 */
#include "scene.h"

namespace firewell {

namespace {

constexpr std::uint32_t kBarShift = 5;  // 32 columns a bar
constexpr std::uint32_t kBarCount = 8;
constexpr std::uint32_t kStepPerFrame = 4;
constexpr std::uint32_t kBandRows = 128;

}  // namespace

Colour sceneColour(std::uint32_t x, std::uint32_t y, std::uint32_t frame) {
    // Bar 0 is white; the bar's index, counted down from 7, lights green (bit 2), red (bit 1), blue (bit 0).
    const std::uint32_t bar = ((x + kStepPerFrame * frame) >> kBarShift) % kBarCount;
    // Counting down gives bar 0 lit = 7, all three components, and bar 7 lit = 0, black; e.g. x =
    // 40 in frame 0 is bar 1, lit 6, green and red.
    const std::uint32_t lit = kBarCount - 1 - bar;
    // y = 0 gives 255 and y = 127 gives 128; y = 128 starts the next band at 255 again.
    const auto level = static_cast<std::uint8_t>(255 - y % kBandRows);
    return Colour{(lit & 1) != 0 ? level : std::uint8_t{0}, (lit & 4) != 0 ? level : std::uint8_t{0},
                  (lit & 2) != 0 ? level : std::uint8_t{0}};
}

std::uint8_t greyOf(Colour colour) {
    return static_cast<std::uint8_t>((77u * colour.r + 150u * colour.g + 29u * colour.b) >> 8);
}

const std::uint8_t* Saturation::tableNow() const {
    constexpr std::uint32_t kUnchanged = 100;
    // The caller may change its value while a stream reads it: one atomic load of the whole word.
    return value != nullptr && table != nullptr && __atomic_load_n(value, __ATOMIC_RELAXED) != kUnchanged
               ? table
               : nullptr;
}

void renderFrame(const ImageGeometry& geometry, std::uint32_t frame, const std::uint8_t* saturationTable,
                 std::uint8_t* destination) {
    const bool colour = geometry.outputBits == 24;
    std::uint8_t* out = destination;
    for (std::uint32_t row = geometry.height; row-- > 0;) {
        const std::uint32_t y = geometry.top + row;
        for (std::uint32_t column = 0; column < geometry.width; ++column) {
            const Colour pixel = sceneColour(geometry.left + column, y, frame);
            if (!colour) {
                *out++ = greyOf(pixel);
                continue;
            }
            if (saturationTable != nullptr) {
                // Each colour owns 3 table bytes at 3 × index, so B = 1, G = 0, R = 0 reads bytes
                // 196608 to 196610.
                const std::uint8_t* entry =
                    saturationTable + 3 * (std::size_t{pixel.b} << 16 | std::size_t{pixel.g} << 8 | pixel.r);
                out[0] = entry[0];
                out[1] = entry[1];
                out[2] = entry[2];
            } else {
                out[0] = pixel.b;
                out[1] = pixel.g;
                out[2] = pixel.r;
            }
            out += 3;
        }
    }
}

}  // namespace firewell
