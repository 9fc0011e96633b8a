#include "picture_painting.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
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

// The memory a painter draws into, when rows of display pixels can be written there as they are: a
// raster image whose pixels are 32-bit 0xffRRGGBB values (an opaque pixel reads the same in RGB32 and
// both ARGB32 formats), reached from logical coordinates by a move of whole pixels, with the picture
// drawn opaquely (the painter's default composition, no transparency) and no clip of the painter's own.
// `writable` is the part of the image the paint may change (the system clip of a widget's paint).
struct DirectTarget {
    QImage* image = nullptr;
    QPoint offset;  // image pixel = logical pixel + offset
    QRect writable;
};

std::optional<DirectTarget> directTargetOf(const QPainter& painter) {
    QPaintEngine* engine = painter.paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster || painter.hasClipping() ||
        painter.opacity() < 1.0 || painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
        return std::nullopt;
    }
    QPaintDevice* device = engine->paintDevice();  // a widget's paint lands in its backing store's image
    if (device == nullptr || device->devType() != QInternal::Image) {
        return std::nullopt;
    }
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied) {
        return std::nullopt;
    }
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate || transform.dx() != std::round(transform.dx()) ||
        transform.dy() != std::round(transform.dy())) {
        return std::nullopt;
    }
    QRect writable = image->rect();
    const QRegion systemClip = engine->systemClip();
    if (!systemClip.isEmpty()) {
        if (systemClip.rectCount() != 1) {
            return std::nullopt;
        }
        writable &= systemClip.boundingRect();
    }
    return DirectTarget{image, QPoint(static_cast<int>(transform.dx()), static_cast<int>(transform.dy())),
                        writable};
}

// 1:1 rows converted straight into the image the painter draws into, with no strip in between and no
// copy by the painter: the paint of a live picture is then one pass over its pixels.
void writeOneToOne(const DirectTarget& direct, const QRect& shown, const DisplayRows& rows,
                   const QPoint& sourceFromTarget) {
    const QRect onImage = shown.translated(direct.offset) & direct.writable;
    if (onImage.isEmpty()) {
        return;
    }
    const QPoint sourceFromImage = sourceFromTarget - direct.offset;
    // The image's own memory, as the raster engine writes it: bits() could detach a shared image and
    // leave the engine drawing into the old copy.
    uchar* bits = const_cast<uchar*>(direct.image->constBits());
    const auto bytesPerLine = static_cast<std::size_t>(direct.image->bytesPerLine());
    for (int y = onImage.top(); y <= onImage.bottom(); ++y) {
        auto* out = reinterpret_cast<DisplayPixel*>(bits + static_cast<std::size_t>(y) * bytesPerLine) +
                    onImage.left();
        rows.convert(y + sourceFromImage.y(), onImage.left() + sourceFromImage.x(), onImage.width(), out);
    }
}

void drawOneToOne(QPainter& painter, const QRect& target, const DisplayRows& rows, const QRect& source,
                  const QRect& pictureArea, const QRect& visible) {
    const QPoint sourceFromTarget = source.topLeft() - target.topLeft();
    const QRect shown = target & visible & pictureArea.translated(-sourceFromTarget);
    if (shown.isEmpty()) {
        return;
    }
    if (const std::optional<DirectTarget> direct = directTargetOf(painter)) {
        writeOneToOne(*direct, shown, rows, sourceFromTarget);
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
