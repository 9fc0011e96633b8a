#include <algorithm>

#include "tables/saturation_rows.h"

namespace optiport::tables::detail {
namespace {

// 0.01f is exactly kHundredthNumerator / 2^30, so s = value · kHundredthNumerator / 2^30 exactly.
constexpr unsigned kHundredthShift = 30;
constexpr std::uint64_t kHundredthNumerator = 10737418;
static_assert(static_cast<double>(0.01f) == static_cast<double>(kHundredthNumerator) /
                                                static_cast<double>(std::uint64_t{1} << kHundredthShift));

// From this value on s exceeds 255, the largest M / (M − m): every colour with M > m is stretched, and
// larger values give the same table. Capping keeps every product below 2^48.
constexpr std::uint64_t kEveryColourStretched = 25501;

}  // namespace

SaturationTerms saturationTerms(std::uint32_t value) {
    const std::uint64_t scaledS = std::min<std::uint64_t>(value, kEveryColourStretched) * kHundredthNumerator;
    // s ≥ M / (M − m), that is s·(M − m) ≥ M, in whole numbers.
    const auto stretched = [scaledS](std::uint64_t largest, std::uint64_t smallest) {
        return largest > smallest && scaledS * (largest - smallest) >= largest << kHundredthShift;
    };
    SaturationTerms terms{};
    constexpr std::uint64_t kRoundUp = (std::uint64_t{1} << kHundredthShift) - 1;
    for (std::uint64_t d = 0; d < 256; ++d) {
        const auto drop = static_cast<std::uint8_t>(
            std::min<std::uint64_t>((scaledS * d + kRoundUp) >> kHundredthShift, 255));
        terms.dropAround[SaturationTerms::kDropOrigin + d] = drop;
        terms.dropReversed[255 - d] = drop;
    }
    for (std::uint16_t largest = 0; largest < 256; ++largest) {
        std::uint16_t smallest = 0;
        while (stretched(largest, smallest)) {
            ++smallest;
        }
        terms.stretchedBelow[largest] = smallest;
    }
    for (std::uint16_t smallest = 0; smallest < 256; ++smallest) {
        auto largest = static_cast<std::uint16_t>(smallest + 1);
        while (largest < 256 && !stretched(largest, smallest)) {
            ++largest;
        }
        terms.stretchedFrom[smallest] = largest;
    }
    return terms;
}

}  // namespace optiport::tables::detail
