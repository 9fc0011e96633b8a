// The view's modeless tool windows (the settings dialog, the histogram window) float above the other
// windows at a fixed place on the screen, keeping the size their layout gives them, with a caption and
// a close box only.
#pragma once

#include <QDialog>
#include <QPoint>

namespace orvista {

inline void placeTopmost(QDialog& dialog, QPoint screenPosition) {
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    dialog.setModal(false);
    dialog.move(screenPosition);
}

}  // namespace orvista
