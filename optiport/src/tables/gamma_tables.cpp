// Gamma tables: power curves over 8-bit and 9-bit samples and the logarithmic curve over 12-bit samples.
#include <cmath>
#include <cstddef>

#include "tables/table_builders.h"

namespace optiport::tables {

// The exponent is value·0.05 rounded to float, and each entry is ⌊(i/255)^exponent·255 + 0.5⌋:
// value 20 gives exponent 1 and the identity, while value 0 gives pow(0, 0) = 1, so every entry is
// 255.
UsbGammaTable usbGammaTable(std::uint32_t value) {
    const float exponent = static_cast<float>(value * 0.05);
    UsbGammaTable table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        const double curve = std::pow(static_cast<double>(i) / 255, static_cast<double>(exponent));
        table[i] = static_cast<std::uint8_t>(std::floor(curve * 255 + 0.5));
    }
    return table;
}

// Entry d is 255·ln((d+v)/v)/ln((v+4095)/v), truncated, reaching 255 at d = 4095; value 0 would
// divide by zero, so it gets a step from 0 to 255.
UsbLogGammaTable usbLogGammaTable(std::uint32_t value) {
    UsbLogGammaTable table{};
    if (value == 0) {
        table.fill(255);
        table[0] = 0;
        return table;
    }
    const double v = value;
    const double fullScale = std::log((v + 4095) / v);
    for (std::size_t d = 1; d < table.size(); ++d) {
        const double curve = 255 * std::log((static_cast<double>(d) + v) / v) / fullScale;
        table[d] = static_cast<std::uint8_t>(static_cast<unsigned>(curve) & 0xFFU);
    }
    return table;
}

// Computed on a 0 to 511 scale, then halved to a byte.
Ieee1394GammaTable ieee1394GammaTable(std::uint32_t value) {
    const double exponent = value * 0.05;
    Ieee1394GammaTable table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        const double curve = std::pow(static_cast<double>(i) / 511, exponent);
        table[i] = static_cast<std::uint8_t>(static_cast<unsigned>(std::floor(curve * 511 + 0.5)) >> 1);
    }
    return table;
}

}  // namespace optiport::tables
