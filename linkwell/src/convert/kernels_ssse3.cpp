// Row kernels on 128-bit vectors with SSSE3. Built with -mssse3; run only where the processor has it.
#include <tmmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/row_kernels.h"
#include "convert/uyvy_terms.h"

namespace linkwell::convert::detail {
namespace {

// The 128-bit primitives that the shared kernel code included below is written against. The AVX2
// file gives the same members on 256-bit vectors, so only this struct differs between the two
// builds.
struct Simd {
    // Vector width in bytes. Bytes, Words and SignedWords are GCC vector types of this size, cast
    // to __m128i at each intrinsic.
    static constexpr std::size_t kBytes = 16;
    using Bytes = std::uint8_t __attribute__((vector_size(kBytes)));
    using Words = std::uint16_t __attribute__((vector_size(kBytes)));
    using SignedWords = std::int16_t __attribute__((vector_size(kBytes)));

    // pshufb: each result byte is the byte of x picked by the low 4 bits of the pattern byte, or 0
    // when the pattern byte has its top bit set.
    static Bytes shuffleBytes(Bytes x, Bytes pattern) {
        return Bytes(_mm_shuffle_epi8(__m128i(x), __m128i(pattern)));
    }
    static Words mulhi(Words a, Words b) { return Words(_mm_mulhi_epu16(__m128i(a), __m128i(b))); }
    // Clamps at 0 instead of wrapping, so 5 − 9 gives 0, not 65532.
    static Words subtractSaturated(Words a, Words b) { return Words(_mm_subs_epu16(__m128i(a), __m128i(b))); }
    // Clamps each signed word to 0..255; a fills bytes 0 to 7 and b fills bytes 8 to 15. With a
    // single lane no quarter reordering is needed.
    static Bytes packUnsigned(SignedWords a, SignedWords b) {
        return Bytes(_mm_packus_epi16(__m128i(a), __m128i(b)));
    }
    // The 16-byte pattern is the whole vector here, whereas the AVX2 version repeats it in both
    // lanes.
    static Bytes lanePattern(const std::int8_t* pattern) {
        return Bytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern)));
    }
    // The 48 bytes at pixels become three consecutive vectors; unaligned loads, so pixels needs no
    // alignment.
    static void loadParts(const std::uint8_t* pixels, Bytes (&parts)[3]) {
        for (int part = 0; part < 3; ++part) {
            parts[part] = Bytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 16 * part)));
        }
    }
    static void storeParts(std::uint8_t* pixels, const Bytes (&parts)[3]) {
        for (int part = 0; part < 3; ++part) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + 16 * part), __m128i(parts[part]));
        }
    }
    // For 16 pixels, stores the saturation-table byte offsets 3 × ((B << 16) | (G << 8) | R). The
    // byte unpacks put R in bits 0 to 7, G in bits 8 to 15 and B in bits 16 to 23. For B 1, G 2, R
    // 3: index 0x010203 = 66051, offset 198153.
    static void storeEntryOffsets(std::uint32_t* out, Bytes b, Bytes g, Bytes r) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i redGreenLow = _mm_unpacklo_epi8(__m128i(r), __m128i(g));
        const __m128i redGreenHigh = _mm_unpackhi_epi8(__m128i(r), __m128i(g));
        const __m128i blueLow = _mm_unpacklo_epi8(__m128i(b), zero);
        const __m128i blueHigh = _mm_unpackhi_epi8(__m128i(b), zero);
        const __m128i colourIndices[4] = {
            _mm_unpacklo_epi16(redGreenLow, blueLow), _mm_unpackhi_epi16(redGreenLow, blueLow),
            _mm_unpacklo_epi16(redGreenHigh, blueHigh), _mm_unpackhi_epi16(redGreenHigh, blueHigh)};
        // out must be 16-byte aligned for the aligned stores below, and it receives the 16 offsets
        // in pixel order.
        auto* words = reinterpret_cast<__m128i*>(out);
        for (int q = 0; q < 4; ++q) {
            // 2x + x gives 3x without a 32-bit multiply, which needs SSE4.1. The largest offset, 3
            // × 0xFFFFFF, fits in 32 bits.
            _mm_store_si128(words + q, _mm_add_epi32(_mm_slli_epi32(colourIndices[q], 1), colourIndices[q]));
        }
    }
    // Table reads have no vector form here: the entries are read one by one, four samples at a time from
    // one 8-byte word, and put together two by two into the 16-bit lanes (byte inserts need SSE4.1).
    static void lookUpBlock(const std::uint8_t* samples, std::uint8_t* out, const std::uint8_t* table,
                            std::uint32_t mask) {
        // Reads 16 samples, 32 bytes of 16-bit samples, and writes 16 grey bytes with an unaligned
        // store.
        __m128i bytes = _mm_setzero_si128();
        bytes = insertFour<0>(bytes, samples, table, mask);
        bytes = insertFour<1>(bytes, samples, table, mask);
        bytes = insertFour<2>(bytes, samples, table, mask);
        bytes = insertFour<3>(bytes, samples, table, mask);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    }
    // 16-bit lanes 2 × Four and 2 × Four + 1 from samples 4 × Four to 4 × Four + 3.
    template <int Four>
    static __m128i insertFour(__m128i bytes, const std::uint8_t* samples, const std::uint8_t* table,
                              std::uint32_t mask) {
        std::uint64_t four;
        // memcpy reads four little-endian samples at any alignment; sample k sits at bits 16k, and
        // & mask keeps only its low bits.
        std::memcpy(&four, samples + 8 * Four, sizeof four);
        // The table entry of the sample at shift goes into the low byte and the next sample's
        // entry into the high byte, so the bytes land in sample order. For entries 10 and 20 the
        // word is 0x140A.
        const auto pair = [&](int shift) {
            return static_cast<std::int16_t>(table[(four >> shift) & mask] |
                                             table[(four >> (shift + 16)) & mask] << 8);
        };
        // For Four = 1 these are lanes 2 and 3, bytes 4 to 7, samples 4 to 7.
        bytes = _mm_insert_epi16(bytes, pair(0), 2 * Four);
        return _mm_insert_epi16(bytes, pair(32), 2 * Four + 1);
    }
};

#include "convert/vector_kernels.inc"

}  // namespace

// Built at compile time, with its fields in the declaration order of RowKernels: name, block size,
// then the kernel pointers.
const RowKernels& ssse3Kernels() {
    static constexpr RowKernels kernels{
        "ssse3",   kPixels,          &bayerSpan, &bayerSpanSaturated, &bayerSpanComputedSaturation,
        &uyvySpan, &quasiColourSpan, &shiftRows, &lookUpRows};
    return kernels;
}

}  // namespace linkwell::convert::detail
