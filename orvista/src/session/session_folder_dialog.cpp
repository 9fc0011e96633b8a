/*
 * Runs a modal save-style file dialog and returns its first selected path, or an empty string when
 * the dialog is cancelled or selects nothing.
 */
#include "session/session_folder_dialog.h"

#include <QFileDialog>

namespace orvista::session {

QString askSessionFolderPath() {
    QFileDialog dialog(nullptr, QString::fromUtf8(kSessionFolderDialogTitle));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().first();
}

}  // namespace orvista::session
