// Row kernels on 256-bit vectors with AVX2. Built with -mavx2; run only where the processor has it.
// The byte shuffles and unpacks of AVX2 work inside each 128-bit lane, so a block of 32 pixels is held
// as two lanes of 16 and split again when stored.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/row_kernels.h"
#include "convert/uyvy_terms.h"

namespace linkwell::convert::detail {
namespace {

struct Simd {
    static constexpr std::size_t kBytes = 32;
    using Bytes = std::uint8_t __attribute__((vector_size(kBytes)));
    using Words = std::uint16_t __attribute__((vector_size(kBytes)));
    using SignedWords = std::int16_t __attribute__((vector_size(kBytes)));

    static Bytes shuffleBytes(Bytes x, Bytes pattern) {
        return Bytes(_mm256_shuffle_epi8(__m256i(x), __m256i(pattern)));
    }
    static Words mulhi(Words a, Words b) { return Words(_mm256_mulhi_epu16(__m256i(a), __m256i(b))); }
    static Words subtractSaturated(Words a, Words b) {
        return Words(_mm256_subs_epu16(__m256i(a), __m256i(b)));
    }
    static Bytes packUnsigned(SignedWords a, SignedWords b) {
        // packus interleaves the lanes of a and b; put the 64-bit quarters back in order.
        return Bytes(_mm256_permute4x64_epi64(_mm256_packus_epi16(__m256i(a), __m256i(b)), 0xD8));
    }
    static Bytes lanePattern(const std::int8_t* pattern) {
        return Bytes(_mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern))));
    }
    // Part k holds bytes 16k to 16k + 15 of the first 16 pixels in its low lane and of the next 16
    // pixels (48 bytes further) in its high lane.
    static void loadParts(const std::uint8_t* pixels, Bytes (&parts)[3]) {
        for (int part = 0; part < 3; ++part) {
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 16 * part));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 48 + 16 * part));
            parts[part] = Bytes(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1));
        }
    }
    static void storeParts(std::uint8_t* pixels, const Bytes (&parts)[3]) {
        for (int part = 0; part < 3; ++part) {
            const __m256i value = __m256i(parts[part]);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + 16 * part), _mm256_castsi256_si128(value));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + 48 + 16 * part),
                             _mm256_extracti128_si256(value, 1));
        }
    }
    static void storeEntryOffsets(std::uint32_t* out, Bytes b, Bytes g, Bytes r) {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i redGreenLow = _mm256_unpacklo_epi8(__m256i(r), __m256i(g));
        const __m256i redGreenHigh = _mm256_unpackhi_epi8(__m256i(r), __m256i(g));
        const __m256i blueLow = _mm256_unpacklo_epi8(__m256i(b), zero);
        const __m256i blueHigh = _mm256_unpackhi_epi8(__m256i(b), zero);
        // Index vector q holds pixels 4q to 4q + 3 in its low lane and 16 + 4q to 19 + 4q in its high lane.
        const __m256i colourIndices[4] = {
            _mm256_unpacklo_epi16(redGreenLow, blueLow), _mm256_unpackhi_epi16(redGreenLow, blueLow),
            _mm256_unpacklo_epi16(redGreenHigh, blueHigh), _mm256_unpackhi_epi16(redGreenHigh, blueHigh)};
        auto* words = reinterpret_cast<__m128i*>(out);
        for (int q = 0; q < 4; ++q) {
            const __m256i offsets =
                _mm256_add_epi32(_mm256_slli_epi32(colourIndices[q], 1), colourIndices[q]);
            _mm_store_si128(words + q, _mm256_castsi256_si128(offsets));
            _mm_store_si128(words + 4 + q, _mm256_extracti128_si256(offsets, 1));
        }
    }
    // The gathers are slower than single reads on many processors: the entries are read one by one
    // straight into the byte lanes of two 16-byte halves, four samples at a time from one 8-byte word.
    static void lookUpBlock(const std::uint8_t* samples, std::uint8_t* out, const std::uint8_t* table,
                            std::uint32_t mask) {
        for (std::size_t half = 0; half < 2; ++half) {
            const std::uint8_t* in = samples + 32 * half;
            __m128i bytes = _mm_setzero_si128();
            bytes = insertFour<0>(bytes, in, table, mask);
            bytes = insertFour<1>(bytes, in, table, mask);
            bytes = insertFour<2>(bytes, in, table, mask);
            bytes = insertFour<3>(bytes, in, table, mask);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * half), bytes);
        }
    }
    // Byte lanes 4 × Four to 4 × Four + 3 from samples 4 × Four to 4 × Four + 3.
    template <int Four>
    static __m128i insertFour(__m128i bytes, const std::uint8_t* samples, const std::uint8_t* table,
                              std::uint32_t mask) {
        std::uint64_t four;
        std::memcpy(&four, samples + 8 * Four, sizeof four);
        bytes = _mm_insert_epi8(bytes, table[four & mask], 4 * Four);
        bytes = _mm_insert_epi8(bytes, table[(four >> 16) & mask], 4 * Four + 1);
        bytes = _mm_insert_epi8(bytes, table[(four >> 32) & mask], 4 * Four + 2);
        return _mm_insert_epi8(bytes, table[(four >> 48) & mask], 4 * Four + 3);
    }
};

#include "convert/vector_kernels.inc"

}  // namespace

const RowKernels& avx2Kernels() {
    static constexpr RowKernels kernels{
        "avx2",    kPixels,          &bayerSpan, &bayerSpanSaturated, &bayerSpanComputedSaturation,
        &uyvySpan, &quasiColourSpan, &shiftRows, &lookUpRows};
    return kernels;
}

}  // namespace linkwell::convert::detail
