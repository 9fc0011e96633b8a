// A picture for the drawing tests whose every byte differs from its neighbours, and its pixels as the
// display should show them.
#pragma once

#include <QColor>

#include <memory>

#include "picture.h"

namespace orvista_test {

// Byte i of the memory is (i · 7 + i / 251) mod 256; 8-bit pictures have the grey colour table.
inline std::unique_ptr<orvista::Picture> patternedPicture(int width, int height, int bits) {
    std::unique_ptr<orvista::Picture> picture =
        orvista::Picture::create(*orvista::pictureHeaderFor(width, height, bits));
    for (std::size_t i = 0; i < picture->pixelBytes(); ++i) {
        picture->pixels()[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    return picture;
}

// The pixel at (column, row from the top) read straight from the memory (the bottom row first).
inline QRgb pixelShown(const orvista::Picture& picture, int column, int rowFromTop) {
    const std::uint8_t* row = picture.bottomUpRow(picture.height() - 1 - rowFromTop);
    if (picture.bits() == 8) {
        return qRgb(row[column], row[column], row[column]);
    }
    return qRgb(row[3 * column + 2], row[3 * column + 1], row[3 * column]);
}

}  // namespace orvista_test
