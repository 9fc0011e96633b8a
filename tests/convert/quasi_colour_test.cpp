/*
 * Checks putQuasiColourPlane, which writes one byte plane into a chosen component of a
 * three-byte-per-pixel frame stored bottom-up. The parameterised tests run every kernel set from
 * kernelSetsUnderTest, the null scalar entry included, on random planes. The last test goes
 * through the public entry with component numbers above 2.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "convert/pixel_convert.h"
#include "convert/with_kernels.h"
#include "test_frames.h"

namespace convert_test {
namespace {

using linkwell::convert::detail::RowKernels;

class QuasiColourKernels : public ::testing::TestWithParam<const RowKernels*> {};

// Widths around the vector block edges; the planes are random so every byte place is checked.
TEST_P(QuasiColourKernels, ThreePlanesAccumulateIntoBlueGreenRed) {
    std::uint32_t seed = 70;
    // The widths sit below, on and above the vector block edges, with four rows each. The seed
    // advances by three per width, so every plane differs.
    for (const std::uint32_t width : {4U, 16U, 20U, 32U, 36U, 100U}) {
        const std::uint32_t height = 4;
        const std::size_t pixels = std::size_t{width} * height;
        const Bytes planes[3] = {randomBytes(pixels, seed), randomBytes(pixels, seed + 1),
                                 randomBytes(pixels, seed + 2)};
        seed += 3;
        Bytes out(3 * pixels, 0xA5);
        // All three calls write into the same frame. Each call must therefore leave the other two
        // components as it found them, or the final per-byte check fails.
        for (std::uint32_t component = 0; component < 3; ++component) {
            linkwell::convert::detail::putQuasiColourPlane(planes[component].data(), out.data(), width,
                                                           height, component, GetParam());
        }
        for (std::size_t row = 0; row < height; ++row) {
            for (std::size_t column = 0; column < width; ++column) {
                const std::size_t source = row * width + column;
                // Source row r is stored at destination row height − 1 − r. For example, at width
                // 4, source pixel 0 of row 0 lands at byte 3 × (3 × 4 + 0) = 36.
                const std::uint8_t* pixel = out.data() + 3 * ((height - 1 - row) * width + column);
                ASSERT_EQ(pixel[0], planes[0][source]) << "width " << width << " pixel " << source;
                ASSERT_EQ(pixel[1], planes[1][source]) << "width " << width << " pixel " << source;
                ASSERT_EQ(pixel[2], planes[2][source]) << "width " << width << " pixel " << source;
            }
        }
    }
}

TEST_P(QuasiColourKernels, OnePlaneKeepsTheOtherComponents) {
    const std::uint32_t width = 36;
    const Bytes plane = randomBytes(width * 2, 5);
    const Bytes before = randomBytes(3 * width * 2, 6);
    Bytes out = before;
    linkwell::convert::detail::putQuasiColourPlane(plane.data(), out.data(), width, 2, 1, GetParam());
    for (std::size_t byte = 0; byte < out.size(); ++byte) {
        // Only the byte at offset 1 of each pixel, the component written, may change. Every other
        // byte must keep the random contents it had before the call.
        if (byte % 3 != 1) {
            ASSERT_EQ(out[byte], before[byte]) << byte;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernelSets, QuasiColourKernels, ::testing::ValuesIn(kernelSetsUnderTest()),
                         kernelSetTestName);

TEST(QuasiColourPlane, ComponentAboveTwoWritesNothing) {
    // The component comes from the frame header; 3 would land on the next pixel's blue byte.
    const Bytes plane(8, 77);
    Bytes out(24, 0xA5);
    for (const std::uint32_t component : {3U, 21U, 255U}) {
        linkwell::convert::putQuasiColourPlane(plane.data(), out.data(), 4, 2, component);
    }
    // None of the components 3, 21 or 255 may change the 0xA5 fill anywhere.
    EXPECT_EQ(out, Bytes(24, 0xA5));
}

}  // namespace
}  // namespace convert_test
