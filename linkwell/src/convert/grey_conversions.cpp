// Conversions to 8-bit grey, one source row to one destination row: a plain copy, the top bits of
// 16-bit samples, or a logarithmic table. The rows go either bottom-up or in the two-field order. The
// vector kernels convert whole rows of 16-bit samples; the scalar code here does rows narrower than a
// vector block, and everything on a processor without the kernels.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/pixel_convert.h"
#include "convert/with_kernels.h"

namespace linkwell::convert {
namespace {

enum class RowOrder { bottomUp, twoFields };

// Bottom-up: destination row k is source row h − 1 − k. Two fields of h / 2 rows woven bottom-up: the
// first field's rows land on the even destination rows (row 2m is source row h / 2 − 1 − m), the second
// field's on the odd ones (row 2m + 1 is source row h − 1 − m); an odd last destination row stays
// unwritten.
detail::FrameRows frameRows(RowOrder order, const std::uint8_t* source, std::size_t sourceRowBytes,
                            std::uint8_t* destination, std::size_t destinationRowBytes,
                            std::uint32_t height) {
    const std::size_t h = height;
    const auto rowBytes = static_cast<std::ptrdiff_t>(sourceRowBytes);
    if (order == RowOrder::bottomUp) {
        const std::size_t last = h == 0 ? 0 : h - 1;
        return {
            source + last * sourceRowBytes, -2 * rowBytes, -rowBytes, destination, destinationRowBytes, h};
    }
    const std::size_t half = h / 2;
    const std::size_t firstFieldLast = half == 0 ? 0 : half - 1;
    return {source + firstFieldLast * sourceRowBytes,
            -rowBytes,
            static_cast<std::ptrdiff_t>(h - half) * rowBytes,
            destination,
            destinationRowBytes,
            2 * half};
}

// Calls convertRow(source row, destination row) for every row of the frame.
template <class ConvertRow>
void forEachRow(const detail::FrameRows& rows, ConvertRow convertRow) {
    for (std::size_t row = 0; row < rows.rows; ++row) {
        convertRow(rows.sourceRow(row), rows.destinationRow(row));
    }
}

void copyRows(RowOrder order, const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
              std::uint32_t height) {
    forEachRow(frameRows(order, source, width, destination, width, height),
               [width](const std::uint8_t* in, std::uint8_t* out) { std::memcpy(out, in, width); });
}

std::uint16_t sampleAt(const std::uint8_t* samples, std::size_t index) {
    std::uint16_t sample;
    std::memcpy(&sample, samples + 2 * index, sizeof sample);  // little-endian, as the camera sends it
    return sample;
}

// Converts a frame of 16-bit samples to grey: all rows by vectorRows(rows) when a kernel set is given and
// the rows hold at least one of its blocks, otherwise row by row by scalarRow(in, out).
template <class VectorRows, class ScalarRow>
void convertSampleRows(RowOrder order, const std::uint8_t* source, std::uint8_t* destination,
                       std::uint32_t width, std::uint32_t height, const detail::RowKernels* kernels,
                       VectorRows vectorRows, ScalarRow scalarRow) {
    const std::size_t w = width;
    const detail::FrameRows rows = frameRows(order, source, 2 * w, destination, w, height);
    if (kernels != nullptr && w >= kernels->blockPixels) {
        vectorRows(rows);
    } else {
        forEachRow(rows, scalarRow);
    }
}

// Grey bytes from the table entries of the samples' low bits. Four samples per step are read as one
// 8-byte word (the samples are little-endian, as is the host).
template <std::size_t Entries>
void lookUpRow(const std::uint8_t* entries, const std::uint8_t* in, std::uint8_t* out, std::size_t width) {
    static_assert((Entries & (Entries - 1)) == 0, "the sample is masked to the table size");
    constexpr std::uint64_t kMask = Entries - 1;
    std::size_t i = 0;
    for (; i + 4 <= width; i += 4) {
        std::uint64_t samples;
        std::memcpy(&samples, in + 2 * i, sizeof samples);
        out[i] = entries[samples & kMask];
        out[i + 1] = entries[(samples >> 16) & kMask];
        out[i + 2] = entries[(samples >> 32) & kMask];
        out[i + 3] = entries[(samples >> 48) & kMask];
    }
    for (; i < width; ++i) {
        out[i] = entries[sampleAt(in, i) & kMask];
    }
}

template <std::size_t Entries>
void lookUpRows(RowOrder order, const std::array<std::uint8_t, Entries>& table, const std::uint8_t* source,
                std::uint8_t* destination, std::uint32_t width, std::uint32_t height,
                const detail::RowKernels* kernels) {
    const std::uint8_t* entries = table.data();
    convertSampleRows(
        order, source, destination, width, height, kernels,
        [=](const detail::FrameRows& rows) { kernels->lookUpRows(rows, width, entries, Entries - 1); },
        [=](const std::uint8_t* in, std::uint8_t* out) { lookUpRow<Entries>(entries, in, out, width); });
}

// Entry 0 is 0; entry i is scale × ln((i + offset) × step), truncated, where scale makes the top entry full.
template <std::size_t Entries>
std::array<std::uint8_t, Entries> logarithmicTable(double offset, double step, double topLogArgument) {
    std::array<std::uint8_t, Entries> table{};
    for (std::size_t i = 1; i < Entries; ++i) {
        const double value =
            255.0 * std::log((static_cast<double>(i) + offset) * step) / std::log(topLogArgument);
        table[i] = static_cast<std::uint8_t>(value);
    }
    return table;
}

}  // namespace

const std::array<std::uint8_t, 1024>& log10BitTable() {
    static const std::array<std::uint8_t, 1024> table = logarithmicTable<1024>(25.0, 0.04, 41.92);
    return table;
}

const std::array<std::uint8_t, 4096>& log12BitTable() {
    static const std::array<std::uint8_t, 4096> table = logarithmicTable<4096>(100.0, 0.01, 41.95);
    return table;
}

void copyBottomUp(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                  std::uint32_t height) {
    copyRows(RowOrder::bottomUp, source, destination, width, height);
}

void interleaveTwoFields(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                         std::uint32_t height) {
    copyRows(RowOrder::twoFields, source, destination, width, height);
}

namespace detail {

// A grey frame of kStreamingGreyFrameBytes or more would push the cached source out and be pushed out
// itself before anyone reads it: streaming stores, which need 16-byte aligned rows, keep the source
// cached and spare reading each destination line before writing it.
void shift16To8(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                std::uint32_t height, const RowKernels* kernels) {
    const bool streaming = std::size_t{width} * height >= kStreamingGreyFrameBytes && width % 16 == 0 &&
                           reinterpret_cast<std::uintptr_t>(destination) % 16 == 0;
    convertSampleRows(
        RowOrder::bottomUp, source, destination, width, height, kernels,
        [=](const FrameRows& rows) { kernels->shiftRows(rows, width, streaming); },
        [=](const std::uint8_t* in, std::uint8_t* out) {
            for (std::size_t i = 0; i < width; ++i) {
                out[i] = static_cast<std::uint8_t>(sampleAt(in, i) >> 4);
            }
        });
}

void convertLog10Bit(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                     std::uint32_t height, const RowKernels* kernels) {
    lookUpRows(RowOrder::bottomUp, log10BitTable(), source, destination, width, height, kernels);
}

void convertLog12Bit(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                     std::uint32_t height, const RowKernels* kernels) {
    lookUpRows(RowOrder::bottomUp, log12BitTable(), source, destination, width, height, kernels);
}

void convertLog12BitTwoFields(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                              std::uint32_t height, const RowKernels* kernels) {
    lookUpRows(RowOrder::twoFields, log12BitTable(), source, destination, width, height, kernels);
}

}  // namespace detail

void shift16To8(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                std::uint32_t height) {
    detail::shift16To8(source, destination, width, height, detail::bestKernels());
}

void convertLog10Bit(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                     std::uint32_t height) {
    detail::convertLog10Bit(source, destination, width, height, detail::bestKernels());
}

void convertLog12Bit(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                     std::uint32_t height) {
    detail::convertLog12Bit(source, destination, width, height, detail::bestKernels());
}

void convertLog12BitTwoFields(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                              std::uint32_t height) {
    detail::convertLog12BitTwoFields(source, destination, width, height, detail::bestKernels());
}

}  // namespace linkwell::convert
