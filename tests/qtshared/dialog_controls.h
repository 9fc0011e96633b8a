// Finding a dialog's controls by their control ids, and dialogs that a call opens modally.
#pragma once

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <functional>

#include "qtshared/dialog_template.h"

namespace qtsharedtest {

// The child of `dialog` of type T carrying the control id; nullptr when there is none.
template <typename T>
T* control(const QWidget& dialog, int controlId) {
    for (T* child : dialog.findChildren<T*>()) {
        if (child->property(qtshared::kControlIdProperty) == QVariant(controlId)) {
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

// Runs `action`, during which modal windows open one after the other; the i-th is given to answers[i]
// (which must close it, e.g. by clicking a button) and its text (a message box's text, else its title)
// is recorded. Modal windows beyond the answers are closed. Returns the texts in order.
inline QStringList answerModals(const std::function<void()>& action,
                                const QList<std::function<void(QWidget&)>>& answers) {
    QStringList seen;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            return;
        }
        QVariant boxText = modal->property("text");
        seen << (boxText.isValid() ? boxText.toString() : modal->windowTitle());
        if (seen.size() <= answers.size()) {
            answers[seen.size() - 1](*modal);
        }
        if (modal->isVisible()) {
            modal->close();
        }
    });
    poll.start();
    action();
    return seen;
}

}  // namespace qtsharedtest
