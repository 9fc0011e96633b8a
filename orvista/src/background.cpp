/*
 * Keeps one frame's bytes and format as the background, and subtracts it with a floor of zero from
 * later frames of the same format.
 */
#include "background.h"

#include <algorithm>

namespace orvista {

void subtractBackground(std::span<std::uint8_t> picture, std::span<const std::uint8_t> background) {
    // Only the shorter length is processed, so a short background leaves the picture's remaining
    // bytes unchanged.
    const std::size_t bytes = std::min(picture.size(), background.size());
    std::uint8_t* p = picture.data();
    const std::uint8_t* b = background.data();
    // A saturating subtraction, written so that the compiler turns it into vector instructions.
    for (std::size_t i = 0; i < bytes; ++i) {
        // For example, 200 − 50 gives 150, while 50 − 200 gives 0.
        p[i] = static_cast<std::uint8_t>(p[i] > b[i] ? p[i] - b[i] : 0);
    }
}

void Background::take(const Picture& picture) {
    header_ = picture.header();
    pixels_.assign(picture.pixels(), picture.pixels() + picture.pixelBytes());
}

bool Background::subtractFrom(Picture& picture) const {
    if (!isTaken() || picture.header() != header_) {
        return false;
    }
    subtractBackground({picture.pixels(), picture.pixelBytes()}, pixels_);
    return true;
}

}  // namespace orvista
