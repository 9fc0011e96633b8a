/*
 * Checks the front's saturation table builder. The table holds three bytes per colour, indexed by
 * blue << 16 | green << 8 | red. Tests check identity at 100, grey at 0, worked cases in all six
 * component orders, and the exact reference formula at edge values. They also check every
 * row-filler instruction set against the builder and the public saturated demosaic reading the
 * table. The fixture fills one buffer with 0xA5, build() overwrites it for a value, and entry()
 * reads one colour back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "convert/pixel_convert.h"
#include "saturation_reference.h"
#include "tables/saturation_rows.h"
#include "tables/table_builders.h"

namespace optiport_tables_test {
namespace {

namespace tables = optiport::tables;

// Compile-time check that the table size and the unchanged value agree between the builder's
// namespace and the conversion's.
static_assert(tables::kSaturationTableBytes == linkwell::convert::kSaturationTableBytes,
              "the conversions read the table that the front builds");
static_assert(tables::kSaturationUnchanged == linkwell::convert::kSaturationUnchanged);

class SaturationTable : public testing::Test {
protected:
    // Starts from a pattern that no builder writes everywhere, so an entry left unwritten shows.
    SaturationTable() : bytes_(tables::kSaturationTableBytes, 0xA5) {}

    // Rebuilds the whole table in place, so each build replaces what the previous value left.
    void build(std::uint32_t value) { tables::buildSaturationTable(value, tables::SaturationTable(bytes_)); }

    Colour entry(Colour colour) const {
        // The same layout as the reference: blue is the most significant byte of the index.
        const std::size_t index =
            (std::size_t(colour[0]) << 16) | (std::size_t(colour[1]) << 8) | std::size_t(colour[2]);
        return {bytes_[3 * index], bytes_[3 * index + 1], bytes_[3 * index + 2]};
    }

    const std::uint8_t* data() const { return bytes_.data(); }

    // Checks `expected(colour)` against every entry; stops at the first few differences.
    template <typename Expected>
    void expectEveryEntry(Expected expected) const {
        int reported = 0;
        // The blue loop stops once five differences are reported, but the planes already started
        // run to their end without printing more.
        for (int blue = 0; blue < 256 && reported < 5; ++blue) {
            for (int green = 0; green < 256; ++green) {
                for (int red = 0; red < 256; ++red) {
                    const Colour colour{blue, green, red};
                    if (entry(colour) != expected(colour) && ++reported <= 5) {
                        ADD_FAILURE() << "colour (" << blue << ", " << green << ", " << red << ")";
                    }
                }
            }
        }
    }

private:
    std::vector<std::uint8_t> bytes_;
};

TEST_F(SaturationTable, HundredMapsEveryColourToItself) {
    // 100 · 0.01f is a hair below 1. Each component becomes c + (1 − o)(M − c), a hair above
    // itself, and floors back to c.
    build(100);
    expectEveryEntry([](Colour colour) { return colour; });
}

TEST_F(SaturationTable, ZeroTurnsEveryColourIntoTheGreyOfItsBrightestComponent) {
    // With o = 0, M − o·(M − c) is M for every component.
    build(0);
    expectEveryEntry([](Colour colour) {
        const int brightest = *std::max_element(colour.begin(), colour.end());
        return Colour{brightest, brightest, brightest};
    });
}

// A value, an input colour in blue, green, red order, the entry expected for it, and the reason
// shown on failure.
struct Case {
    std::uint32_t value;
    Colour colour;
    Colour saturated;
    const char* why;
};

// Every case holds for each order of the components: the table is symmetric in them.
const std::vector<Case> kCases{
    {200, {255, 128, 0}, {255, 128, 0}, "o = M / (M - m) = 1 is below s: unchanged"},
    {200, {200, 150, 100}, {200, 100, 0}, "o = s, just under 2: 200 - s*100 is a hair above 0"},
    {50,
     {200, 150, 100},
     {200, 175, 150},
     "o = s, just under 1/2: halfway towards the maximum, rounded down"},
    {255,
     {21, 10, 2},
     {21, 8, 0},
     "21 / 19 rounds up in double precision; the smallest is exactly 0, not -1"},
    {150, {36, 15, 8}, {36, 9, 0}, "36 * 7 / 28 is exactly 9; in double precision it comes out just below"},
    {std::numeric_limits<std::uint32_t>::max(), {255, 254, 253}, {255, 127, 0}, "largest value: o = 255 / 2"},
    {25500, {255, 254, 254}, {255, 0, 0}, "s a hair below 255 = M / (M - m): 255 - s*1 is below 1"},
    {1000, {7, 7, 7}, {7, 7, 7}, "a grey stays itself"},
};

TEST_F(SaturationTable, WorkedCasesInEveryComponentOrder) {
    for (const Case& c : kCases) {
        build(c.value);
        // Starting from the sorted order 0, 1, 2, next_permutation visits all six orders before
        // returning false.
        std::array<int, 3> order{0, 1, 2};
        do {
            const Colour colour{c.colour[order[0]], c.colour[order[1]], c.colour[order[2]]};
            const Colour saturated{c.saturated[order[0]], c.saturated[order[1]], c.saturated[order[2]]};
            EXPECT_EQ(entry(colour), saturated) << "value " << c.value << ": " << c.why;
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

// The whole table against the formula, at the edge cases of the saturation value: the values around 100
// (where stretching starts), the usual settings and the values where every colour is stretched.
class SaturationTableAgainstFormula : public SaturationTable,
                                      public testing::WithParamInterface<std::uint32_t> {};

TEST_P(SaturationTableAgainstFormula, EveryEntry) {
    // Every one of the 2^24 entries must match the exact formula; countEntriesOffFormula prints
    // the first five that do not.
    build(GetParam());
    EXPECT_EQ(countEntriesOffFormula(GetParam(), data()), 0U);
}

INSTANTIATE_TEST_SUITE_P(Values, SaturationTableAgainstFormula,
                         testing::Values(0U, 50U, 100U, 101U, 150U, 200U, 255U, 1000U, 25500U, 25501U,
                                         std::numeric_limits<std::uint32_t>::max()),
                         [](const testing::TestParamInfo<std::uint32_t>& tested) {
                             return "value" + std::to_string(tested.param);
                         });

TEST(SaturationRows, EveryInstructionSetGivesTheSameRows) {
    namespace detail = optiport::tables::detail;
    // The first filler must be the SSE2 one. Each filler fills rows 0 to kSaturationRows of a
    // buffer preset to 0xA5, and the result must equal the builder's table byte for byte. That
    // includes bytes a filler might leave unwritten. The terms are derived once per value and
    // shared by every filler.
    const auto fillers = detail::supportedSaturationRowsFillers();
    ASSERT_FALSE(fillers.empty());
    EXPECT_STREQ(fillers.front().instructionSet, "sse2");
    // Values with scaled colours only, with both regimes, and with stretched colours only.
    for (const std::uint32_t value : {50U, 150U, 1000U, 25501U}) {
        const detail::SaturationTerms terms = detail::saturationTerms(value);
        std::vector<std::uint8_t> expected(tables::kSaturationTableBytes);
        tables::buildSaturationTable(value, tables::SaturationTable(expected));
        for (const detail::SaturationRowsFiller& filler : fillers) {
            std::vector<std::uint8_t> rows(tables::kSaturationTableBytes, 0xA5);
            filler.fill(terms, 0, detail::kSaturationRows, rows.data());
            EXPECT_TRUE(rows == expected) << filler.instructionSet << ", value " << value;
        }
    }
}

TEST_F(SaturationTable, SaturatedDemosaicReadsTheEntryOfEachColour) {
    // A flat RGGB mosaic of even samples demosaics to its own colour inside the frame.
    constexpr std::uint32_t kSize = 8;
    // In RGGB, even rows alternate red and green and odd rows alternate green and blue. Every
    // interior pixel therefore sees blue 100, green 150 and red 200.
    constexpr int kBlue = 100;
    constexpr int kGreen = 150;
    constexpr int kRed = 200;
    std::vector<std::uint8_t> mosaic(kSize * kSize);
    for (std::uint32_t row = 0; row < kSize; ++row) {
        for (std::uint32_t column = 0; column < kSize; ++column) {
            const bool redRow = row % 2 == 0;
            const bool evenColumn = column % 2 == 0;
            mosaic[row * kSize + column] = static_cast<std::uint8_t>(redRow ? (evenColumn ? kRed : kGreen)
                                                                            : (evenColumn ? kGreen : kBlue));
        }
    }
    // At 200, M = 200 and m = 100, so M/(M − m) = 2, just above s. Then o = s, blue becomes 200 −
    // s·100 (a hair above 0, so 0) and green 200 − s·50 (so 100).
    build(200);
    std::vector<std::uint8_t> out(3 * kSize * kSize);
    linkwell::convert::demosaicBayerSaturated(mosaic.data(), out.data(), kSize, kSize, data());
    // Row 4, column 4 lies away from the border, where a flat mosaic demosaics to its own colour.
    const std::uint8_t* centre = out.data() + 3 * (4 * kSize + 4);
    EXPECT_EQ((Colour{centre[0], centre[1], centre[2]}), (Colour{0, 100, 200}));
}

}  // namespace
}  // namespace optiport_tables_test
