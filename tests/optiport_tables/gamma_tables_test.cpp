/*
 * Checks the three gamma table builders against reference formulas recomputed in double precision,
 * entry by entry, for a spread of values from 1 to the largest 32-bit value. Further tests pin
 * down worked entries, the identity at value 20 and the limits at value 0. Those limits are stated
 * directly rather than taken from the reference functions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "tables/table_builders.h"

namespace optiport_tables_test {
namespace {

namespace tables = optiport::tables;

// The formulas entry by entry.
int referenceUsbGamma(std::uint32_t value, std::size_t i) {
    // The exponent value · 0.05 is rounded to single precision before pow widens it again. Adding
    // 0.5 before the floor rounds to nearest. For example, value 40 and entry 128 give (128/255)²
    // · 255 = 64.25, then 64.75, which floors to 64.
    const float g = static_cast<float>(value * 0.05);
    return static_cast<int>(std::floor(std::pow(static_cast<double>(i) / 255, g) * 255 + 0.5));
}

int referenceUsbLogGamma(std::uint32_t value, std::size_t d) {
    // Entry 0 is 0 by definition, so the curve is only evaluated for d of at least 1.
    if (d == 0) {
        return 0;
    }
    const double v = value;
    // Truncation, not rounding, and the mask keeps the low byte. At d = 4095 the two logarithms
    // are equal, giving exactly 255. For value 1 and d = 1 the result is 255 · log 2 / log 4096 =
    // 21.25, which truncates to 21.
    const double curve = 255 * std::log((static_cast<double>(d) + v) / v) / std::log((v + 4095) / v);
    return static_cast<int>(std::trunc(curve)) & 0xFF;
}

int reference1394Gamma(std::uint32_t value, std::size_t i) {
    // The curve runs on a 0 to 511 scale and is then halved. For value 40 and entry 256, 511 ·
    // (256/511)² = 128.25 rounds to 128, and shifting right gives 64. Unlike the USB formula, the
    // exponent here stays in double precision.
    return static_cast<int>(std::floor(std::pow(static_cast<double>(i) / 511, value * 0.05) * 511 + 0.5)) >>
           1;
}

// The values cover small exponents, the neighbours of the identity at 20, and large values up to
// the 32-bit maximum, where value · 0.05 is still computed in double without overflow.
const std::vector<std::uint32_t> kValues{
    1,  2,  7,   10,  19,   20,    21,       33,
    40, 64, 100, 255, 1000, 65535, 1U << 24, std::numeric_limits<std::uint32_t>::max()};

TEST(GammaTables, FollowTheirFormulas) {
    for (const std::uint32_t value : kValues) {
        const auto usb = tables::usbGammaTable(value);
        for (std::size_t i = 0; i < usb.size(); ++i) {
            // ASSERT_EQ ends the test at the first differing entry, so one wrong table reports
            // once rather than thousands of times.
            ASSERT_EQ(usb[i], referenceUsbGamma(value, i)) << "USB value " << value << " entry " << i;
        }
        const auto log = tables::usbLogGammaTable(value);
        for (std::size_t d = 0; d < log.size(); ++d) {
            ASSERT_EQ(log[d], referenceUsbLogGamma(value, d)) << "log value " << value << " entry " << d;
        }
        const auto ieee1394 = tables::ieee1394GammaTable(value);
        for (std::size_t i = 0; i < ieee1394.size(); ++i) {
            ASSERT_EQ(ieee1394[i], reference1394Gamma(value, i)) << "1394 value " << value << " entry " << i;
        }
    }
}

TEST(GammaTables, TwentyIsTheIdentityAndZeroIsFullScale) {
    const auto usb20 = tables::usbGammaTable(20);
    const auto ieee1394At20 = tables::ieee1394GammaTable(20);
    const auto usb0 = tables::usbGammaTable(0);
    const auto ieee1394At0 = tables::ieee1394GammaTable(0);
    for (std::size_t i = 0; i < usb20.size(); ++i) {
        EXPECT_EQ(usb20[i], i);
        // std::pow(x, 0) is 1 for every x, 0 included, so exponent 0 makes every entry 255.
        EXPECT_EQ(usb0[i], 255) << "x^0 is 1, 0^0 included";
    }
    for (std::size_t i = 0; i < ieee1394At20.size(); ++i) {
        // Exponent 1 on the 511 scale reproduces i, and the final shift halves it.
        EXPECT_EQ(ieee1394At20[i], i >> 1);
        EXPECT_EQ(ieee1394At0[i], 255);
    }
}

struct Entry {
    std::uint32_t value;
    std::size_t index;
    int expected;
};

TEST(GammaTables, WorkedEntries) {
    // 40: squares (128² / 255 = 64.25); 10: square roots (√(64/255) * 255 = 127.75).
    for (const Entry& e : std::vector<Entry>{{40, 128, 64}, {40, 1, 0}, {40, 255, 255}, {10, 64, 128}}) {
        EXPECT_EQ(tables::usbGammaTable(e.value)[e.index], e.expected) << e.value << " " << e.index;
    }
    // 511 * (256/511)² = 128.25, halved.
    for (const Entry& e : std::vector<Entry>{{40, 256, 64}, {40, 511, 255}, {40, 0, 0}}) {
        EXPECT_EQ(tables::ieee1394GammaTable(e.value)[e.index], e.expected) << e.value << " " << e.index;
    }
    // Value 1: 255 * log2(d + 1) / 12; very large values come close to the straight line 255 * d / 4095.
    const std::vector<Entry> logEntries{{1, 0, 0},
                                        {1, 1, 21},
                                        {1, 3, 42},
                                        {1, 63, 127},
                                        {1, 1023, 212},
                                        {1, 4095, 255},
                                        {4294967295U, 2048, 127},
                                        {4294967295U, 4095, 255}};
    for (const Entry& e : logEntries) {
        EXPECT_EQ(tables::usbLogGammaTable(e.value)[e.index], e.expected) << e.value << " " << e.index;
    }
}

TEST(GammaTables, LogarithmicGammaZeroIsTheLimitOfTheCurve) {
    // ln((d + v) / v) / ln((v + 4095) / v) tends to 1 as v goes to 0: a step to full scale.
    const auto log0 = tables::usbLogGammaTable(0);
    // As v goes to 0, a log curve that starts at 0 jumps straight to full scale for every d from
    // 1.
    EXPECT_EQ(log0[0], 0);
    for (std::size_t d = 1; d < log0.size(); ++d) {
        ASSERT_EQ(log0[d], 255) << d;
    }
}

}  // namespace
}  // namespace optiport_tables_test
