// Camera frames for the conversion benchmarks, all taken from one synthetic scene so every conversion
// (ours and OpenCV's) works on the same picture: smooth colour gradients, hard-edged patches and a
// little sensor noise, as a camera sees a real subject.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

struct Frames {
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<std::uint8_t> bayer;      // RGGB mosaic, 1 byte per pixel
    std::vector<std::uint8_t> uyvy;       // 2 bytes per pixel
    std::vector<std::uint8_t> grey;       // 1 byte per pixel
    std::vector<std::uint8_t> samples12;  // 12-bit grey in little-endian 16-bit samples
    std::vector<std::uint8_t> bgr;        // 3 bytes per pixel, source of the plain copy of a colour frame
    std::vector<std::uint8_t> bgrOut;     // room for 3 bytes per pixel
    std::vector<std::uint8_t> greyOut;    // room for 1 byte per pixel
};

// The frames of one size, made on first use and kept for the whole run.
Frames& framesOf(std::size_t width, std::size_t height);

// A saturation table (identity colours) in the camera API's table memory, made on first use.
const std::uint8_t* saturationTable();

}  // namespace bench
