// The session folder dialog: its title, the path of the name typed without an extension added, and
// "Cancel".
#include <QtTest>

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>

#include "dialog_controls.h"
#include "session/session_folder_dialog.h"

// Each test answers the modal dialog that askSessionFolderPath opens, through
// qtsharedtest::answerModals.
class SessionFolderDialogTest : public QObject {
    Q_OBJECT

private slots:
    void theNameTypedGivesTheFolderPath();
    void cancelGivesNothing();
};

// The list answerModals returns is compared with the expected dialog titles, and the lambda given
// to it answers the dialog.
void SessionFolderDialogTest::theNameTypedGivesTheFolderPath() {
    QTemporaryDir root;
    QString chosen;
    QStringList seen = qtsharedtest::answerModals([&] { chosen = orvista::session::askSessionFolderPath(); },
                                                  {[&](QWidget& modal) {
                                                      // The dialog must be a QFileDialog in save mode,
                                                      // which lets a new folder name be typed.
                                                      auto& dialog = dynamic_cast<QFileDialog&>(modal);
                                                      QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
                                                      dialog.setDirectory(root.path());
                                                      dialog.selectFile(QStringLiteral("Серия 1"));
                                                      // QFileDialog::accept is protected. Calling it
                                                      // through QDialog& reaches the public slot, and the
                                                      // virtual call still runs the file dialog's own
                                                      // accept.
                                                      static_cast<QDialog&>(dialog).accept();
                                                  }});
    QCOMPARE(seen, QStringList{QStringLiteral("Установите имя папки для файлов сессии")});
    // The result is the directory joined with the typed name, with no extension added.
    QCOMPARE(chosen, root.filePath(QStringLiteral("Серия 1")));
}

void SessionFolderDialogTest::cancelGivesNothing() {
    // Seeding a non-empty value shows that the empty result is written by the call, not left over.
    QString chosen = QStringLiteral("unchanged");
    QStringList seen =
        qtsharedtest::answerModals([&] { chosen = orvista::session::askSessionFolderPath(); },
                                   {[](QWidget& modal) { dynamic_cast<QDialog&>(modal).reject(); }});
    // Exactly one modal is shown before the cancel.
    QCOMPARE(seen.size(), 1);
    QVERIFY(chosen.isEmpty());
}

QTEST_MAIN(SessionFolderDialogTest)
#include "session_folder_dialog_test.moc"
