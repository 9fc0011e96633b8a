// The five terms of the UYVY conversion, each trunc(x × numerator / divisor) of a byte difference x,
// in the form the 16-bit vector code computes them:
//   sign(x) × (|x| × whole + ((|x| × fractionScale) >> 16)),
// where whole = numerator / divisor and fractionScale rounds (numerator % divisor) / divisor × 65536 up.
// The static assertions check the form against the plain division for every x the term can meet. All of it
// is evaluated by the compiler (consteval), so no code of it is shared between the instruction-set files.
#pragma once

#include <cstdint>

namespace linkwell::convert::detail {

struct TruncatedQuotient {
    std::int32_t numerator;
    std::int32_t divisor;

    consteval std::uint16_t whole() const { return static_cast<std::uint16_t>(numerator / divisor); }
    consteval std::uint16_t fractionScale() const {
        return static_cast<std::uint16_t>(((numerator % divisor) * 65536 + divisor - 1) / divisor);
    }
    // The vector form, evaluated on one value.
    consteval std::int32_t scaled(std::int32_t x) const {
        const std::int32_t magnitude = x < 0 ? -x : x;
        const std::int32_t value = magnitude * whole() + ((magnitude * fractionScale()) >> 16);
        return x < 0 ? -value : value;
    }
    // True when the vector form equals the truncated division for every x in [low, high] and every
    // intermediate fits the 16-bit lanes.
    consteval bool exactOver(std::int32_t low, std::int32_t high) const {
        for (std::int32_t x = low; x <= high; ++x) {
            const std::int32_t magnitude = x < 0 ? -x : x;
            if (magnitude * whole() + ((magnitude * fractionScale()) >> 16) > 32767) {
                return false;
            }
            if (scaled(x) != x * numerator / divisor) {
                return false;
            }
        }
        return true;
    }
};

inline constexpr TruncatedQuotient kLuma{255, 219};    // (Y − 16) × 255 / 219
inline constexpr TruncatedQuotient kBlueU{121, 60};    // (U − 128) × 121 / 60
inline constexpr TruncatedQuotient kGreenV{414, 509};  // (V − 128) × 414 / 509
inline constexpr TruncatedQuotient kGreenU{20, 51};    // (U − 128) × 20 / 51
inline constexpr TruncatedQuotient kRedV{407, 255};    // (V − 128) × 407 / 255

static_assert(kLuma.exactOver(0 - 16, 255 - 16));
static_assert(kBlueU.exactOver(-128, 127));
static_assert(kGreenV.exactOver(-128, 127));
static_assert(kGreenU.exactOver(-128, 127));
static_assert(kRedV.exactOver(-128, 127));

}  // namespace linkwell::convert::detail
