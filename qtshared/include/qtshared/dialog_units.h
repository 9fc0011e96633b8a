// Dialog units, in which the dialogs' layouts are given, converted to pixels.
//
// A horizontal dialog unit is a quarter of the base unit width, a vertical one an eighth of the base
// unit height. The base units come from the dialog's font: the average width of the 52 Latin letters
// and the font's height, so a layout made for one font keeps its texts inside their controls with the
// font that stands in for it. 8-point "MS Sans Serif" on a 96-dpi screen has base units of 6 by 13
// pixels.
#pragma once

namespace qtshared {

struct BaseUnits {
    int width = 0;
    int height = 0;
};

// The base units of a font whose 52 letters "A" to "Z" and "a" to "z" are `lettersWidth` pixels wide
// together and whose height is `fontHeight` pixels; the width is rounded to the nearest pixel.
BaseUnits baseUnitsOf(int lettersWidth, int fontHeight);

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

// Converts each edge on its own (left, right, top, bottom), rounding to the nearest pixel, so that
// controls that touch in dialog units touch in pixels too.
Rect dialogUnitsToPixels(const Rect& units, const BaseUnits& base);

}  // namespace qtshared
