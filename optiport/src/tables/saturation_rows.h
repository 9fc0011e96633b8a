// The saturation formula worked out row by row of the table, in exact integer arithmetic.
//
// With s = value · 0.01f, M and m the largest and smallest component, a component c becomes
// ⌊M − o·(M − c)⌋, o = min(s, M / (M − m)) (o = 0 when M = m). Two regimes follow:
//   - scaled (s < M / (M − m)): c becomes M − ⌈s·(M − c)⌉; the largest component keeps its value;
//   - stretched (s ≥ M / (M − m)): c becomes ⌊M·(c − m) / (M − m)⌋; the smallest component becomes 0.
// Which regime a colour is in depends only on (M, m); for a fixed M it is stretched for the small m, for a
// fixed m for the large M.
#pragma once

#include <cstdint>
#include <span>

namespace optiport::tables::detail {

// What one saturation value contributes, worked out once per table. Plain arrays: the row fills built for
// several instruction sets read them without calling any shared inline code.
struct SaturationTerms {
    // ⌈s·d⌉ for a component d = 0 to 255 below the largest (at most 255; exact wherever the colour is
    // scaled), at dropAround[kDropOrigin + d], after 256 zeros: a row reads 16 consecutive d at a time,
    // some of which may lie below 0.
    static constexpr unsigned kDropOrigin = 256;
    std::uint8_t dropAround[512];
    // The same backwards, dropReversed[255 − d] = ⌈s·d⌉, followed by zeros.
    std::uint8_t dropReversed[512];
    // For the largest component M: the colours with smallest component m < stretchedBelow[M] are stretched.
    std::uint16_t stretchedBelow[256];
    // For the smallest component m: the colours with largest component M ≥ stretchedFrom[m] (M > m) are
    // stretched; 256 when none is.
    std::uint16_t stretchedFrom[256];
};

SaturationTerms saturationTerms(std::uint32_t value);

// Rows of the table: row (blue << 8) | green holds the 256 colours (blue, green, 0) to (blue, green, 255),
// 3 bytes each.
inline constexpr unsigned kSaturationRows = 1U << 16;
inline constexpr unsigned kSaturationRowBytes = 3 * 256;

// Writes rows firstRow to endRow − 1 of the table at `table`.
using SaturationRowsFill = void (*)(const SaturationTerms& terms, unsigned firstRow, unsigned endRow,
                                    std::uint8_t* table);

// The same row fill built for one instruction set; all give the same bytes.
struct SaturationRowsFiller {
    const char* instructionSet;
    SaturationRowsFill fill;
};

void fillSaturationRowsSse2(const SaturationTerms& terms, unsigned firstRow, unsigned endRow,
                            std::uint8_t* table);
void fillSaturationRowsSsse3(const SaturationTerms& terms, unsigned firstRow, unsigned endRow,
                             std::uint8_t* table);
void fillSaturationRowsAvx2(const SaturationTerms& terms, unsigned firstRow, unsigned endRow,
                            std::uint8_t* table);

// The fillers this processor can run, the fastest last (SSE2, which every x86_64 processor has, first).
std::span<const SaturationRowsFiller> supportedSaturationRowsFillers();

}  // namespace optiport::tables::detail
