// Colour gain tables: a straight line through the origin with slope 1 to 3, saturating at 255.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "tables/table_builders.h"

namespace optiport::tables {
namespace {

constexpr std::uint32_t kLargestGain = 255;

// ⌊i·slope + 0.5⌋ in double precision; for a single-precision slope (24 significant bits) and i below 2^10
// the product is exact.
unsigned roundedProduct(std::size_t i, double slope) {
    return static_cast<unsigned>(std::floor(static_cast<double>(i) * slope + 0.5));
}

}  // namespace

std::optional<UsbColourGainTable> usbColourGainTable(std::uint32_t value) {
    if (value > kLargestGain) {
        return std::nullopt;
    }
    const float slope = static_cast<float>(value * 2 / 255.0 + 1);
    UsbColourGainTable table{};
    for (std::size_t i = 0; i + 1 < table.size(); ++i) {
        table[i] = static_cast<std::uint8_t>(std::min(roundedProduct(i, slope) >> 1, 255U));
    }
    table.back() = 255;
    return table;
}

std::optional<Ieee1394ColourGainTable> ieee1394ColourGainTable(std::uint32_t value) {
    if (value > kLargestGain) {
        return std::nullopt;
    }
    const double slope = value * 2 / 255.0 + 1;
    Ieee1394ColourGainTable table{};
    for (std::size_t i = 0; i + 1 < table.size(); ++i) {
        table[i] = static_cast<std::uint8_t>(std::min(roundedProduct(i, slope), 255U));
    }
    table.back() = 255;
    return table;
}

}  // namespace optiport::tables
