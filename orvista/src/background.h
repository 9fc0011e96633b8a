// Background subtraction: one live frame kept as the background and taken off every following live
// frame before it is shown, byte by byte (so per colour component in a colour picture): a byte brighter
// than the background's keeps the difference, any other becomes 0. What stands still in the scene turns
// black and what changed stands out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "picture.h"

namespace orvista {

// picture[i] := picture[i] − background[i] where the background byte is smaller, else 0, over the bytes
// both have.
void subtractBackground(std::span<std::uint8_t> picture, std::span<const std::uint8_t> background);

class Background {
public:
    // Keeps a copy of the picture's pixels and its format.
    void take(const Picture& picture);
    bool isTaken() const { return !pixels_.empty(); }
    // Takes the background off the picture; false (the picture unchanged) when nothing was taken or the
    // picture's format is not the background's (the camera's format changed since), as bytes of another
    // layout would give a meaningless picture.
    bool subtractFrom(Picture& picture) const;

private:
    PictureHeader header_;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace orvista
