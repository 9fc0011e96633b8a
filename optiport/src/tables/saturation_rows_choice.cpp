/*
 * Lists the row fillers that the running processor can use, ordered from SSE2 to AVX2, so the last
 * entry is the widest one supported.
 */
#include <cstddef>

#include "tables/saturation_rows.h"

namespace optiport::tables::detail {

std::span<const SaturationRowsFiller> supportedSaturationRowsFillers() {
    static const SaturationRowsFiller kAll[] = {
        {"sse2", &fillSaturationRowsSse2},
        {"ssse3", &fillSaturationRowsSsse3},
        {"avx2", &fillSaturationRowsAvx2},
    };
    // Tested once, on the first call: AVX2 allows all three entries, SSSE3 the first two, and
    // anything else only SSE2.
    static const std::size_t kSupported = __builtin_cpu_supports("avx2")    ? 3
                                          : __builtin_cpu_supports("ssse3") ? 2
                                                                            : 1;
    return {kAll, kSupported};
}

}  // namespace optiport::tables::detail
