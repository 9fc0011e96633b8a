// Conversions to 8-bit grey, one source row to one destination row: a plain copy, the top bits of
// 16-bit samples, or a logarithmic table. The rows go either bottom-up or in the two-field order.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/pixel_convert.h"

namespace linkwell::convert {
namespace {

enum class RowOrder { bottomUp, twoFields };

// Calls convertRow(source row, destination row) for every destination row of the order.
template <class ConvertRow>
void forEachRow(RowOrder order, const std::uint8_t* source, std::size_t sourceRowBytes,
                std::uint8_t* destination, std::size_t destinationRowBytes, std::uint32_t height,
                ConvertRow convertRow) {
    const std::size_t h = height;
    const auto sourceRow = [&](std::size_t row) { return source + row * sourceRowBytes; };
    const auto destinationRow = [&](std::size_t row) { return destination + row * destinationRowBytes; };
    if (order == RowOrder::bottomUp) {
        for (std::size_t row = 0; row < h; ++row) {
            convertRow(sourceRow(h - 1 - row), destinationRow(row));
        }
        return;
    }
    // Two fields of h / 2 rows, woven bottom-up: the second field's rows land on the odd destination rows.
    const std::size_t half = h / 2;
    for (std::size_t k = 0; k < half; ++k) {
        convertRow(sourceRow(half - 1 - k), destinationRow(2 * k));
        convertRow(sourceRow(h - 1 - k), destinationRow(2 * k + 1));
    }
}

void copyRows(RowOrder order, const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
              std::uint32_t height) {
    forEachRow(order, source, width, destination, width, height,
               [width](const std::uint8_t* in, std::uint8_t* out) { std::memcpy(out, in, width); });
}

std::uint16_t sampleAt(const std::uint8_t* samples, std::size_t index) {
    std::uint16_t sample;
    std::memcpy(&sample, samples + 2 * index, sizeof sample);  // little-endian, as the camera sends it
    return sample;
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
                std::uint8_t* destination, std::uint32_t width, std::uint32_t height) {
    const std::uint8_t* entries = table.data();
    forEachRow(order, source, 2 * std::size_t{width}, destination, width, height,
               [width, entries](const std::uint8_t* in, std::uint8_t* out) {
                   lookUpRow<Entries>(entries, in, out, width);
               });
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

void shift16To8(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                std::uint32_t height) {
    forEachRow(RowOrder::bottomUp, source, 2 * std::size_t{width}, destination, width, height,
               [width](const std::uint8_t* in, std::uint8_t* out) {
                   for (std::size_t i = 0; i < width; ++i) {
                       out[i] = static_cast<std::uint8_t>(sampleAt(in, i) >> 4);
                   }
               });
}

void convertLog10Bit(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                     std::uint32_t height) {
    lookUpRows(RowOrder::bottomUp, log10BitTable(), source, destination, width, height);
}

void convertLog12Bit(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                     std::uint32_t height) {
    lookUpRows(RowOrder::bottomUp, log12BitTable(), source, destination, width, height);
}

void convertLog12BitTwoFields(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                              std::uint32_t height) {
    lookUpRows(RowOrder::twoFields, log12BitTable(), source, destination, width, height);
}

}  // namespace linkwell::convert
