// Quasi-colour: the camera sends a colour picture as three grey frames, one per component; each is
// written into its own byte of the B, G, R pixels so the destination gathers the three.
#include <cstddef>
#include <cstdint>

#include "convert/pixel_convert.h"
#include "convert/with_kernels.h"

namespace linkwell::convert {
namespace detail {

void putQuasiColourPlane(const std::uint8_t* plane, std::uint8_t* destination, std::uint32_t width,
                         std::uint32_t height, std::uint32_t component, const RowKernels* kernels) {
    // The component comes from the frame header; any other value would address the next pixel.
    if (component > 2) {
        return;
    }
    const std::size_t w = width;
    for (std::size_t row = 0; row < height; ++row) {
        const std::uint8_t* in = plane + row * w;
        std::uint8_t* out = destination + (height - 1 - row) * 3 * w;
        const std::size_t covered =
            kernels == nullptr
                ? 0
                : coverWithBlocks(0, w, kernels->blockPixels, [&](std::size_t column, std::size_t blocks) {
                      kernels->quasiColourSpan(in + column, out + 3 * column, blocks, component);
                  });
        for (std::size_t column = covered; column < w; ++column) {
            out[3 * column + component] = in[column];
        }
    }
}

}  // namespace detail

void putQuasiColourPlane(const std::uint8_t* plane, std::uint8_t* destination, std::uint32_t width,
                         std::uint32_t height, std::uint32_t component) {
    detail::putQuasiColourPlane(plane, destination, width, height, component, detail::bestKernels());
}

}  // namespace linkwell::convert
