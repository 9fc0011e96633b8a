#include "convert/computed_saturation.h"

#include <algorithm>

namespace linkwell::convert::detail {
namespace {

// From this value on every colour with two different components is stretched (see the header).
constexpr std::uint32_t kEveryColourStretched = 25501;

// The vector kernels take ⌈x / 100⌉ as ((x + 99) · kHundredthScale) >> (16 + kHundredthShift) with
// 16-bit lanes; x is at most 255 · 99, the largest d times the hundredths of a value.
constexpr bool hundredthsAreExact() {
    for (std::uint32_t x = 0; x <= 255 * 99; ++x) {
        if ((((x + 99) * kHundredthScale) >> (16 + kHundredthShift)) != (x + 99) / 100) {
            return false;
        }
    }
    return true;
}
static_assert(hundredthsAreExact());

}  // namespace

SaturationSteps saturationSteps(std::uint32_t value) {
    const std::uint32_t capped = std::min(value, kEveryColourStretched);
    return {static_cast<std::uint16_t>(capped / 100), static_cast<std::uint16_t>(capped % 100)};
}

void saturateColour(const SaturationSteps& steps, unsigned b, unsigned g, unsigned r, std::uint8_t* out) {
    const unsigned value = 100U * steps.whole + steps.hundredths;
    const unsigned largest = std::max({b, g, r});
    const unsigned smallest = std::min({b, g, r});
    const auto saturated = [&](unsigned component) {
        const unsigned drop = (value * (largest - component) + 99) / 100;  // ⌈s·(M − c)⌉
        const unsigned scaled = drop < largest ? largest - drop : 0;
        const unsigned stretched =
            largest > smallest ? largest * (component - smallest) / (largest - smallest) : 0;
        return static_cast<std::uint8_t>(std::max(scaled, stretched));
    };
    out[0] = saturated(b);
    out[1] = saturated(g);
    out[2] = saturated(r);
}

}  // namespace linkwell::convert::detail
