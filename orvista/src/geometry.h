// Sizes and rectangles of the view's and the popup windows' drawing, in pixels. Rectangles are given by
// their edges: right and bottom are one past the last pixel, as the drawing rules state them.
#pragma once

namespace orvista {

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

struct Edges {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const Edges&) const = default;
};

}  // namespace orvista
