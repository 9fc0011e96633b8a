#include "frames.h"

#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define OPTIPORT_PYTHON_SHUFFLE 1
#endif

namespace optiport_python {

namespace {

// One row of B, G, R pixels copied as R, G, B.
void copySwappedEachPixel(const std::uint8_t* from, std::uint8_t* to, std::size_t pixelCount) {
    for (std::size_t i = 0; i < pixelCount; ++i) {
        to[3 * i] = from[3 * i + 2];
        to[3 * i + 1] = from[3 * i + 1];
        to[3 * i + 2] = from[3 * i];
    }
}

#ifdef OPTIPORT_PYTHON_SHUFFLE
// Five pixels (15 bytes) per step with one byte shuffle; the 16th byte each step stores is written again
// by the next step.
__attribute__((target("ssse3"))) void copySwappedFiveAtATime(const std::uint8_t* from, std::uint8_t* to,
                                                             std::size_t pixelCount) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    const std::size_t bytes = pixelCount * 3;
    std::size_t at = 0;
    // Each step loads and stores 16 bytes, so the loop stops once a whole step no longer fits, and
    // the per-pixel loop does the rest. With 10 pixels (30 bytes), one step covers bytes 0 to 15.
    // At 15 the test 31 <= 30 fails, and the last 5 pixels go one by one, rewriting byte 15.
    for (; at + 16 <= bytes; at += 15) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), _mm_shuffle_epi8(pixels, order));
    }
    copySwappedEachPixel(from + at, to + at, (bytes - at) / 3);
}
#endif

void copySwapped(const std::uint8_t* from, std::uint8_t* to, std::size_t pixelCount) {
#ifdef OPTIPORT_PYTHON_SHUFFLE
    // Asked once, on first use; later calls reuse the answer.
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (shuffles) {
        copySwappedFiveAtATime(from, to, pixelCount);
        return;
    }
#endif
    copySwappedEachPixel(from, to, pixelCount);
}

}  // namespace

void copyRightSideUp(const PictureShape& shape, const std::uint8_t* bottomUp, std::uint8_t* topDown,
                     bool rgb) {
    const std::size_t row = shape.rowBytes();
    for (std::size_t y = 0; y < shape.height; ++y) {
        // Destination row y comes from source row height − 1 − y: with 3 rows, row 0 takes source
        // row 2.
        const std::uint8_t* from = bottomUp + (shape.height - 1 - y) * row;
        if (rgb && shape.channels == 3) {
            copySwapped(from, topDown + y * row, shape.width);
        } else {
            std::memcpy(topDown + y * row, from, row);
        }
    }
}

FramePool::Buffer FramePool::take() {
    {
        std::lock_guard lock(mutex_);
        if (!free_.empty()) {
            Buffer buffer = std::move(free_.back());
            free_.pop_back();
            return buffer;
        }
    }
    return Buffer(new std::uint8_t[bytes_]);
}

void FramePool::give(Buffer buffer) {
    std::lock_guard lock(mutex_);
    if (free_.size() < kept_) {
        free_.push_back(std::move(buffer));
    }
}

}  // namespace optiport_python
