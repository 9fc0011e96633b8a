/*
 * Applies dialog-unit layouts to Qt widgets. setUpDialog sets the dialog's font and then its fixed
 * size, and placeControl converts each control's rectangle with the base units of its parent's
 * font. The font must therefore be set before controls are placed.
 */
#include "qtshared/dialog_template.h"

#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QWidget>

namespace qtshared {

void setUpDialog(QDialog& dialog, int widthUnits, int heightUnits) {
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    font.setStyleHint(QFont::SansSerif);
    dialog.setFont(font);
    Rect size = dialogUnitsToPixels({0, 0, widthUnits, heightUnits}, dialogBaseUnits(dialog));
    dialog.setFixedSize(size.width, size.height);
}

BaseUnits dialogBaseUnits(const QWidget& dialog) {
    QFontMetrics metrics = dialog.fontMetrics();
    return baseUnitsOf(
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")),
        metrics.height());
}

void placeControl(QWidget& control, int controlId, const Rect& units) {
    // The control must already have a parent; that parent's font supplies the base units.
    Rect pixels = dialogUnitsToPixels(units, dialogBaseUnits(*control.parentWidget()));
    control.setGeometry(pixels.x, pixels.y, pixels.width, pixels.height);
    control.setProperty(kControlIdProperty, controlId);
}

}  // namespace qtshared
