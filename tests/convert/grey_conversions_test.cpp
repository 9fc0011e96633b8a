#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "convert/pixel_convert.h"
#include "convert/with_kernels.h"
#include "test_frames.h"

namespace convert_test {
namespace {

namespace lc = linkwell::convert;
using lc::detail::RowKernels;

// Little-endian 16-bit samples as the camera sends them.
Bytes samples(const std::vector<std::uint16_t>& values) {
    Bytes bytes;
    for (const std::uint16_t value : values) {
        bytes.push_back(static_cast<std::uint8_t>(value));
        bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    return bytes;
}

// Rows of 2 pixels whose bytes name the row: row k holds (10k + 1, 10k + 2).
Bytes numberedRows(std::size_t rows) {
    Bytes bytes;
    for (std::size_t row = 0; row < rows; ++row) {
        bytes.push_back(static_cast<std::uint8_t>(10 * row + 1));
        bytes.push_back(static_cast<std::uint8_t>(10 * row + 2));
    }
    return bytes;
}

Bytes rowsInOrder(const std::vector<std::size_t>& order) {
    Bytes bytes;
    for (const std::size_t row : order) {
        const Bytes one = rowOf(numberedRows(order.size()), 2, row);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

TEST(BottomUpCopy, DestinationRowsAreSourceRowsReversed) {
    const Bytes source = numberedRows(3);
    Bytes out(source.size());
    lc::copyBottomUp(source.data(), out.data(), 2, 3);
    EXPECT_EQ(out, rowsInOrder({2, 1, 0}));
}

TEST(TwoFieldInterleave, RowsABCDGiveBDAC) {
    const Bytes source = numberedRows(4);  // rows a, b, c, d
    Bytes out(source.size());
    lc::interleaveTwoFields(source.data(), out.data(), 2, 4);
    EXPECT_EQ(out, rowsInOrder({1, 3, 0, 2}));
}

TEST(TwoFieldInterleave, PictureAlternatesSecondAndFirstFieldFromTheTop) {
    // Top-down the picture is 3, 0, 4, 1, 5, 2 (second field first); stored bottom-up.
    const Bytes source = numberedRows(6);
    Bytes out(source.size());
    lc::interleaveTwoFields(source.data(), out.data(), 2, 6);
    EXPECT_EQ(out, rowsInOrder({2, 5, 1, 4, 0, 3}));
}

TEST(TwoFieldInterleave, OddHeightLeavesTheLastRowUnwritten) {
    const Bytes source = numberedRows(5);
    Bytes out(source.size(), 0xA5);
    lc::interleaveTwoFields(source.data(), out.data(), 2, 5);
    EXPECT_EQ(rowOf(out, 2, 4), (Bytes{0xA5, 0xA5}));
    EXPECT_EQ(rowOf(out, 2, 0), rowOf(source, 2, 1));
}

TEST(Shift16To8, KeepsTheLowByteOfTheSampleShiftedRightByFour) {
    const std::vector<std::uint16_t> cases{0x0FFF, 0x0010, 0x000F, 0x0000, 0x1234, 0xFFFF, 0x0800, 0x0ABC};
    const Bytes results{255, 1, 0, 0, 0x23, 255, 0x80, 0xAB};
    // Repeated into a row long enough for the vectorised loop and its remainder.
    std::vector<std::uint16_t> in;
    Bytes expected;
    for (int copy = 0; copy < 5; ++copy) {
        in.insert(in.end(), cases.begin(), cases.end());
        expected.insert(expected.end(), results.begin(), results.end());
    }
    Bytes out(in.size());
    lc::shift16To8(samples(in).data(), out.data(), static_cast<std::uint32_t>(in.size()), 1);
    EXPECT_EQ(out, expected);
}

TEST(Shift16To8, RowsAreStoredBottomUp) {
    Bytes out(2);
    lc::shift16To8(samples({0x0100, 0x0200}).data(), out.data(), 1, 2);
    EXPECT_EQ(out, (Bytes{0x20, 0x10}));
}

struct TableEntry {
    std::size_t index;
    std::uint8_t value;
};

TEST(LogarithmicTables, ListedEntries) {
    const auto& table10 = lc::log10BitTable();
    for (const TableEntry entry : {TableEntry{0, 0}, {1, 2}, {2, 5}, {10, 22}, {100, 109}, {500, 207}}) {
        EXPECT_EQ(table10[entry.index], entry.value) << "10-bit entry " << entry.index;
    }
    const auto& table12 = lc::log12BitTable();
    for (const TableEntry entry : {TableEntry{0, 0}, {1, 0}, {10, 6}, {100, 47}, {1000, 163}, {2000, 207}}) {
        EXPECT_EQ(table12[entry.index], entry.value) << "12-bit entry " << entry.index;
    }
}

TEST(LogarithmicTables, RiseToFullScale) {
    const auto checkShape = [](const auto& table) {
        for (std::size_t i = 1; i < table.size(); ++i) {
            ASSERT_LE(table[i - 1], table[i]) << "entry " << i;
        }
        EXPECT_GE(table.back(), 254);
    };
    checkShape(lc::log10BitTable());
    checkShape(lc::log12BitTable());
}

TEST(LogarithmicConversions, SamplesAreMaskedToTheTableBitsAndRowsStoredBottomUp) {
    // Two rows of five samples; the bits above the table's width must not matter.
    Bytes out10(10);
    lc::convertLog10Bit(
        samples({1, 0xFC00 | 2, 10, 0x8000 | 100, 500, 0x0400 | 500, 100, 0xF000 | 10, 2, 0xFC01}).data(),
        out10.data(), 5, 2);
    EXPECT_EQ(out10, (Bytes{207, 109, 22, 5, 2, 2, 5, 22, 109, 207}));

    Bytes out12(10);
    lc::convertLog12Bit(
        samples({1, 0xF000 | 10, 100, 0x7000 | 1000, 2000, 0x1000 | 2000, 1000, 0xA000 | 100, 10, 0xF001})
            .data(),
        out12.data(), 5, 2);
    EXPECT_EQ(out12, (Bytes{207, 163, 47, 6, 0, 0, 6, 47, 163, 207}));
}

TEST(LogarithmicConversions, TwelveBitTwoFieldsUsesTheTwoFieldRowOrder) {
    // Rows a, b, c, d of four samples each.
    const Bytes source = samples({1000, 10, 100, 2000,    // a
                                  2000, 1000, 10, 100,    // b
                                  100, 2000, 1000, 10,    // c
                                  10, 100, 2000, 1000});  // d
    Bytes out(16);
    lc::convertLog12BitTwoFields(source.data(), out.data(), 4, 4);
    EXPECT_EQ(out, (Bytes{207, 163, 6, 47,     // b
                          6, 47, 207, 163,     // d
                          163, 6, 47, 207,     // a
                          47, 207, 163, 6}));  // c
}

// A conversion of 16-bit samples to grey, run with a given kernel set, and its rule for one sample.
struct SampleConversion {
    const char* name;
    void (*convert)(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                    std::uint32_t height, const RowKernels* kernels);
    std::uint8_t (*rule)(std::uint16_t sample);
    bool twoFields;  // rows in the two-field order instead of bottom-up
};

const std::vector<SampleConversion> kSampleConversions{
    {"shift", &lc::detail::shift16To8, [](std::uint16_t s) { return static_cast<std::uint8_t>(s >> 4); },
     false},
    {"10-bit log", &lc::detail::convertLog10Bit,
     [](std::uint16_t s) { return lc::log10BitTable()[s & 0x3FF]; }, false},
    {"12-bit log", &lc::detail::convertLog12Bit,
     [](std::uint16_t s) { return lc::log12BitTable()[s & 0xFFF]; }, false},
    {"12-bit log, two fields", &lc::detail::convertLog12BitTwoFields,
     [](std::uint16_t s) { return lc::log12BitTable()[s & 0xFFF]; }, true},
};

constexpr std::uint8_t kUntouched = 0xA5;

// The conversion's rule applied pixel by pixel. Bottom-up: destination row k is source row h − 1 − k.
// Two fields: destination row 2k is source row h / 2 − 1 − k, row 2k + 1 is source row h − 1 − k, and an
// odd last row stays untouched.
Bytes expectedGrey(const SampleConversion& conversion, const Bytes& samples, std::size_t width,
                   std::size_t height) {
    Bytes out(width * height, kUntouched);
    const std::size_t rows = conversion.twoFields ? height / 2 * 2 : height;
    for (std::size_t row = 0; row < rows; ++row) {
        const std::size_t source = !conversion.twoFields ? height - 1 - row
                                   : row % 2 == 0        ? height / 2 - 1 - row / 2
                                                         : height - 1 - row / 2;
        for (std::size_t column = 0; column < width; ++column) {
            const std::size_t at = 2 * (source * width + column);
            out[row * width + column] =
                conversion.rule(static_cast<std::uint16_t>(samples[at] | samples[at + 1] << 8));
        }
    }
    return out;
}

Bytes convertGrey(const SampleConversion& conversion, const RowKernels* kernels, const Bytes& samples,
                  std::size_t width, std::size_t height) {
    Bytes out(width * height, kUntouched);
    conversion.convert(samples.data(), out.data(), static_cast<std::uint32_t>(width),
                       static_cast<std::uint32_t>(height), kernels);
    return out;
}

class GreyKernels : public ::testing::TestWithParam<const RowKernels*> {};

// All 65536 sample values, so every table entry is read under every pattern of the unused high bits.
TEST_P(GreyKernels, EverySampleValueFollowsTheRule) {
    const std::size_t width = 256;
    const std::size_t height = 256;
    Bytes samples(2 * width * height);
    for (std::size_t i = 0; i < width * height; ++i) {
        samples[2 * i] = static_cast<std::uint8_t>(i);
        samples[2 * i + 1] = static_cast<std::uint8_t>(i >> 8);
    }
    for (const SampleConversion& conversion : kSampleConversions) {
        EXPECT_EQ(convertGrey(conversion, GetParam(), samples, width, height),
                  expectedGrey(conversion, samples, width, height))
            << conversion.name;
    }
}

// Widths around the vector block edges (16 and 32 pixels, 64 bytes of samples) and odd heights; the
// buffers are sized exactly, so AddressSanitizer reports any byte read or written outside them.
TEST_P(GreyKernels, SizesAroundBlockEdgesFollowTheRule) {
    struct Size {
        std::size_t width;
        std::size_t height;
    };
    std::uint32_t seed = 500;
    for (const Size size :
         std::vector<Size>{{1, 1},  {3, 2},  {4, 2},   {15, 3},  {16, 2}, {17, 2},   {31, 4},
                           {32, 2}, {33, 3}, {36, 4},  {47, 2},  {48, 5}, {63, 2},   {64, 6},
                           {65, 5}, {96, 2}, {100, 4}, {130, 3}, {0, 4},  {1280, 2}, {8, 0}}) {
        const Bytes samples = randomBytes(2 * size.width * size.height, seed++);
        for (const SampleConversion& conversion : kSampleConversions) {
            EXPECT_EQ(convertGrey(conversion, GetParam(), samples, size.width, size.height),
                      expectedGrey(conversion, samples, size.width, size.height))
                << conversion.name << ", " << size.width << " x " << size.height;
        }
    }
}

// Shifted frames of kStreamingGreyFrameBytes and more are written with streaming stores when their rows
// are 16-byte aligned (the first placement), otherwise with ordinary stores; every placement must give
// the same bytes and leave the bytes around the frame alone.
TEST_P(GreyKernels, LargeShiftedFramesFollowTheRuleAlignedOrNot) {
    const SampleConversion& shift = kSampleConversions[0];
    struct Placement {
        std::size_t width;
        std::size_t offset;  // of the frame from a 16-byte boundary
    };
    const std::size_t height = lc::detail::kStreamingGreyFrameBytes / 2048;
    const Bytes samples = randomBytes(2 * 2052 * height, 600);
    for (const Placement placement : {Placement{2048, 0}, Placement{2048, 4}, Placement{2052, 0}}) {
        const std::size_t frameBytes = placement.width * height;
        Bytes buffer(frameBytes + 32, kUntouched);
        const std::size_t start =
            (16 - reinterpret_cast<std::uintptr_t>(buffer.data()) % 16) % 16 + placement.offset;
        shift.convert(samples.data(), buffer.data() + start, static_cast<std::uint32_t>(placement.width),
                      static_cast<std::uint32_t>(height), GetParam());

        Bytes expected(buffer.size(), kUntouched);
        const Bytes frame = expectedGrey(shift, samples, placement.width, height);
        std::copy(frame.begin(), frame.end(), expected.begin() + static_cast<std::ptrdiff_t>(start));
        EXPECT_EQ(buffer, expected) << "width " << placement.width << ", offset " << placement.offset;
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernelSets, GreyKernels, ::testing::ValuesIn(kernelSetsUnderTest()),
                         kernelSetTestName);

}  // namespace
}  // namespace convert_test
