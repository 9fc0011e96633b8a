// Finding a dialog's controls by their control ids, and dialogs that a call opens modally.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <functional>

#include "dialog_template.h"

namespace serivoxtest {

// The child of `dialog` of type T carrying the control id; nullptr when there is none.
template <typename T>
T* control(const QWidget& dialog, int controlId) {
    for (T* child : dialog.findChildren<T*>()) {
        if (child->property(serivox::kControlIdProperty) == QVariant(controlId)) {
            return child;
        }
    }
    return nullptr;
}

// Runs `action`; when it opens a modal window, `inspect` sees it and the window is closed again.
// Returns whether a modal window opened.
inline bool opensModal(const std::function<void()>& action,
                       const std::function<void(QWidget&)>& inspect = {}) {
    bool opened = false;
    QTimer::singleShot(0, qApp, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = true;
            if (inspect) {
                inspect(*modal);
            }
            modal->close();
        }
    });
    action();
    QCoreApplication::processEvents();  // the timer fires here when nothing modal opened
    return opened;
}

}  // namespace serivoxtest
