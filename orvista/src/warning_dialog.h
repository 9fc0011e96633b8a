// The warning before a session's frames are dropped (dialog 149, "Предупреждение"), a small tool window:
// "Да" goes on, "Отмена" keeps everything.
#pragma once

#include <QDialog>

namespace orvista {

inline constexpr const char* kWarningCaption = "Предупреждение";
inline constexpr const char* kLossWarningText =
    "Это действие приведет к потере всех несохраненных данных. Продолжить?";

class WarningDialog : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)

public:
    explicit WarningDialog(QWidget* parent);
    QString text() const;

    // Shows the warning modally; true on "Да".
    static bool confirmLoss(QWidget* parent);
};

}  // namespace orvista
