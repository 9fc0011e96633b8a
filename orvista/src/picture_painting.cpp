#include "picture_painting.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <vector>

#include "display_rows.h"

namespace orvista {

namespace {

// Rows a strip holds: a strip of a wide picture stays in the processor's cache between being filled and
// being drawn.
constexpr int kStripRows = 32;

// The display pixels of one strip, allocated when a paint first needs them (or a wider strip) and kept
// for the next paints. One per thread: the windows paint on the GUI thread, but a picture may be drawn
// into an image elsewhere.
class StripBuffer {
public:
    // A strip `width` pixels wide, kStripRows rows high.
    DisplayPixel* strip(int width) {
        std::size_t needed = static_cast<std::size_t>(width) * kStripRows;
        if (pixels_.size() < needed) {
            pixels_.resize(needed);
        }
        return pixels_.data();
    }

private:
    std::vector<DisplayPixel> pixels_;
};

thread_local StripBuffer tStripBuffer;

// The part of the painter's logical coordinates that reaches its device.
QRect visibleArea(const QPainter& painter) {
    bool invertible = false;
    QTransform toLogical = painter.combinedTransform().inverted(&invertible);
    if (!invertible) {
        return {};
    }
    QRect area = toLogical.mapRect(QRectF(0, 0, painter.device()->width(), painter.device()->height()))
                     .toAlignedRect();
    if (painter.hasClipping()) {
        area &= painter.clipBoundingRect().toAlignedRect();
    }
    return area;
}

// Draws the rows of `shown` a strip at a time; fillRow(y, out) puts the display pixels of target row y
// (the part inside `shown`) at `out`.
template <typename FillRow>
void drawStrips(QPainter& painter, const QRect& shown, FillRow fillRow) {
    DisplayPixel* strip = tStripBuffer.strip(shown.width());
    const auto bytesPerLine = static_cast<qsizetype>(shown.width()) * 4;
    for (int top = shown.top(); top <= shown.bottom(); top += kStripRows) {
        int rows = std::min(kStripRows, shown.bottom() + 1 - top);
        for (int i = 0; i < rows; ++i) {
            fillRow(top + i, strip + static_cast<std::size_t>(i) * static_cast<std::size_t>(shown.width()));
        }
        const QImage image(reinterpret_cast<const uchar*>(strip), shown.width(), rows, bytesPerLine,
                           QImage::Format_RGB32);
        painter.drawImage(shown.left(), top, image);
    }
}

void drawOneToOne(QPainter& painter, const QRect& target, const DisplayRows& rows, const QRect& source,
                  const QRect& pictureArea, const QRect& visible) {
    const QPoint sourceFromTarget = source.topLeft() - target.topLeft();
    const QRect shown = target & visible & pictureArea.translated(-sourceFromTarget);
    if (shown.isEmpty()) {
        return;
    }
    const int firstColumn = shown.left() + sourceFromTarget.x();
    drawStrips(painter, shown, [&](int y, DisplayPixel* out) {
        rows.convert(y + sourceFromTarget.y(), firstColumn, shown.width(), out);
    });
}

void drawScaled(QPainter& painter, const QRect& target, DisplayRows& rows, const QRect& source,
                const QRect& pictureArea, const QRect& visible) {
    const QRect shown = target & visible;
    if (shown.isEmpty()) {
        return;
    }
    std::vector<int> columns = nearestSources(source.left(), source.width(), target.width(),
                                              shown.left() - target.left(), shown.width());
    for (int& column : columns) {
        column = std::clamp(column, pictureArea.left(), pictureArea.right());
    }
    // An enlarged picture shows each source row on several target rows in a row: those after the first
    // are copies of the row above (at a strip's first row, the previous strip's last row is still in the
    // buffer).
    int lastRow = -1;
    const DisplayPixel* lastOut = nullptr;
    drawStrips(painter, shown, [&](int y, DisplayPixel* out) {
        int row = std::clamp(nearestSource(source.top(), source.height(), target.height(), y - target.top()),
                             pictureArea.top(), pictureArea.bottom());
        if (row == lastRow) {
            std::memcpy(out, lastOut, columns.size() * sizeof(DisplayPixel));
        } else {
            rows.sample(row, columns, out);
        }
        lastRow = row;
        lastOut = out;
    });
}

}  // namespace

void drawPicture(QPainter& painter, const QRect& target, const Picture& picture, const QRect& source) {
    if (target.isEmpty() || source.isEmpty()) {
        return;
    }
    const QRect pictureArea(0, 0, picture.width(), picture.height());
    const QRect visible = visibleArea(painter);
    DisplayRows rows(picture);
    if (target.size() == source.size()) {
        drawOneToOne(painter, target, rows, source, pictureArea, visible);
    } else {
        drawScaled(painter, target, rows, source, pictureArea, visible);
    }
}

}  // namespace orvista
