// The saturation computed by the colour conversion against the front's table: every one of the 2^24
// colours through every vector kernel set and through the scalar rule, and whole frames (borders
// included) through the computed and the table-reading demosaic, for saturation values that cover both
// regimes and their edges.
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

// Every colour once, as B, G, R pixels in the order of the table's index: colour i is entry i.
const Bytes& everyColour() {
    static const Bytes colours = [] {
        Bytes bytes(3 * kColours);
        for (std::size_t index = 0; index < kColours; ++index) {
            bytes[3 * index] = static_cast<std::uint8_t>(index >> 16);
            bytes[3 * index + 1] = static_cast<std::uint8_t>(index >> 8);
            bytes[3 * index + 2] = static_cast<std::uint8_t>(index);
        }
        return bytes;
    }();
    return colours;
}

// The first colour whose computed entry differs from the table's, described; empty when none does. The
// whole comparison is one memcmp; only a failure looks further.
std::string firstDifference(const Bytes& computed, const Bytes& table) {
    if (std::memcmp(computed.data(), table.data(), table.size()) == 0) {
        return {};
    }
    for (std::size_t index = 0; index < kColours; ++index) {
        if (std::memcmp(&computed[3 * index], &table[3 * index], 3) != 0) {
            return "colour (" + std::to_string(index >> 16) + ", " + std::to_string((index >> 8) & 0xFF) +
                   ", " + std::to_string(index & 0xFF) + "): computed (" +
                   std::to_string(computed[3 * index]) + ", " + std::to_string(computed[3 * index + 1]) +
                   ", " + std::to_string(computed[3 * index + 2]) + "), table (" +
                   std::to_string(table[3 * index]) + ", " + std::to_string(table[3 * index + 1]) + ", " +
                   std::to_string(table[3 * index + 2]) + ")";
        }
    }
    return {};
}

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
    Bytes computed(3 * kColours);
    for (const convert::detail::RowKernels* kernels : vectorSets) {
        std::memset(computed.data(), 0xA5, computed.size());
        kernels->saturateSpan(everyColour().data(), computed.data(), kColours / kernels->blockPixels,
                              steps());
        EXPECT_EQ(firstDifference(computed, table_), "") << "every colour through " << kernels->name;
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
