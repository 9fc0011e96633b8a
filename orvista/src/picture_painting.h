// Drawing a picture's memory: its rows are turned into display pixels a strip of a few dozen rows at a
// time, in a small buffer that is kept, and each strip is drawn at once; the strips are filled from the
// top row down (the memory holds the bottom row first), so the picture shows the right way up. Only the
// pixels that land in the painter's visible area are converted, and nothing the size of the picture is
// copied. At 1:1 into a raster image of 32-bit pixels (a widget's backing store, moved by whole pixels,
// drawn opaquely and unclipped but for the paint's own area), the rows are converted straight into the
// image's memory instead, without the strip and the painter's copy of it.
#pragma once

#include <QRect>

#include "picture.h"

class QPainter;

namespace orvista {

// Draws the part `source` of the picture (in picture pixels counted from the top) over `target`,
// stretched when the sizes differ (nearest neighbour: each target pixel shows the source pixel under its
// centre). Parts of `source` outside the picture show its nearest edge pixels.
void drawPicture(QPainter& painter, const QRect& target, const Picture& picture, const QRect& source);

}  // namespace orvista
