// Row kernels on 128-bit vectors with SSSE3. Built with -mssse3; run only where the processor has it.
#include <tmmintrin.h>

#include <cstddef>
#include <cstdint>

#include "convert/row_kernels.h"
#include "convert/uyvy_terms.h"

namespace linkwell::convert::detail {
namespace {

struct Simd {
    static constexpr std::size_t kBytes = 16;
    using Bytes = std::uint8_t __attribute__((vector_size(kBytes)));
    using Words = std::uint16_t __attribute__((vector_size(kBytes)));
    using SignedWords = std::int16_t __attribute__((vector_size(kBytes)));

    static Bytes shuffleBytes(Bytes x, Bytes pattern) {
        return Bytes(_mm_shuffle_epi8(__m128i(x), __m128i(pattern)));
    }
    static Words mulhi(Words a, Words b) { return Words(_mm_mulhi_epu16(__m128i(a), __m128i(b))); }
    static Bytes packUnsigned(SignedWords a, SignedWords b) {
        return Bytes(_mm_packus_epi16(__m128i(a), __m128i(b)));
    }
    static Bytes lanePattern(const std::int8_t* pattern) {
        return Bytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern)));
    }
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
    static void storeEntryOffsets(std::uint32_t* out, Bytes b, Bytes g, Bytes r) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i redGreenLow = _mm_unpacklo_epi8(__m128i(r), __m128i(g));
        const __m128i redGreenHigh = _mm_unpackhi_epi8(__m128i(r), __m128i(g));
        const __m128i blueLow = _mm_unpacklo_epi8(__m128i(b), zero);
        const __m128i blueHigh = _mm_unpackhi_epi8(__m128i(b), zero);
        const __m128i colourIndices[4] = {
            _mm_unpacklo_epi16(redGreenLow, blueLow), _mm_unpackhi_epi16(redGreenLow, blueLow),
            _mm_unpacklo_epi16(redGreenHigh, blueHigh), _mm_unpackhi_epi16(redGreenHigh, blueHigh)};
        auto* words = reinterpret_cast<__m128i*>(out);
        for (int q = 0; q < 4; ++q) {
            _mm_store_si128(words + q, _mm_add_epi32(_mm_slli_epi32(colourIndices[q], 1), colourIndices[q]));
        }
    }
};

#include "convert/vector_kernels.inc"

}  // namespace

const RowKernels& ssse3Kernels() {
    static constexpr RowKernels kernels{"ssse3",   kPixels,         &bayerSpan, &bayerSpanSaturated,
                                        &uyvySpan, &quasiColourSpan};
    return kernels;
}

}  // namespace linkwell::convert::detail
