/*
 * Turns picture rows into 32-bit opaque display pixels, 0xffRRGGBB. 24-bit rows are read as blue,
 * green, red, through an SSSE3 path on x86 plus a scalar loop for the rest. 8-bit grey rows repeat
 * the byte, and other 8-bit rows go through a colour table. DisplayRows reads the bottom-up rows
 * top-down and samples chosen columns; nearestSource and nearestSources pick those columns for
 * nearest-neighbour scaling.
 */
#include "display_rows.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORVISTA_HAS_SSSE3_PATH 1
#endif

namespace orvista {

namespace {

constexpr DisplayPixel kOpaque = 0xff000000u;

// Example: blue 0x10, green 0x20, red 0x30 gives 0xff302010.
DisplayPixel displayPixel(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    return kOpaque | static_cast<DisplayPixel>(red) << 16 | static_cast<DisplayPixel>(green) << 8 | blue;
}

// Runs from index first up to count, so it finishes the pixels the SSSE3 loop left; first is 0
// when that loop did not run.
void convertBgrPixels(const std::uint8_t* bgr, int first, int count, DisplayPixel* out) {
    for (int i = first; i < count; ++i) {
        out[i] = displayPixel(bgr[3 * i], bgr[3 * i + 1], bgr[3 * i + 2]);
    }
}

#ifdef ORVISTA_HAS_SSSE3_PATH
// Four pixels at the start of `fourPixels` spread to 32 bits by one byte shuffle, the alpha byte set.
__attribute__((target("ssse3"))) inline void storeFourPixels(DisplayPixel* out, __m128i fourPixels) {
    // Bytes 0–11 hold the four three-byte pixels; each triple goes to the low three bytes of a
    // 32-bit lane, and -1 zeroes the fourth byte, which the OR with kOpaque then sets to 0xff.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(kOpaque));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_or_si128(_mm_shuffle_epi8(fourPixels, spread), opaque));
}

// 16 pixels (48 bytes, three loads) a step, each group of four moved to the start of a register.
// Returns the pixels converted.
__attribute__((target("ssse3"))) int convertBgrPixelsSsse3(const std::uint8_t* bgr, int count,
                                                           DisplayPixel* out) {
    int i = 0;
    // For count 37, two steps convert 32 pixels and the scalar loop does the last 5.
    for (; i + 16 <= count; i += 16) {
        const std::uint8_t* from = bgr + 3 * i;
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 32));
        storeFourPixels(out + i, a);
        // The four groups start at byte offsets 0, 12, 24 and 36 of the 48. alignr joins a[12..15]
        // with b[0..11], then b[8..15] with c[0..7], and the shift takes c[4..15], so no load
        // reads past the step's 48 bytes.
        storeFourPixels(out + i + 4, _mm_alignr_epi8(b, a, 12));
        storeFourPixels(out + i + 8, _mm_alignr_epi8(c, b, 8));
        storeFourPixels(out + i + 12, _mm_srli_si128(c, 4));
    }
    return i;
}

// Asked while the program's static objects are made, perhaps before the run-time's own CPU probe: so the
// probe is run first.
const bool kHasSsse3 = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3"));
#endif

}  // namespace

DisplayTable displayTableOf(const std::vector<ColourEntry>& colours) {
    DisplayTable table;
    // Entries past the given colours stay opaque black; colours beyond the table's size are
    // ignored.
    table.fill(kOpaque);
    for (std::size_t i = 0; i < colours.size() && i < table.size(); ++i) {
        table[i] = displayPixel(colours[i].blue, colours[i].green, colours[i].red);
    }
    return table;
}

void convertBgrRow(const std::uint8_t* bgr, int count, DisplayPixel* out) {
    int converted = 0;
#ifdef ORVISTA_HAS_SSSE3_PATH
    if (kHasSsse3) {
        converted = convertBgrPixelsSsse3(bgr, count, out);
    }
#endif
    convertBgrPixels(bgr, converted, count, out);
}

void convertGreyRow(const std::uint8_t* grey, int count, DisplayPixel* out) {
    for (int i = 0; i < count; ++i) {
        // Multiplying by 0x010101 copies the byte into red, green and blue: 0x80 gives 0xff808080.
        out[i] = kOpaque | grey[i] * 0x010101u;
    }
}

void convertIndexedRow(const std::uint8_t* indices, int count, const DisplayTable& table, DisplayPixel* out) {
    for (int i = 0; i < count; ++i) {
        out[i] = table[indices[i]];
    }
}

DisplayRows::DisplayRows(const Picture& picture) : picture_(picture) {
    if (picture.bits() == 8) {
        grey_ = picture.header().isGrey();
        table_ = displayTableOf(picture.header().colours);
    }
}

const std::uint8_t* DisplayRows::rowFromTop(int row) const {
    // Rows are stored bottom-up: top row 0 of a picture of height 480 is stored row 479.
    return picture_.bottomUpRow(picture_.height() - 1 - row);
}

void DisplayRows::convert(int row, int first, int count, DisplayPixel* out) const {
    const std::uint8_t* pixels = rowFromTop(row);
    if (picture_.bits() == 24) {
        convertBgrRow(pixels + 3 * first, count, out);
    } else if (grey_) {
        convertGreyRow(pixels + first, count, out);
    } else {
        convertIndexedRow(pixels + first, count, table_, out);
    }
}

void DisplayRows::sample(int row, std::span<const int> columns, DisplayPixel* out) {
    if (columns.empty()) {
        return;
    }
    const int first = columns.front();
    // Converts the whole span from the first to the last column once, then picks the requested
    // columns out of it. This expects columns in non-decreasing order, as nearestSources returns
    // them, and reuses sampledSpan_ between calls.
    sampledSpan_.resize(static_cast<std::size_t>(columns.back() - first + 1));
    convert(row, first, static_cast<int>(sampledSpan_.size()), sampledSpan_.data());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        out[i] = sampledSpan_[static_cast<std::size_t>(columns[i] - first)];
    }
}

int nearestSource(int sourceStart, int sourceLength, int targetLength, int position) {
    // The centre of target pixel p lies at (p + 1/2) · sourceLength / targetLength source pixels.
    auto twice = 2 * static_cast<std::int64_t>(position) + 1;
    return sourceStart +
           static_cast<int>(twice * sourceLength / (2 * static_cast<std::int64_t>(targetLength)));
}

std::vector<int> nearestSources(int sourceStart, int sourceLength, int targetLength, int first, int count) {
    std::vector<int> sources(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        sources[static_cast<std::size_t>(i)] =
            nearestSource(sourceStart, sourceLength, targetLength, first + i);
    }
    return sources;
}

}  // namespace orvista
