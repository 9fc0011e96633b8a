// Serivox's dialog on fake cameras: its controls, the check at creation and on the button, the window
// menu and the About box.
#include <QtTest>

#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "dialog_controls.h"
#include "fake_cameras.h"
#include "qtshared/dialog_template.h"
#include "qtshared/dialog_units.h"
#include "serial_dialog.h"

using qtsharedtest::control;
using qtsharedtest::opensModal;
using serivoxtest::cameraWith;
using serivoxtest::FakeCameraList;
using serivoxtest::FakeCameras;
using serivoxtest::unreadableCamera;

namespace {

// Status texts of serivox that the status field shows. A checked camera shows kChecked followed by
// the model name.
const QString kChecked = QString::fromUtf8(serivox::kStatusCheckedPrefix);
const QString kNoDevices = QString::fromUtf8(serivox::kStatusNoDevices);
const QString kModelUnknown = QString::fromUtf8(serivox::kStatusModelUnknown);

// The rectangle in dialog units of `dialog`'s font, in pixels.
QRect pixelsOf(const QWidget& dialog, const QRect& units) {
    // Uses the base units of the given widget's own font, so the About box is measured by its font
    // and the dialog by its own.
    qtshared::Rect pixels = qtshared::dialogUnitsToPixels(
        {units.x(), units.y(), units.width(), units.height()}, qtshared::dialogBaseUnits(dialog));
    return {pixels.x, pixels.y, pixels.width, pixels.height};
}

// Text of the serial edit, found through its control id.
QString serialShown(const serivox::SerialDialog& dialog) {
    return control<QLineEdit>(dialog, serivox::kSerialEditId)->text();
}

QString statusShown(const serivox::SerialDialog& dialog) {
    return control<QLineEdit>(dialog, serivox::kStatusEditId)->text();
}

// Two ways to open the window menu. Q_DECLARE_METATYPE below lets a value of this type fill a
// QTest column.
enum class MenuOpening { RightClick, AltSpace };

}  // namespace

Q_DECLARE_METATYPE(MenuOpening)

class SerivoxDialog : public QObject {
    Q_OBJECT

private slots:
    void controls_data();
    void controls();
    void windowIsAFixedSerivoxDialog();
    void checkAtCreationFillsTheFields();
    void checkButton_data();
    void checkButton();
    void exitButtonClosesTheDialog();
    void systemCommand_data();
    void systemCommand();
    void windowMenu_data();
    void windowMenu();
    void aboutBoxShowsTheVersionAndTheIcon();
};

// Each control by its id: its text, its rectangle in dialog units and its exact class name. The
// check button's text ends with a space, and the row expects that space.
void SerivoxDialog::controls_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("units");
    QTest::addColumn<QString>("kind");

    QTest::newRow("2 Выход") << 2 << "Выход" << QRect(141, 46, 68, 12) << "QPushButton";
    QTest::newRow("1001 Серийный номер") << 1001 << "Серийный номер" << QRect(3, 10, 63, 10) << "QLabel";
    QTest::newRow("1004 serial") << 1004 << QString() << QRect(73, 7, 148, 14) << "QLineEdit";
    QTest::newRow("1010 Проверить") << 1010 << "Проверить " << QRect(19, 46, 68, 12) << "QPushButton";
    QTest::newRow("1011 status") << 1011 << QString() << QRect(73, 29, 148, 12) << "QLineEdit";
    QTest::newRow("1013 Статус") << 1013 << "Статус" << QRect(15, 30, 34, 10) << "QLabel";
}

void SerivoxDialog::controls() {
    QFETCH(int, id);
    QFETCH(QString, text);
    QFETCH(QRect, units);
    QFETCH(QString, kind);

    FakeCameras cameras;
    serivox::SerialDialog dialog(cameras);
    // Looked up as QWidget so that a control of any class is found; the class name is then
    // compared exactly.
    QWidget* widget = control<QWidget>(dialog, id);
    QVERIFY(widget != nullptr);
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), kind);
    // The geometry in pixels must equal the unit rectangle converted with the dialog's own font.
    QCOMPARE(widget->geometry(), pixelsOf(dialog, units));
    // Texts fit their controls with the font that stands in for the dialog font.
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QCOMPARE(button->text(), text);
        // A button's text must be strictly narrower than the button, while a label's text may fill
        // the label exactly.
        QVERIFY(button->fontMetrics().horizontalAdvance(text) < button->width());
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        QCOMPARE(label->text(), text);
        QVERIFY(label->fontMetrics().horizontalAdvance(text) <= label->width());
    } else {
        // The two line edits are checked only for being read-only.
        QVERIFY(qobject_cast<QLineEdit*>(widget)->isReadOnly());
    }
}

void SerivoxDialog::windowIsAFixedSerivoxDialog() {
    FakeCameras cameras;
    serivox::SerialDialog dialog(cameras);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Serivox"));
    // The dialog is 228 × 63 dialog units in its own font. Equal minimum and maximum sizes keep it
    // from being resized.
    QCOMPARE(dialog.minimumSize(), pixelsOf(dialog, {0, 0, 228, 63}).size());
    QCOMPARE(dialog.maximumSize(), dialog.minimumSize());
    QVERIFY(!dialog.windowIcon().isNull());
    // The Tab key runs through the controls in template order, so the exit button has the focus first.
    QList<int> focusOrder;
    // Walks the focus chain from the dialog until it comes back round to the dialog. Widgets
    // without a control id are skipped.
    for (QWidget* next = dialog.nextInFocusChain(); next != &dialog; next = next->nextInFocusChain()) {
        QVariant id = next->property(qtshared::kControlIdProperty);
        if (id.isValid()) {
            focusOrder << id.toInt();
        }
    }
    QCOMPARE(focusOrder, (QList<int>{2, 1001, 1004, 1010, 1011, 1013}));
}

void SerivoxDialog::checkAtCreationFillsTheFields() {
    FakeCameras cameras({cameraWith("USB Colour LC130-0", 0x000a, 1021)});
    serivox::SerialDialog dialog(cameras);

    // Constructing the dialog runs one check, which shows up as one listing of the cameras.
    QCOMPARE(cameras.listings, 1);
    QCOMPARE(serialShown(dialog), QStringLiteral("000a.00001021"));
    QCOMPARE(statusShown(dialog), kChecked + "USB Colour LC130");
}

// atCreation is what the constructor's check sees, and atPress is what the button's check sees.
// The rows that follow a good check show which outcomes keep the earlier serial.
void SerivoxDialog::checkButton_data() {
    QTest::addColumn<FakeCameraList>("atCreation");
    QTest::addColumn<FakeCameraList>("atPress");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("status");

    const FakeCameraList colourCamera{cameraWith("USB Colour LC130-0", 0x000a, 1021)};
    QTest::newRow("camera plugged in after start")
        << FakeCameraList{} << FakeCameraList{cameraWith("USB Mono LM030-0", 0x0013, 507)} << "0013.00000507"
        << kChecked + "USB Mono LM030";
    QTest::newRow("no camera after a good check keeps the serial")
        << colourCamera << FakeCameraList{} << "000a.00001021" << kNoDevices;
    QTest::newRow("failed read keeps the serial")
        << colourCamera << FakeCameraList{unreadableCamera("USB Mono LM140-0")} << "000a.00001021"
        << kModelUnknown;
    QTest::newRow("unknown model code shows the serial")
        << colourCamera << FakeCameraList{cameraWith("USB X-0", 0x7fff, 5)} << "7fff.00000005"
        << kModelUnknown;
    QTest::newRow("several cameras: the first is checked")
        << FakeCameraList{}
        << FakeCameraList{cameraWith("USB Mono LM140-0", 0x0102, 88),
                          cameraWith("USB Colour LC130-1", 0x000a, 1021)}
        << "0102.00000088" << kChecked + "USB Mono LM140";
}

void SerivoxDialog::checkButton() {
    QFETCH(FakeCameraList, atCreation);
    QFETCH(FakeCameraList, atPress);
    QFETCH(QString, serial);
    QFETCH(QString, status);

    FakeCameras cameras(atCreation);
    serivox::SerialDialog dialog(cameras);
    // The dialog is shown and exposed before the click, so the click reaches a mapped button.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Swapping the list between the two checks is what lets the second check see different
    // cameras.
    cameras.attached = atPress;
    QTest::mouseClick(control<QPushButton>(dialog, serivox::kCheckButtonId), Qt::LeftButton);

    // One listing at creation and one for the click.
    QCOMPARE(cameras.listings, 2);
    QCOMPARE(serialShown(dialog), serial);
    QCOMPARE(statusShown(dialog), status);
}

void SerivoxDialog::exitButtonClosesTheDialog() {
    FakeCameras cameras;
    serivox::SerialDialog dialog(cameras);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(control<QPushButton>(dialog, serivox::kExitId), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    // The exit button leaves the dialog with the rejected result.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

// Commands 16 to 31 open the About box. The rows for 15 and 32 bracket that range, and a
// window-system command does not open it either.
void SerivoxDialog::systemCommand_data() {
    QTest::addColumn<uint>("command");
    QTest::addColumn<bool>("opensAbout");

    QTest::newRow("15") << 15u << false;
    QTest::newRow("16") << 16u << true;
    QTest::newRow("17") << 17u << true;
    QTest::newRow("31") << 31u << true;
    QTest::newRow("32") << 32u << false;
    QTest::newRow("0xF060, a command of the window system") << 0xF060u << false;
}

void SerivoxDialog::systemCommand() {
    QFETCH(uint, command);
    QFETCH(bool, opensAbout);

    FakeCameras cameras;
    serivox::SerialDialog dialog(cameras);
    QString caption;
    // The caption stays empty when nothing modal opens, so the second compare also checks that no
    // box appeared.
    bool opened = opensModal([&] { dialog.systemCommand(command); },
                             [&](QWidget& modal) { caption = modal.windowTitle(); });
    QCOMPARE(opened, opensAbout);
    QCOMPARE(caption, opensAbout ? QStringLiteral("About Tagora") : QString());
}

void SerivoxDialog::windowMenu_data() {
    QTest::addColumn<MenuOpening>("opening");

    QTest::newRow("right click") << MenuOpening::RightClick;
    QTest::newRow("Alt+Space") << MenuOpening::AltSpace;
}

// The window menu holds the one entry "&About Tagora...", which opens the About box.
void SerivoxDialog::windowMenu() {
    QFETCH(MenuOpening, opening);

    FakeCameras cameras;
    serivox::SerialDialog dialog(cameras);
    dialog.show();
    // Waits until the window is active so that the key click and the context event reach it.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    QMenu* menu = nullptr;
    // Queued before the menu opens. When the menu runs its own event loop, the timer fires inside
    // that loop, records the popup and closes it so the test can go on.
    QTimer::singleShot(0, &dialog, [&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu != nullptr) {
            menu->close();
        }
    });
    if (opening == MenuOpening::RightClick) {
        QPoint inside(5, 5);  // free area of the dialog, above the label
        // The context menu event is sent directly, with the point inside mapped to screen
        // coordinates as its global position.
        QContextMenuEvent event(QContextMenuEvent::Mouse, inside, dialog.mapToGlobal(inside));
        QCoreApplication::sendEvent(&dialog, &event);
    } else {
        QTest::keyClick(&dialog, Qt::Key_Space, Qt::AltModifier);
    }
    // Lets the timer fire here when the menu did not block.
    QCoreApplication::processEvents();
    QVERIFY(menu != nullptr);

    QList<QAction*> entries = menu->actions();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.front()->text(), QStringLiteral("&About Tagora..."));
    QString caption;
    // Triggering the one entry must open a modal window with the About box's title.
    QVERIFY(opensModal([&] { entries.front()->trigger(); },
                       [&](QWidget& modal) { caption = modal.windowTitle(); }));
    QCOMPARE(caption, QStringLiteral("About Tagora"));
}

void SerivoxDialog::aboutBoxShowsTheVersionAndTheIcon() {
    FakeCameras cameras;
    serivox::SerialDialog dialog(cameras);
    // The window icon at 32 × 32, to compare with the picture the About box shows.
    QImage windowIcon = dialog.windowIcon().pixmap(32, 32).toImage();

    QStringList texts;
    QImage aboutIcon;
    QSize aboutSize;
    QSize expectedSize;
    // A failing check inside the lambda leaves only the lambda, but it still marks the test as
    // failed.
    QVERIFY(opensModal([&] { dialog.systemCommand(serivox::kAboutCommand); },
                       [&](QWidget& about) {
                           aboutSize = about.size();
                           expectedSize = pixelsOf(about, {0, 0, 235, 55}).size();
                           // The label with a picture is the icon. The other labels give their
                           // texts in the order findChildren returns them.
                           for (QLabel* label : about.findChildren<QLabel*>()) {
                               if (label->pixmap().isNull()) {
                                   texts << label->text();
                               } else {
                                   aboutIcon = label->pixmap().toImage();
                                   // The icon sits at 11, 17 dialog units in the About box's font.
                                   QCOMPARE(label->pos(), pixelsOf(about, {11, 17, 0, 0}).topLeft());
                               }
                           }
                           // The OK button carries control id 1.
                           auto* ok = control<QPushButton>(about, 1);
                           QVERIFY(ok != nullptr);
                           texts << ok->text();
                       }));
    QCOMPARE(texts, (QStringList{"Tagora Version 2.1", "OK"}));
    QCOMPARE(aboutIcon, windowIcon);
    // The About box is 235 × 55 dialog units in its own font.
    QCOMPARE(aboutSize, expectedSize);
}

// Unlike the appless logic tests, the widgets here need a QApplication, which QTEST_MAIN creates.
QTEST_MAIN(SerivoxDialog)
#include "dialog_test.moc"
