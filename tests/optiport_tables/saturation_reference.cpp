/*
 * Implements the exact reference for saturation: the value becomes an exact fraction, and the
 * offset o is the smaller of that fraction and M/(M − m), compared by cross-multiplication. Each
 * component is then floored in 128-bit integers, so no step rounds. countEntriesOffFormula walks
 * all 2^24 entries in blue, green, red index order and counts every mismatch, printing only the
 * first five.
 */
#include "saturation_reference.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

namespace optiport_tables_test {
namespace {

// 128 bits keep every product exact. value · 0.01f · 2^30 is about 2^56, and multiplying it by a
// component difference or denominator of up to 255 can pass 64 bits.
__extension__ typedef __int128 Wide;

// A non-negative fraction.
struct Fraction {
    Wide numerator;
    Wide denominator;
};

bool lessThan(Fraction a, Fraction b) {
    // Denominators are positive, so cross-multiplying keeps the direction of the comparison.
    return a.numerator * b.denominator < b.numerator * a.denominator;
}

Wide floorOf(Wide numerator, Wide denominator) {
    // Integer division truncates toward zero, so a negative quotient is corrected down. For -7/2
    // the quotient is -3, and -3 · 2 = -6 > -7 gives -4.
    const Wide quotient = numerator / denominator;
    return quotient * denominator > numerator ? quotient - 1 : quotient;
}

// s as a fraction: 0.01f is a float, so its value times 2^30 (its exponent is above -30) is a whole number.
Fraction saturationOf(std::uint32_t value) {
    constexpr int kShift = 30;
    const double scaledHundredth = std::ldexp(static_cast<double>(0.01f), kShift);
    return {Wide{value} * static_cast<Wide>(scaledHundredth), Wide{1} << kShift};
}

}  // namespace

Colour referenceSaturatedColour(std::uint32_t value, Colour colour) {
    const int largest = *std::max_element(colour.begin(), colour.end());
    const int smallest = *std::min_element(colour.begin(), colour.end());
    Fraction o{0, 1};
    // A grey keeps o = 0, so every component becomes M, which is already its value.
    if (largest != smallest) {
        const Fraction s = saturationOf(value);
        const Fraction spread{largest, largest - smallest};
        // M/(M − m) is the largest o that keeps the smallest component at or above 0.
        o = lessThan(s, spread) ? s : spread;
    }
    Colour saturated{};
    for (std::size_t i = 0; i < colour.size(); ++i) {
        // M − o·(M − c) = (M·den − num·(M − c)) / den
        const Wide numerator = Wide{largest} * o.denominator - o.numerator * (largest - colour[i]);
        saturated[i] = static_cast<int>(floorOf(numerator, o.denominator));
    }
    return saturated;
}

std::size_t countEntriesOffFormula(std::uint32_t value, const std::uint8_t* table) {
    constexpr std::size_t kDescribed = 5;
    std::size_t off = 0;
    for (int blue = 0; blue < 256; ++blue) {
        for (int green = 0; green < 256; ++green) {
            for (int red = 0; red < 256; ++red) {
                const Colour expected = referenceSaturatedColour(value, {blue, green, red});
                const std::uint8_t* entry =
                    table + 3 * ((std::size_t(blue) << 16) | (std::size_t(green) << 8) | std::size_t(red));
                if (entry[0] == expected[0] && entry[1] == expected[1] && entry[2] == expected[2]) {
                    continue;
                }
                // Mismatches past the fifth are still counted but not printed.
                if (++off <= kDescribed) {
                    std::fprintf(stderr,
                                 "value %u colour (%d, %d, %d): table (%d, %d, %d), formula (%d, %d, %d)\n",
                                 value, blue, green, red, entry[0], entry[1], entry[2], expected[0],
                                 expected[1], expected[2]);
                }
            }
        }
    }
    return off;
}

}  // namespace optiport_tables_test
