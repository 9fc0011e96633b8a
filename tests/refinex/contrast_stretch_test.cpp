// The contrast stretch, the frame size rule and the switch, without the library's exports.
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "contrast_stretch.h"

namespace {

struct StretchCase {
    const char* what;
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
};

// The lowest sample becomes 0 and the highest 255, with the rest scaled between them and rounded
// half up: 100 in 50..150 gives 50 × 255/100 = 127.5 → 128. With no spread (all samples equal, or
// only one sample) the samples stay as they were.
TEST(RefinexStretch, SpreadsTheSamplesOverTheFullRange) {
    const std::vector<StretchCase> cases = {
        {"a middle range", {50, 100, 150}, {0, 128, 255}},    {"two values", {7, 9, 7, 9}, {0, 255, 0, 255}},
        {"a dark picture", {0, 1, 2, 3}, {0, 85, 170, 255}},  {"already full", {0, 17, 255}, {0, 17, 255}},
        {"all equal stay", {120, 120, 120}, {120, 120, 120}}, {"one sample stays", {42}, {42}},
    };
    for (const StretchCase& c : cases) {
        std::vector<std::uint8_t> samples = c.before;
        refinex::stretchContrast(samples);
        EXPECT_EQ(samples, c.after) << c.what;
    }
}

TEST(RefinexStretch, AnEmptyFrameIsLeftAlone) {
    std::vector<std::uint8_t> none;
    refinex::stretchContrast(none);
    EXPECT_TRUE(none.empty());
}

// Every component scales by the range of all nine: 35 gives 25 × 255/50 = 127.5 → 128 in each
// channel.
TEST(RefinexStretch, ColourComponentsShareOneRangeSoTheBalanceHolds) {
    // Two blue-green-red pixels: 10..60 over all components; a grey pixel stays grey.
    std::vector<std::uint8_t> samples = {10, 20, 30, 35, 35, 35, 40, 50, 60};
    refinex::stretchContrast(samples);
    EXPECT_EQ(samples, (std::vector<std::uint8_t>{0, 51, 102, 128, 128, 128, 153, 204, 255}));
}

// Only 8 and 24 bits count, and rows carry no padding: 641 pixels at 3 bytes give 1923 bytes a
// row. A side that is zero or negative gives 0.
TEST(RefinexFrame, SampleBytesOfAFrameOrZeroForWhatIsNotOne) {
    struct Case {
        std::int64_t width, height, bits;
        std::size_t bytes;
    };
    // With both sides at this value and 24 bits, the frame counts as none.
    constexpr std::int64_t huge = std::numeric_limits<std::int32_t>::max();
    const std::vector<Case> cases = {
        {640, 480, 8, 640 * 480}, {641, 3, 24, 641 * 3 * 3}, {1, 1, 8, 1},      {0, 480, 8, 0},
        {640, 0, 8, 0},           {-640, 480, 8, 0},         {640, 480, 16, 0}, {640, 480, 32, 0},
        {640, 480, 0, 0},         {huge, huge, 24, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refinex::frameSampleBytes(c.width, c.height, c.bits), c.bytes)
            << c.width << " × " << c.height << " × " << c.bits;
    }
}

TEST(RefinexSwitch, OnlyTheValueOneTurnsProcessingOn) {
    EXPECT_TRUE(refinex::processingSwitchedOn("1"));
    // The value must be exactly the single character 1. Surrounding spaces, repeats and other
    // true-sounding words leave processing off.
    for (const char* off : {"", "0", "yes", "on", "11", " 1"}) {
        EXPECT_FALSE(refinex::processingSwitchedOn(off)) << '"' << off << '"';
    }
    EXPECT_FALSE(refinex::processingSwitchedOn(nullptr));
}

}  // namespace
