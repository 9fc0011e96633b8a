// The saturation computed by the colour conversion against the front's table: every one of the 2^24
// colours through the computed demosaic span of every vector kernel set and through the scalar rule, and
// whole frames (borders included) through the computed and the table-reading demosaic, for saturation
// values that cover both regimes and their edges.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "convert/computed_saturation.h"
#include "convert/pixel_convert.h"
#include "convert/with_kernels.h"
#include "tables/table_builders.h"

namespace optiport_tables_test {
namespace {

namespace convert = linkwell::convert;
namespace tables = optiport::tables;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kColours = std::size_t{1} << 24;

// Three mosaic rows around a blue row whose blue sites (odd columns 3, 5, ..., from the span's start at
// column 2) demosaic to (B, green, red) for B = 0 to 255: every green site around them holds `green`,
// every red site `red`. 516 columns: the span's 512 and a column on each side.
struct BlueRowOfEveryBlue {
    static constexpr std::size_t kSpanPixels = 512;
    std::uint8_t above[kSpanPixels + 4];
    std::uint8_t row[kSpanPixels + 4];
    std::uint8_t below[kSpanPixels + 4];

    BlueRowOfEveryBlue(std::uint8_t green, std::uint8_t red) {
        for (std::size_t column = 0; column < sizeof row; ++column) {
            const bool odd = column % 2 == 1;
            above[column] = below[column] = odd ? green : red;
            row[column] = odd ? static_cast<std::uint8_t>(column / 2 - 1) : green;
        }
    }
};

struct FrameSize {
    std::uint32_t width, height;
};

// Around the block edges of both vector widths, the smallest frame, an odd one and a camera's width.
constexpr FrameSize kFrameSizes[] = {{2, 2}, {4, 4}, {36, 6}, {68, 10}, {100, 4}, {7, 5}, {1280, 6}};

// The scalar rule takes about a microsecond per colour under the sanitizers of the debug build, so there it
// checks every 11th colour (11 is prime to 256: every value of every component is among them); optimised
// builds check all 2^24. The vector kernels are checked on every colour in every build.
#ifdef NDEBUG
constexpr unsigned kScalarColourStride = 1;
#else
constexpr unsigned kScalarColourStride = 11;
#endif

// One saturation value: the front's table is built once and every computed path is held against it.
class ComputedSaturation : public testing::TestWithParam<std::uint32_t> {
protected:
    ComputedSaturation() : table_(tables::kSaturationTableBytes) {
        tables::buildSaturationTable(GetParam(), tables::SaturationTable(table_));
    }

    convert::detail::SaturationSteps steps() const { return convert::detail::saturationSteps(GetParam()); }

    Bytes table_;
};

TEST_P(ComputedSaturation, GivesTheBytesOfTheFrontsTable) {
    const auto vectorSets = convert::detail::supportedKernels();
    ASSERT_FALSE(vectorSets.empty()) << "a processor without SSSE3 has no vector kernels to check";
    for (const convert::detail::RowKernels* kernels : vectorSets) {
        std::size_t differences = 0;
        std::uint8_t out[3 * BlueRowOfEveryBlue::kSpanPixels];
        for (unsigned green = 0; green < 256; ++green) {
            for (unsigned red = 0; red < 256; ++red) {
                const BlueRowOfEveryBlue rows(static_cast<std::uint8_t>(green),
                                              static_cast<std::uint8_t>(red));
                kernels->bayerSpanComputedSaturation(rows.above + 2, rows.row + 2, rows.below + 2, out,
                                                     BlueRowOfEveryBlue::kSpanPixels / kernels->blockPixels,
                                                     convert::detail::MosaicRow::blue, steps());
                for (unsigned blue = 0; blue < 256; ++blue) {
                    const std::size_t entry = 3 * (std::size_t{blue} << 16 | green << 8 | red);
                    if (std::memcmp(&out[3 * (2 * blue + 1)], &table_[entry], 3) != 0 && ++differences <= 3) {
                        ADD_FAILURE()
                            << kernels->name << ", colour (" << blue << ", " << green << ", " << red << ")";
                    }
                }
            }
        }
    }

    std::size_t scalarDifferences = 0;
    for (unsigned index = 0; index < kColours; index += kScalarColourStride) {
        std::uint8_t entry[3];
        convert::detail::saturateColour(steps(), index >> 16, (index >> 8) & 0xFF, index & 0xFF, entry);
        if (std::memcmp(entry, &table_[3 * std::size_t{index}], 3) != 0 && ++scalarDifferences <= 3) {
            ADD_FAILURE() << "scalar rule, colour (" << (index >> 16) << ", " << ((index >> 8) & 0xFF) << ", "
                          << (index & 0xFF) << ")";
        }
    }

    std::vector<const convert::detail::RowKernels*> frameSets(vectorSets.begin(), vectorSets.end());
    frameSets.push_back(nullptr);  // the scalar rules alone
    std::uint32_t seed = GetParam();
    for (const FrameSize size : kFrameSizes) {
        Bytes mosaic(std::size_t{size.width} * size.height);
        for (std::uint8_t& sample : mosaic) {
            seed = seed * 1103515245 + 12345;
            sample = static_cast<std::uint8_t>(seed >> 16);
        }
        for (const convert::detail::RowKernels* kernels : frameSets) {
            Bytes computedFrame(3 * mosaic.size(), 0xA5);
            Bytes readFrame(3 * mosaic.size(), 0x5A);
            convert::detail::demosaicBayerSaturationComputed(mosaic.data(), computedFrame.data(), size.width,
                                                             size.height, GetParam(), kernels);
            convert::detail::demosaicBayerSaturated(mosaic.data(), readFrame.data(), size.width, size.height,
                                                    table_.data(), kernels);
            EXPECT_TRUE(computedFrame == readFrame) << "frame " << size.width << " x " << size.height << ", "
                                                    << (kernels != nullptr ? kernels->name : "scalar");
        }
    }
}

// Below 100 (scaled only), 100 itself, just above it (both regimes), a usual setting, the value just
// before every colour is stretched, the first where every one is, and the largest.
INSTANTIATE_TEST_SUITE_P(Values, ComputedSaturation,
                         testing::Values(0U, 1U, 99U, 100U, 101U, 150U, 25500U, 25501U,
                                         std::numeric_limits<std::uint32_t>::max()),
                         [](const testing::TestParamInfo<std::uint32_t>& tested) {
                             return "value" + std::to_string(tested.param);
                         });

}  // namespace
}  // namespace optiport_tables_test
