/*
 * Checks the colour gain tables built for gain values 0 to 255 against formulas recomputed entry
 * by entry: each gain gives a slope k = value * 2 / 255 + 1, the input index times k is rounded
 * half up and capped at 255, and the USB table, indexed by 9-bit input, also halves the result.
 * Further tests pin gain 0 as the identity, check a few worked entries, and check that any gain
 * above 255 is refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "tables/table_builders.h"

namespace optiport_tables_test {
namespace {

namespace tables = optiport::tables;

// The formulas entry by entry: the USB slope rounded to single precision, the 1394 slope in double.
int referenceUsbGain(std::uint32_t value, std::size_t i) {
    // The top USB entry is pinned at 255 whatever the gain.
    if (i == 511) {
        return 255;
    }
    const float k = static_cast<float>(value * 2 / 255.0 + 1);
    // For gain 255, k = 3: entry 169 gives floor(507.5) = 507, halved 253; entry 170 gives 510,
    // halved 255, and every entry above it is capped there.
    return std::min(static_cast<int>(std::floor(static_cast<double>(i) * k + 0.5)) >> 1, 255);
}

int reference1394Gain(std::uint32_t value, std::size_t i) {
    if (i == 255) {
        return 255;
    }
    // Here k stays double: for gain 255, entry 84 gives floor(252.5) = 252 and entry 85 gives 255.
    const double k = value * 2 / 255.0 + 1;
    return std::min(static_cast<int>(std::floor(static_cast<double>(i) * k + 0.5)), 255);
}

TEST(ColourGainTables, EveryGainValueFollowsItsFormula) {
    // A uint32_t counter stops at 256, so every gain of the valid range is built once.
    for (std::uint32_t value = 0; value <= 255; ++value) {
        const auto usb = tables::usbColourGainTable(value);
        const auto ieee1394 = tables::ieee1394ColourGainTable(value);
        ASSERT_TRUE(usb.has_value() && ieee1394.has_value()) << value;
        for (std::size_t i = 0; i < usb->size(); ++i) {
            ASSERT_EQ((*usb)[i], referenceUsbGain(value, i)) << "USB value " << value << " entry " << i;
        }
        for (std::size_t i = 0; i < ieee1394->size(); ++i) {
            ASSERT_EQ((*ieee1394)[i], reference1394Gain(value, i))
                << "1394 value " << value << " entry " << i;
        }
    }
}

TEST(ColourGainTables, GainZeroIsTheIdentity) {
    const auto usb = tables::usbColourGainTable(0);
    const auto ieee1394 = tables::ieee1394ColourGainTable(0);
    ASSERT_TRUE(usb.has_value() && ieee1394.has_value());
    for (std::size_t i = 0; i < usb->size(); ++i) {
        // With k = 1 the USB entry is floor(i + 0.5) halved, which is i >> 1.
        EXPECT_EQ((*usb)[i], i >> 1) << "9-bit input " << i;
    }
    for (std::size_t i = 0; i < ieee1394->size(); ++i) {
        EXPECT_EQ((*ieee1394)[i], i) << i;
    }
}

struct Entry {
    std::uint32_t value;
    std::size_t index;
    int expected;
};

TEST(ColourGainTables, WorkedEntries) {
    // Gain 255 triples (k = 3); gain 51 multiplies by 1.4, so 5 * 1.4 + 0.5 = 7.5 rounds down to 7.
    const std::vector<Entry> usbEntries{{255, 1, 1},     {255, 2, 3},     {255, 169, 253}, {255, 170, 255},
                                        {255, 510, 255}, {255, 511, 255}, {51, 5, 3},      {51, 10, 7}};
    for (const Entry& e : usbEntries) {
        EXPECT_EQ((*tables::usbColourGainTable(e.value))[e.index], e.expected) << e.value << " " << e.index;
    }
    const std::vector<Entry> ieee1394Entries{{255, 1, 3},     {255, 84, 252}, {255, 85, 255},
                                             {255, 255, 255}, {51, 5, 7},     {51, 10, 14}};
    for (const Entry& e : ieee1394Entries) {
        EXPECT_EQ((*tables::ieee1394ColourGainTable(e.value))[e.index], e.expected)
            << e.value << " " << e.index;
    }
}

TEST(ColourGainTables, GainAbove255HasNoTable) {
    for (const std::uint32_t value : {256U, 1000U, std::numeric_limits<std::uint32_t>::max()}) {
        EXPECT_FALSE(tables::usbColourGainTable(value).has_value()) << value;
        EXPECT_FALSE(tables::ieee1394ColourGainTable(value).has_value()) << value;
    }
}

}  // namespace
}  // namespace optiport_tables_test
