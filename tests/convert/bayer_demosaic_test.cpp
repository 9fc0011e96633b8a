/*
 * Checks the Bayer demosaic against a worked example and a reference implementation, for the plain
 * routine and for the variant that writes each output pixel through a saturation table. Output is
 * three bytes per pixel with the rows in reverse order: in a 4-row frame source row r lands in
 * output row 3 - r. The parameterised tests run every case once per kernel set from
 * kernelSetsUnderTest, on sizes around the vector block edges and on odd sizes. Output buffers are
 * sized exactly and pre-filled with kUntouched, so a byte left unwritten shows up as a mismatch.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "convert/pixel_convert.h"
#include "convert/with_kernels.h"
#include "reference_demosaic.h"
#include "test_frames.h"

namespace convert_test {
namespace {

using linkwell::convert::detail::RowKernels;

struct Size {
    std::size_t width;
    std::size_t height;
};

// Even sizes around the vector block edges (16 and 32 pixels plus the border columns), a camera's row
// width, the smallest frames, and a few odd ones that the scalar rules must handle too.
const std::vector<Size> kSizes{{2, 2},   {4, 2},   {4, 4},   {8, 6},    {20, 4}, {36, 8}, {64, 6}, {68, 10},
                               {100, 4}, {132, 6}, {260, 2}, {1280, 4}, {7, 5},  {37, 3}, {2, 9}};

// Filler that the demosaic never writes on purpose, so untouched output bytes are visible.
constexpr std::uint8_t kUntouched = 0xA5;

// Calls the detail entry point with an explicit kernel set. The output is exactly 3 * width *
// height bytes.
Bytes demosaic(const RowKernels* kernels, const Bytes& mosaic, Size size) {
    Bytes out(3 * size.width * size.height, kUntouched);
    linkwell::convert::detail::demosaicBayer(mosaic.data(), out.data(),
                                             static_cast<std::uint32_t>(size.width),
                                             static_cast<std::uint32_t>(size.height), kernels);
    return out;
}

Bytes demosaicSaturated(const RowKernels* kernels, const Bytes& mosaic, Size size, const Bytes& table) {
    Bytes out(3 * size.width * size.height, kUntouched);
    linkwell::convert::detail::demosaicBayerSaturated(
        mosaic.data(), out.data(), static_cast<std::uint32_t>(size.width),
        static_cast<std::uint32_t>(size.height), table.data(), kernels);
    return out;
}

TEST(BayerDemosaic, WorkedExampleByteForByte) {
    const Bytes mosaic{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160};
    Bytes out(48, kUntouched);
    linkwell::convert::demosaicBayer(mosaic.data(), out.data(), 4, 4);

    // Destination row 3 - r holds source row r.
    EXPECT_EQ(rowOf(out, 12, 3), (Bytes{60, 35, 10, 60, 40, 20, 70, 43, 30, 80, 55, 30}));
    EXPECT_EQ(rowOf(out, 12, 2), (Bytes{60, 55, 50, 60, 60, 60, 70, 70, 70, 80, 76, 70}));
    EXPECT_EQ(rowOf(out, 12, 0), (Bytes{140, 115, 90, 140, 126, 100, 150, 130, 110, 160, 135, 110}));
    EXPECT_EQ(out, referenceDemosaic(mosaic, 4, 4));
}

TEST(BayerDemosaic, OddFlatValueLosesItsLowBitAtGreenSitesWithTwoOrFourDiagonals) {
    // Green at a green site adds two halves, each truncated; only a corner (one diagonal) averages.
    const Bytes mosaic(16, 255);
    Bytes out(48, kUntouched);
    linkwell::convert::demosaicBayer(mosaic.data(), out.data(), 4, 4);
    for (std::size_t row = 0; row < 4; ++row) {
        for (std::size_t column = 0; column < 4; ++column) {
            const bool greenSite = (row + column) % 2 == 1;
            const bool corner = (row == 0 || row == 3) && (column == 0 || column == 3);
            // Row row of the source is output row 3 - row, three bytes per pixel.
            const std::uint8_t* pixel = out.data() + 3 * ((3 - row) * 4 + column);
            EXPECT_EQ(pixel[1], greenSite && !corner ? 254 : 255) << "row " << row << " column " << column;
            EXPECT_EQ(pixel[0], 255);
            EXPECT_EQ(pixel[2], 255);
        }
    }
}

TEST(BayerDemosaic, FramesWithoutNeighboursAreLeftUnwritten) {
    for (const Size size : std::vector<Size>{{0, 0}, {1, 4}, {4, 1}, {0, 4}, {4, 0}}) {
        const Bytes mosaic(size.width * size.height, 9);
        // One spare byte past the frame gives even a 0 x 0 frame something to check. Every byte
        // must still hold kUntouched.
        Bytes out(3 * size.width * size.height + 1, kUntouched);
        linkwell::convert::demosaicBayer(mosaic.data(), out.data(), static_cast<std::uint32_t>(size.width),
                                         static_cast<std::uint32_t>(size.height));
        EXPECT_EQ(out, Bytes(out.size(), kUntouched)) << size.width << " x " << size.height;
    }
}

class BayerDemosaicKernels : public ::testing::TestWithParam<const RowKernels*> {};

TEST_P(BayerDemosaicKernels, FlatSourceGivesFlatOutputBordersIncluded) {
    for (const Size size : kSizes) {
        // Only even values are used, since an odd flat value loses its low bit at green sites, as
        // the test above shows.
        for (const int value : {0, 2, 128, 254}) {
            const Bytes out =
                demosaic(GetParam(), Bytes(size.width * size.height, static_cast<std::uint8_t>(value)), size);
            EXPECT_EQ(out, Bytes(out.size(), static_cast<std::uint8_t>(value)))
                << size.width << " x " << size.height << ", value " << value;
        }
    }
}

// Buffers are sized exactly, so AddressSanitizer reports any byte read or written outside them.
TEST_P(BayerDemosaicKernels, MatchesReferenceOnRandomFrames) {
    std::uint32_t seed = 1;
    for (const Size size : kSizes) {
        // The seed changes with each size, so every size gets a different frame.
        const Bytes mosaic = randomBytes(size.width * size.height, seed++);
        EXPECT_EQ(demosaic(GetParam(), mosaic, size), referenceDemosaic(mosaic, size.width, size.height))
            << size.width << " x " << size.height;
    }
}

TEST_P(BayerDemosaicKernels, ExtremeValuesMatchReference) {
    // Alternating 0 and 255 in every pattern drives every sum to its limits.
    const Size size{68, 6};
    for (const std::uint32_t seed : {11U, 12U, 13U}) {
        Bytes mosaic = randomBytes(size.width * size.height, seed);
        for (auto& value : mosaic) {
            // Forcing every byte to 0 or 255 makes the neighbour sums as small or as large as they
            // can be.
            value = value < 128 ? 0 : 255;
        }
        EXPECT_EQ(demosaic(GetParam(), mosaic, size), referenceDemosaic(mosaic, size.width, size.height));
    }
}

TEST_P(BayerDemosaicKernels, SaturatedVariantWritesTheTableEntryOfEachPixel) {
    const Bytes& table = SaturationTable::get(SaturationTable::Kind::scrambled);
    std::uint32_t seed = 100;
    for (const Size size : kSizes) {
        const Bytes mosaic = randomBytes(size.width * size.height, seed++);
        const Bytes plain = referenceDemosaic(mosaic, size.width, size.height);
        Bytes expected(plain.size());
        // The expected output is the reference demosaic with each pixel's three bytes replaced by
        // the scrambled table's entry for them.
        for (std::size_t pixel = 0; pixel < plain.size(); pixel += 3) {
            SaturationTable::scrambledEntry(plain[pixel], plain[pixel + 1], plain[pixel + 2],
                                            &expected[pixel]);
        }
        EXPECT_EQ(demosaicSaturated(GetParam(), mosaic, size, table), expected)
            << size.width << " x " << size.height;
    }
}

TEST_P(BayerDemosaicKernels, SaturatedVariantReadsWhiteFromTheTablesLastEntry) {
    // A flat 255 frame gives white (the last entry, with no byte after it) at red and blue sites and
    // (255, 254, 255) at most green sites, mixed in every block.
    const Bytes& table = SaturationTable::get(SaturationTable::Kind::scrambled);
    const Size size{132, 6};
    const Bytes mosaic(size.width * size.height, 255);
    const Bytes plain = referenceDemosaic(mosaic, size.width, size.height);
    Bytes expected(plain.size());
    for (std::size_t pixel = 0; pixel < plain.size(); pixel += 3) {
        SaturationTable::scrambledEntry(plain[pixel], plain[pixel + 1], plain[pixel + 2], &expected[pixel]);
    }
    EXPECT_EQ(demosaicSaturated(GetParam(), mosaic, size, table), expected);
}

// Through the identity table the saturated variant must produce exactly the plain output.
TEST_P(BayerDemosaicKernels, SaturatedVariantThroughIdentityTableEqualsPlain) {
    const Bytes& table = SaturationTable::get(SaturationTable::Kind::identity);
    const Size size{132, 6};
    const Bytes mosaic = randomBytes(size.width * size.height, 7);
    EXPECT_EQ(demosaicSaturated(GetParam(), mosaic, size, table), demosaic(GetParam(), mosaic, size));
}

// One instantiation per kernel set, named by kernelSetTestName.
INSTANTIATE_TEST_SUITE_P(AllKernelSets, BayerDemosaicKernels, ::testing::ValuesIn(kernelSetsUnderTest()),
                         kernelSetTestName);

}  // namespace
}  // namespace convert_test
