// Drawing a picture's memory without copying it: a QImage over the same bytes, its rows turned the right
// way up by the painter's transform (the memory holds the bottom row first).
#pragma once

#include <QImage>
#include <QRect>

#include "picture.h"

class QPainter;

namespace orvista {

// The picture's memory as an image, upside down (the first line is the bottom row). No pixels are
// copied: the image lives no longer than the picture's memory.
QImage imageOver(const Picture& picture);

// Draws the part `source` of the picture (in picture pixels counted from the top) over `target`,
// stretched when the sizes differ.
void drawPicture(QPainter& painter, const QRect& target, const QImage& upsideDown, const QRect& source);

}  // namespace orvista
