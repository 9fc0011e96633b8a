// UYVY to B, G, R: each pixel pair U, Y0, V, Y1 shares its chroma. All divisions are signed and truncate
// toward zero; the sums are clamped to 0..255. The vector kernels compute the same quotients in 16-bit
// fixed point (uyvy_terms.h proves them equal); the scalar code here does the pairs they leave over.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "convert/pixel_convert.h"
#include "convert/with_kernels.h"

namespace linkwell::convert {
namespace {

std::uint8_t clampToByte(int value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

void convertPair(const std::uint8_t* group, std::uint8_t* out) {
    const int u = group[0] - 128;
    const int v = group[2] - 128;
    const int blue = u * 121 / 60;
    const int green = v * 414 / 509 + u * 20 / 51;
    const int red = v * 407 / 255;
    for (int half = 0; half < 2; ++half) {
        const int luma = (group[1 + 2 * half] - 16) * 255 / 219;
        std::uint8_t* pixel = out + 3 * half;
        pixel[0] = clampToByte(luma + blue);
        pixel[1] = clampToByte(luma - green);
        pixel[2] = clampToByte(luma + red);
    }
}

}  // namespace

namespace detail {

void convertUyvyToBgr(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                      std::uint32_t height, const RowKernels* kernels) {
    const std::size_t w = width;
    const std::size_t pairs = w / 2;
    for (std::size_t row = 0; row < height; ++row) {
        const std::uint8_t* in = source + row * 2 * w;
        std::uint8_t* out = destination + (height - 1 - row) * 3 * w;
        const std::size_t covered =
            kernels == nullptr
                ? 0
                : coverWithBlocks(0, 2 * pairs, kernels->blockPixels,
                                  [&](std::size_t column, std::size_t blocks) {
                                      kernels->uyvySpan(in + 2 * column, out + 3 * column, blocks);
                                  });
        for (std::size_t pair = covered / 2; pair < pairs; ++pair) {
            convertPair(in + 4 * pair, out + 6 * pair);
        }
    }
}

}  // namespace detail

void convertUyvyToBgr(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                      std::uint32_t height) {
    detail::convertUyvyToBgr(source, destination, width, height, detail::bestKernels());
}

}  // namespace linkwell::convert
