/*
 * Draws the application icon in code at 16, 32 and 48 pixels, each size from the same 32-unit
 * drawing scaled to fit.
 */
#include "app_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace orvista {

namespace {

QPixmap iconPixmap(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawing uses 32-by-32 units; at 16 pixels the scale is 0.5, so the 28-by-20 frame
    // becomes 14 by 10.
    painter.scale(size / 32.0, size / 32.0);
    painter.setPen(QPen(QColor(30, 50, 90), 1.5));
    painter.setBrush(QColor(70, 130, 200));
    painter.drawRoundedRect(QRectF(2, 6, 28, 20), 3, 3);
    painter.setBrush(QColor(230, 240, 255));
    painter.drawEllipse(QPointF(16, 16), 8, 8);
    painter.setBrush(QColor(20, 30, 60));
    painter.drawEllipse(QPointF(16, 16), 4, 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(14.5, 14.5), 1.3, 1.3);
    return pixmap;
}

}  // namespace

QIcon applicationIcon() {
    QIcon icon;
    for (int size : {16, 32, 48}) {
        icon.addPixmap(iconPixmap(size));
    }
    return icon;
}

}  // namespace orvista
