/*
 * Tests the conversion of UYVY pairs to bottom-up BGR. Listed pairs check the truncation toward
 * zero and the clamping of the scalar formulas. Further tests cover row order, zero sizes and an
 * unpaired last pixel. The parameterised tests compare each kernel set with the null (scalar) set
 * over a pattern that covers every chroma pair, and over widths around the block edges.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "convert/pixel_convert.h"
#include "convert/with_kernels.h"
#include "test_frames.h"

namespace convert_test {
namespace {

using linkwell::convert::detail::RowKernels;

Bytes convertPairs(const Bytes& uyvy) {
    // The buffer is taken as one row: every 4 bytes carry 2 pixels, so the width is half the byte
    // count.
    const auto width = static_cast<std::uint32_t>(uyvy.size() / 2);
    Bytes out(3 * std::size_t{width});
    linkwell::convert::convertUyvyToBgr(uyvy.data(), out.data(), width, 1);
    return out;
}

// One pair to convert and the six bytes expected from it.
struct PairCase {
    const char* what;
    Bytes uyvy;  // U, Y0, V, Y1
    Bytes bgr;   // two pixels
};

TEST(UyvyToBgr, PairsConvertWithTruncationTowardZeroAndClamping) {
    // Luma 16 and 235 are the black and white points, and chroma 128 is neutral, so those pairs
    // give pure black or pure white.
    const std::vector<PairCase> cases{
        {"black point", {128, 16, 128, 16}, {0, 0, 0, 0, 0, 0}},
        {"white point", {128, 235, 128, 235}, {255, 255, 255, 255, 255, 255}},
        {"luma below black clamps", {128, 0, 128, 15}, {0, 0, 0, 0, 0, 0}},
        {"luma above white clamps", {128, 255, 128, 236}, {255, 255, 255, 255, 255, 255}},
        // Y' = 130; b = -56, g = -22 - 10, r = -44 (a floor would give -57, -23 - 11, -45).
        {"negative chroma truncates toward zero", {100, 128, 100, 128}, {74, 162, 86, 74, 162, 86}},
        // Y0' = -6 (floor -7), Y1' = 130; b = 145, g = 58 + 28, r = 114.
        {"negative luma truncates toward zero", {200, 10, 200, 128}, {139, 0, 108, 255, 44, 244}},
        // Each pixel keeps its own luma; the pair shares U and V.
        {"pixels of a pair differ only by luma", {128, 16, 128, 235}, {0, 0, 0, 255, 255, 255}},
    };
    for (const PairCase& pair : cases) {
        EXPECT_EQ(convertPairs(pair.uyvy), pair.bgr) << pair.what;
    }
}

TEST(UyvyToBgr, RowsAreStoredBottomUp) {
    const Bytes uyvy{128, 16, 128, 16, 128, 235, 128, 235};
    Bytes out(12);
    linkwell::convert::convertUyvyToBgr(uyvy.data(), out.data(), 2, 2);
    // The black first source row becomes the second stored row, and the white second source row is
    // stored first.
    EXPECT_EQ(out, (Bytes{255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0}));
}

// Either dimension at zero must leave all 24 bytes at 0xA5.
TEST(UyvyToBgr, ZeroHeightOrWidthWritesNothing) {
    const Bytes uyvy(16, 200);
    Bytes out(24, 0xA5);
    linkwell::convert::convertUyvyToBgr(uyvy.data(), out.data(), 8, 0);
    linkwell::convert::convertUyvyToBgr(uyvy.data(), out.data(), 0, 2);
    EXPECT_EQ(out, Bytes(24, 0xA5));
}

TEST(UyvyToBgr, OddLastPixelWithoutPairIsLeftUnwritten) {
    // Rows of 5 pixels (10 bytes): two pairs of black, then a lone U, Y.
    const Bytes row{128, 16, 128, 16, 128, 16, 128, 16, 128, 235};
    Bytes uyvy = row;
    uyvy.insert(uyvy.end(), row.begin(), row.end());
    Bytes out(30, 0xA5);
    // At width 5, two pairs per row are converted, and the fifth pixel's three bytes stay at 0xA5
    // in both rows.
    linkwell::convert::convertUyvyToBgr(uyvy.data(), out.data(), 5, 2);
    for (std::size_t r = 0; r < 2; ++r) {
        EXPECT_EQ(rowOf(out, 15, r), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA5, 0xA5, 0xA5}));
    }
}

class UyvyKernels : public ::testing::TestWithParam<const RowKernels*> {};

// The prefill makes any byte a kernel leaves unwritten show as 0xA5, which the scalar run must
// match.
Bytes convertWith(const RowKernels* kernels, const Bytes& uyvy, std::uint32_t width, std::uint32_t height) {
    Bytes out(3 * std::size_t{width} * height, 0xA5);
    linkwell::convert::detail::convertUyvyToBgr(uyvy.data(), out.data(), width, height, kernels);
    return out;
}

// Every (U, V) pair with every luma byte, through the vector kernels and through the scalar formulas.
TEST_P(UyvyKernels, EveryChromaAndLumaMatchesTheScalarFormulas) {
    const std::uint32_t width = 512;
    const std::uint32_t height = 256;
    Bytes uyvy(2 * std::size_t{width} * height);
    // Pair p takes U = p mod 256 and V = p >> 8, so the 65536 pairs cover every (U, V) combination
    // once. The lumas p × 7 and p × 7 + 3 step through all 256 values, because 7 is odd.
    for (std::size_t pair = 0; pair < uyvy.size() / 4; ++pair) {
        uyvy[4 * pair] = static_cast<std::uint8_t>(pair);
        uyvy[4 * pair + 1] = static_cast<std::uint8_t>(pair * 7);
        uyvy[4 * pair + 2] = static_cast<std::uint8_t>(pair >> 8);
        uyvy[4 * pair + 3] = static_cast<std::uint8_t>(pair * 7 + 3);
    }
    EXPECT_EQ(convertWith(GetParam(), uyvy, width, height), convertWith(nullptr, uyvy, width, height));
}

TEST_P(UyvyKernels, WidthsAroundBlockEdgesMatchTheScalarFormulas) {
    std::uint32_t seed = 40;
    // The widths lie around the vector block edges, plus 37 and 65, whose last pixel has no
    // partner.
    for (const std::uint32_t width : {2U, 4U, 12U, 16U, 20U, 32U, 36U, 60U, 64U, 100U, 37U, 65U}) {
        const Bytes uyvy = randomBytes(2 * std::size_t{width} * 4, seed++);
        EXPECT_EQ(convertWith(GetParam(), uyvy, width, 4), convertWith(nullptr, uyvy, width, 4)) << width;
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernelSets, UyvyKernels, ::testing::ValuesIn(kernelSetsUnderTest()),
                         kernelSetTestName);

}  // namespace
}  // namespace convert_test
