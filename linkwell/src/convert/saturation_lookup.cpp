// Reads of the saturation table: 3 bytes B, G, R per colour, at byte offset 3 × ((B << 16) | (G << 8) | R).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/row_kernels.h"

namespace linkwell::convert::detail {

void applySaturation(const std::uint32_t* entryOffsets, std::size_t count,
                     const std::uint8_t* saturationTable, std::uint8_t* out) {
    if (count == 0) {
        return;
    }
    // One 4-byte read and write per pixel: the write's fourth byte is the next pixel's first and is
    // rewritten by it. The last pixel takes 3 bytes, and so does every pixel when the table's last entry
    // (no byte after it) is among them.
    std::uint32_t lastEntries = 0;
    for (std::size_t i = 0; i < count; ++i) {
        lastEntries += entryOffsets[i] == kLastSaturationEntry ? 1U : 0U;
    }
    const std::size_t fourByteCopies = lastEntries > 0 ? 0 : count - 1;
#pragma GCC unroll 4
    for (std::size_t i = 0; i < fourByteCopies; ++i) {
        std::memcpy(out + 3 * i, saturationTable + entryOffsets[i], 4);
    }
    for (std::size_t i = fourByteCopies; i < count; ++i) {
        std::memcpy(out + 3 * i, saturationTable + entryOffsets[i], 3);
    }
}

void prefetchSaturation(const std::uint32_t* entryOffsets, std::size_t count,
                        const std::uint8_t* saturationTable) {
    for (std::size_t i = 0; i < count; ++i) {
        __builtin_prefetch(saturationTable + entryOffsets[i]);
    }
}

}  // namespace linkwell::convert::detail
