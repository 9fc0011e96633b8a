#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "convert/pixel_convert.h"
#include "test_frames.h"

namespace convert_test {
namespace {

namespace lc = linkwell::convert;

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

}  // namespace
}  // namespace convert_test
