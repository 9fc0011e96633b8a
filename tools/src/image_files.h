// Pictures as the camera API delivers them (rows bottom-up without padding, 8-bit grey or 24-bit B, G,
// R) turned into image files: BMP and PNG, right side up and in true colours.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace cameratool {

struct Picture {
    const std::uint8_t* bytes = nullptr;  // height rows of width * channels bytes, bottom row first
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t channels = 1;  // 1 grey, 3 B, G, R
};

// The picture with its top row first and its colour pixels in the order R, G, B (grey unchanged).
std::vector<std::uint8_t> topDownRgb(const Picture& picture);

// A BMP file: 24 bits per pixel, or 8 bits with a grey palette; rows bottom-up, padded to 4 bytes.
std::vector<std::uint8_t> encodeBmp(const Picture& picture);

// A PNG file (RGB or grey, 8 bits per sample); nullopt when the PNG library refuses the picture.
std::optional<std::vector<std::uint8_t>> encodePng(const Picture& picture);

}  // namespace cameratool
