/*
 * Holds the stretch and its argument checks. stretchContrast maps each byte through a table built
 * from the span's lowest and highest values. frameSampleBytes gives a valid frame's byte count or
 * 0, and processingSwitchedOn accepts only the exact value "1".
 */
#include "contrast_stretch.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace refinex {

void stretchContrast(std::span<std::uint8_t> samples) {
    if (samples.empty()) {
        return;
    }
    auto [lowest, highest] = std::minmax_element(samples.begin(), samples.end());
    unsigned low = *lowest;
    unsigned range = *highest - low;
    if (range == 0) {
        return;
    }
    std::array<std::uint8_t, 256> mapped{};
    for (unsigned value = low; value <= low + range; ++value) {
        // Rounded to nearest: with low 50 and high 150, value 100 maps to (50 × 255 + 50) / 100 =
        // 128. Only values in the range get entries, since no others occur.
        mapped[value] = static_cast<std::uint8_t>(((value - low) * 255 + range / 2) / range);
    }
    for (std::uint8_t& sample : samples) {
        sample = mapped[sample];
    }
}

std::size_t frameSampleBytes(std::int64_t width, std::int64_t height, std::int64_t bits) {
    if (width <= 0 || height <= 0 || (bits != 8 && bits != 24)) {
        return 0;
    }
    auto pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    auto bytes = pixels * static_cast<std::uint64_t>(bits / 8);
    if (bytes > std::numeric_limits<std::size_t>::max() / 2) {
        return 0;
    }
    return static_cast<std::size_t>(bytes);
}

bool processingSwitchedOn(const char* variableValue) {
    return variableValue != nullptr && std::strcmp(variableValue, "1") == 0;
}

}  // namespace refinex
