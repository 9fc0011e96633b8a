// Vectorised inner loops of the conversions, one set per instruction-set level, chosen at run time so
// the library runs on any x86_64 processor. The span kernels only ever handle whole blocks of
// `blockPixels` pixels in the interior of a row; the callers do the borders and the remainder with the
// scalar rules. The grey row kernels convert whole rows of at least `blockPixels` pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace linkwell::convert::detail {

// The rows of a frame conversion in destination order: destination row k, at destination + k ×
// destinationRowBytes, comes from the source row at source + (k / 2) × pairStep + (k % 2) × oddOffset
// (offsets in bytes, maybe negative). Both the bottom-up and the two-field order have this form. The
// helpers are forced inline so that each instruction-set file keeps its own code of them.
struct FrameRows {
    const std::uint8_t* source;  // the source row of destination row 0
    std::ptrdiff_t pairStep;     // from the source row of destination row 2m to that of row 2m + 2
    std::ptrdiff_t oddOffset;    // from the source row of destination row 2m to that of row 2m + 1
    std::uint8_t* destination;
    std::size_t destinationRowBytes;
    std::size_t rows;

    [[gnu::always_inline]] const std::uint8_t* sourceRow(std::size_t row) const {
        return source + static_cast<std::ptrdiff_t>(row / 2) * pairStep + (row % 2 == 0 ? 0 : oddOffset);
    }
    [[gnu::always_inline]] std::uint8_t* destinationRow(std::size_t row) const {
        return destination + row * destinationRowBytes;
    }
};

// A saturation value as value = 100 × whole + hundredths (see computed_saturation.h).
struct SaturationSteps {
    std::uint16_t whole;
    std::uint16_t hundredths;
};

// ⌈x / 100⌉ = ((x + 99) × kHundredthScale) >> (16 + kHundredthShift) for x up to 255 × 99: the high half
// of a 16-bit product, then a shift.
inline constexpr std::uint32_t kHundredthScale = 41944;
inline constexpr unsigned kHundredthShift = 6;

// The kind of a mosaic row: an even row holds red and green sites, an odd one green and blue sites; the
// frame's top and bottom rows are edge rows, which have one neighbour row.
enum class MosaicRow : std::uint8_t { red, blue, redEdge, blueEdge };

struct RowKernels {
    const char* name;
    std::size_t blockPixels;

    // Demosaic of `blocks` blocks of one mosaic row of the given kind. `row` points at the span's first
    // pixel, which lies in an even column with a column on its left; the column after the span must exist
    // too. `above` and `below` point at the same column one row up and down; an edge row passes its one
    // neighbour row as both. Writes B, G, R.
    void (*bayerSpan)(const std::uint8_t* above, const std::uint8_t* row, const std::uint8_t* below,
                      std::uint8_t* out, std::size_t blocks, MosaicRow kind);
    // The same, each pixel replaced by its saturation-table entry.
    void (*bayerSpanSaturated)(const std::uint8_t* above, const std::uint8_t* row, const std::uint8_t* below,
                               std::uint8_t* out, std::size_t blocks, MosaicRow kind,
                               const std::uint8_t* saturationTable);
    // The same, each pixel then replaced by its saturated colour, computed instead of read from a table
    // (computed_saturation.h).
    void (*bayerSpanComputedSaturation)(const std::uint8_t* above, const std::uint8_t* row,
                                        const std::uint8_t* below, std::uint8_t* out, std::size_t blocks,
                                        MosaicRow kind, SaturationSteps steps);
    // UYVY pixels (2 bytes each) to B, G, R.
    void (*uyvySpan)(const std::uint8_t* source, std::uint8_t* out, std::size_t blocks);
    // Grey plane into byte `component` (0 to 2) of each B, G, R pixel, the other bytes kept.
    void (*quasiColourSpan)(const std::uint8_t* plane, std::uint8_t* out, std::size_t blocks,
                            std::uint32_t component);
    // Rows of `width` ≥ blockPixels little-endian 16-bit samples to grey bytes: the low 8 bits of each
    // sample shifted right by 4. With `streaming`, which needs 16-byte aligned destination rows and a
    // width that is a multiple of 16, the grey bytes bypass the caches.
    void (*shiftRows)(const FrameRows& rows, std::size_t width, bool streaming);
    // The same rows to grey through `table`: the entry at the sample's bits under `sampleMask` (the
    // table holds sampleMask + 1 entries).
    void (*lookUpRows)(const FrameRows& rows, std::size_t width, const std::uint8_t* table,
                       std::uint32_t sampleMask);
};

// Covers columns [first, end) of a row, first even, with blocks of `blockPixels` by calling
// span(start column, block count): whole blocks from `first`, then one more block moved back to an even
// column so that it ends at or before `end` (it overlaps the block before it and writes the same bytes
// again). Returns the end of the covered columns, `first` when no block fits.
template <class Span>
std::size_t coverWithBlocks(std::size_t first, std::size_t end, std::size_t blockPixels, Span span) {
    if (end < first + blockPixels) {
        return first;
    }
    const std::size_t wholeBlocks = (end - first) / blockPixels;
    span(first, wholeBlocks);
    const std::size_t covered = first + wholeBlocks * blockPixels;
    const std::size_t lastStart = (end - blockPixels) & ~std::size_t{1};
    if (lastStart + blockPixels <= covered) {
        return covered;
    }
    span(lastStart, std::size_t{1});
    return lastStart + blockPixels;
}

// The sets built into the library; each may only be run where the processor supports it.
const RowKernels& ssse3Kernels();
const RowKernels& avx2Kernels();

// The sets this processor runs, fastest first (empty on a processor without SSSE3).
std::span<const RowKernels* const> supportedKernels();

// The fastest set this processor runs, or null when the scalar code must do everything.
const RowKernels* bestKernels();

// Saturation-table entries are 3 bytes B, G, R at byte offset 3 × ((B << 16) | (G << 8) | R).
inline constexpr std::uint32_t kLastSaturationEntry = 3 * 0xFFFFFF;

// Copies the 3-byte table entry at each byte offset to the next pixel of `out`.
void applySaturation(const std::uint32_t* entryOffsets, std::size_t count,
                     const std::uint8_t* saturationTable, std::uint8_t* out);
// Starts fetching the table entries at the byte offsets into the cache.
void prefetchSaturation(const std::uint32_t* entryOffsets, std::size_t count,
                        const std::uint8_t* saturationTable);

}  // namespace linkwell::convert::detail
