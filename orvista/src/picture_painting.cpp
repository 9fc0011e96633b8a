#include "picture_painting.h"

#include <QPainter>

namespace orvista {

QImage imageOver(const Picture& picture) {
    const PictureHeader& header = picture.header();
    auto bytesPerLine = static_cast<qsizetype>(header.rowBytes());
    if (header.bits() == 24) {
        return QImage(picture.pixels(), picture.width(), picture.height(), bytesPerLine,
                      QImage::Format_BGR888);
    }
    if (header.isGrey()) {
        return QImage(picture.pixels(), picture.width(), picture.height(), bytesPerLine,
                      QImage::Format_Grayscale8);
    }
    QImage image(picture.pixels(), picture.width(), picture.height(), bytesPerLine, QImage::Format_Indexed8);
    QList<QRgb> table;
    table.reserve(static_cast<qsizetype>(header.colours.size()));
    for (const ColourEntry& entry : header.colours) {
        table << qRgb(entry.red, entry.green, entry.blue);
    }
    image.setColorTable(table);
    return image;
}

void drawPicture(QPainter& painter, const QRect& target, const QImage& upsideDown, const QRect& source) {
    // Source rows counted from the top are rows counted from the bottom of the upside-down image.
    QRect flippedSource(source.left(), upsideDown.height() - source.top() - source.height(), source.width(),
                        source.height());
    painter.save();
    painter.translate(target.left(), target.top() + target.height());
    painter.scale(1, -1);
    painter.drawImage(QRect(0, 0, target.width(), target.height()), upsideDown, flippedSource);
    painter.restore();
}

}  // namespace orvista
