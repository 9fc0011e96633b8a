/*
 * Asks before unsaved data is lost: a modal tool window shows the warning with "Да" wired to
 * accept and "Отмена" to reject, and confirmLoss runs one on the stack and turns its outcome into
 * a bool.
 */
#include "warning_dialog.h"

#include <QLabel>
#include <QPushButton>

#include "qtshared/dialog_template.h"

namespace orvista {

using qtshared::kCancelId;
using qtshared::kOkId;
using qtshared::kStaticId;

WarningDialog::WarningDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8(kWarningCaption));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    qtshared::setUpDialog(*this, 186, 58);
    auto* message = new QLabel(text(), this);
    message->setWordWrap(true);
    qtshared::placeControl(*message, kStaticId, {7, 7, 172, 24});
    auto* yes = new QPushButton(QStringLiteral("Да"), this);
    // Enter presses "Да", so the default answer goes on with the loss.
    yes->setDefault(true);
    qtshared::placeControl(*yes, kOkId, {36, 37, 50, 14});
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    qtshared::placeControl(*cancel, kCancelId, {100, 37, 50, 14});
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString WarningDialog::text() const {
    return QString::fromUtf8(kLossWarningText);
}

bool WarningDialog::confirmLoss(QWidget* parent) {
    WarningDialog warning(parent);
    // Closing the window by its title-bar button rejects the dialog, so it counts as "Отмена".
    return warning.exec() == QDialog::Accepted;
}

}  // namespace orvista
