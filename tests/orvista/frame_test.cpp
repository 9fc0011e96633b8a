// Orvista's windows on the offscreen platform: the main window (caption, full-screen start and leaving
// it, menus, toolbar, accelerators, command enabling, panes, recent files), the view (drawing, zoom,
// keys, frame navigation and deletion with their message boxes, file commands) and the full-view window
// (size rule, zoom keys, panning, its closing message), and the About box.
#include <QtTest>

#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <cstring>

#include "about_dialog.h"
#include "bmp_file.h"
#include "dialog_controls.h"
#include "main_frame.h"
#include "qtshared/dialog_units.h"

using namespace orvista::command;
using orvista::MainFrame;
using qtsharedtest::answerModals;
using qtsharedtest::opensModal;

namespace {

// File names the dialogs would have given; records what was asked.
class FixedFiles : public orvista::FileChooser {
public:
    // Counts every open request and hands back whatever path the test put in toOpen beforehand;
    // the parent widget is ignored, and acceleratorsRunTheirCommands reads the count to tell that
    // Ctrl+O reached the open command.
    QString openPath(QWidget*) override {
        ++opens;
        return toOpen;
    }
    // Records each title the window asked with, so tests can check which prompt Save As and Save
    // All use, and hands back toSave as the chosen name.
    QString savePath(QWidget*, const QString& title) override {
        saveTitles << title;
        return toSave;
    }
    QString toOpen;
    QString toSave;
    int opens = 0;
    QStringList saveTitles;
};

// Builds an answer for answerModals or opensModal: the modal it receives must be a QMessageBox,
// and the answer presses that box's given standard button, which closes it and lets the command go
// on.
std::function<void(QWidget&)> click(QMessageBox::StandardButton button) {
    return [button](QWidget& modal) { static_cast<QMessageBox&>(modal).button(button)->click(); };
}

// A colour BMP file of the given size: the left half red, the right half blue, top row green.
QString writeColourBmp(const QString& folder, int width, int height) {
    // A 24-bit picture whose rows are filled through bottomUpRow, so row height − 1 is the row
    // shown at the top; that is why the green row appears first when the file is drawn or read
    // back with QImage.
    std::unique_ptr<orvista::Picture> picture =
        orvista::Picture::create(*orvista::pictureHeaderFor(width, height, 24));
    for (int row = 0; row < height; ++row) {
        std::uint8_t* bgr = picture->bottomUpRow(row);
        for (int x = 0; x < width; ++x) {
            bool top = row == height - 1;
            // Bytes go in blue, green, red order: the blue byte is 255 only on the right half and
            // the red byte only on the left half; for width 64, x 0–31 are red and x 32–63 blue.
            bgr[3 * x] = top ? 0 : (x < width / 2 ? 0 : 255);
            bgr[3 * x + 1] = top ? 255 : 0;
            bgr[3 * x + 2] = top ? 0 : (x < width / 2 ? 255 : 0);
        }
    }
    // The size is part of the name, so several pictures in one folder do not overwrite each other;
    // recentFiles relies on this for its five widths 8 to 40.
    QString path = QDir(folder).filePath(QStringLiteral("colour-%1x%2.bmp").arg(width).arg(height));
    orvista::writePicture(*picture, path);
    return path;
}

// A frame set of `count` grey 8 × 4 frames, frame i all of value 10 × (i + 1), frame 0 shown.
void captureFrames(orvista::Document& document, unsigned count) {
    // At 8 bits an 8 × 4 frame is 32 bytes, the length each memset below fills.
    QVERIFY(document.setPictureFormat(8, 4, 8));
    QVERIFY(document.createPicture());
    QVERIFY(document.frames().allocate(count, 8, 4, 8));
    for (unsigned slot = 0; slot < count; ++slot) {
        // Slot 0 gets 10, slot 1 gets 20 and so on, so shownGrey tells which frame the document is
        // showing.
        std::memset(document.frames().slotTable()[slot], static_cast<int>(10 * (slot + 1)), 32);
    }
    // Marking the frames captured and then showing the current one makes frame 0 the document's
    // picture, so shownGrey reads 10 right after.
    document.frames().setCaptured(count);
    document.showCurrentFrame();
}

int shownGrey(const orvista::Document& document) {
    // Reads only the first pixel byte, since each test frame is one uniform grey; −1 cannot be a
    // byte value, so it stands for no picture.
    return document.picture() ? document.picture()->pixels()[0] : -1;
}

// Runs the event loop, letting it go idle, until `condition` holds; false after 5 seconds without.
bool untilIdleMakes(const std::function<bool()>& condition) {
    // Each pass runs a nested event loop for 10 ms, so timers and idle-time work can run between
    // checks; a condition that already holds returns true at once without waiting.
    QDeadlineTimer deadline(5000);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Member order matters: the folder exists before the settings file inside it, and the settings,
// document and chooser are built before the frame that takes them by reference; destruction runs
// in reverse, so the frame goes first.
struct Fixture {
    QTemporaryDir folder;
    // An INI file inside the temporary folder keeps each test's recent-file list apart and lets
    // recentFiles read the stored keys back.
    QSettings settings{folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    orvista::Document document;
    FixedFiles files;
    MainFrame frame{document, files, settings};

    Fixture() {
        // Tests that grab pixels or send keys need the window shown and exposed on the offscreen
        // platform first.
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
    }
    // The main window starts full screen; tests that depend on windowed geometry or shortcuts call
    // this first. It toggles only when full screen is on, so a second call changes nothing.
    void leaveFullScreen() {
        if (frame.isFullScreenMode()) {
            frame.toggleFullScreen();
        }
    }
    // Opening goes through the real command and the chooser, so caption, recent files and error
    // boxes follow the same path as a user's open.
    void open(const QString& path) {
        files.toOpen = path;
        frame.runCommand(kFileOpen);
    }
    orvista::CommandUpdate stateOf(int id) {
        // Updating first makes the actions reflect the current document and camera state instead
        // of waiting for the idle update.
        frame.updateCommands();
        return {frame.action(id)->isEnabled(), frame.action(id)->isChecked()};
    }
    QString counters() {
        // The counters pane is refreshed by the same update as the actions, so it has to be run
        // before the text is read.
        frame.updateCommands();
        return frame.pane(orvista::kCountersPane).text();
    }
};

}  // namespace

class FrameTest : public QObject {
    Q_OBJECT

private slots:
    void firstCaption();
    void startsInFullScreenAndLeavesIt();
    void doubleClickAndEscapeToggleFullScreen();
    void menusHoldTheCommandsInOrder();
    void toolbarFollowsResource128();
    void commandsNeverEnabled();
    void enablingFollowsTheState();
    void pictureIsCentredWithBlackBands();
    void zoomStepsAndFitMode();
    void pageUpIsTheNextFrame();
    void deletingFramesToTheLast();
    void fullViewWindowSizes_data();
    void fullViewWindowSizes();
    void fullViewZoomAndPanning();
    void closingTheFullViewTellsTheView();
    void unreadableFileChangesNothing();
    void saveAndSaveAll();
    void failedSaveSaysSo();
    void recentFiles();
    void acceleratorsRunTheirCommands();
    void aboutBox();
};

void FrameTest::firstCaption() {
    Fixture f;
    // With no file open, the caption is the stream-stopped text followed by the program name.
    QCOMPARE(f.frame.windowTitle(), QStringLiteral("Поток остановлен - Orvista"));
}

void FrameTest::startsInFullScreenAndLeavesIt() {
    Fixture f;
    QVERIFY(f.frame.isFullScreenMode());
    // In full screen the toolbar is a separate window titled as a work panel, placed at the
    // screen's corner, and the status bar is hidden.
    QVERIFY(f.frame.toolbar().isWindow());
    QCOMPARE(f.frame.toolbar().windowTitle(), QStringLiteral("Рабочая панель"));
    QCOMPARE(f.frame.toolbar().pos(), QPoint(0, 0));
    QVERIFY(f.frame.toolbar().isVisible());
    QVERIFY(!f.frame.statusBar()->isVisible());
    // The desktop enlarged by 1 pixel left and top and 2 right and bottom, the menu bar above it.
    QRect screen = f.frame.screen()->geometry();
    // For a 1920 × 1080 screen with a 22-pixel menu bar this is 1923 × 1105.
    QCOMPARE(f.frame.geometry().size(),
             QSize(screen.width() + 3, screen.height() + 3 + f.frame.menuBar()->sizeHint().height()));
    QCOMPARE(f.stateOf(kFullScreen), (orvista::CommandUpdate{true, true}));

    f.frame.runCommand(kFullScreen);
    QVERIFY(!f.frame.isFullScreenMode());
    // Leaving full screen centres an 800 × 600 window: on a 1920 × 1080 screen it sits at (560,
    // 240), and the toolbar docks at the top again.
    QCOMPARE(f.frame.geometry(), QRect((screen.width() - 800) / 2, (screen.height() - 600) / 2, 800, 600));
    QVERIFY(!f.frame.toolbar().isWindow());
    QCOMPARE(f.frame.toolBarArea(&f.frame.toolbar()), Qt::TopToolBarArea);
    QVERIFY(f.frame.toolbar().isVisible());
    QVERIFY(f.frame.statusBar()->isVisible());
    // The command stays enabled either way; only its check mark follows full screen.
    QCOMPARE(f.stateOf(kFullScreen), (orvista::CommandUpdate{true, false}));
}

void FrameTest::doubleClickAndEscapeToggleFullScreen() {
    Fixture f;
    // Keys and double-clicks go to the viewport, because the view is what handles them.
    QWidget* viewport = f.frame.view().viewport();
    QTest::keyClick(viewport, Qt::Key_Escape);
    QVERIFY(!f.frame.isFullScreenMode());
    QTest::keyClick(viewport, Qt::Key_Escape);  // 1:1 and not full screen: stays
    QVERIFY(!f.frame.isFullScreenMode());
    // Double-clicking goes back into full screen, and Return then leaves it just as Escape did.
    QTest::mouseDClick(viewport, Qt::LeftButton);
    QVERIFY(f.frame.isFullScreenMode());
    QTest::keyClick(viewport, Qt::Key_Return);
    QVERIFY(!f.frame.isFullScreenMode());
}

void FrameTest::menusHoldTheCommandsInOrder() {
    Fixture f;
    QStringList titles;
    QList<int> ids;
    QMap<int, QString> texts;
    // Separators and hidden items are left out, so the list is what a fresh window shows, in menu
    // order.
    for (QAction* menuAction : f.frame.menuBar()->actions()) {
        titles << menuAction->text();
        for (QAction* item : menuAction->menu()->actions()) {
            if (!item->isSeparator() && item->isVisible()) {
                ids << item->property(orvista::kCommandIdProperty).toInt();
                texts[ids.last()] = item->text();
            }
        }
    }
    QCOMPARE(titles, (QStringList{"&Файл", "&Вид", "&Управление", "&Видео", "&Обработка", "&Справка"}));
    // Compared in exact order across all menus, so moving an item or adding a visible one makes
    // this fail.
    QCOMPARE(ids, (QList<int>{57601, 57604, 57607, 57609, 57606, 57616, 57665, 32779, 32780, 32809, 32807,
                              32814, 32776, 32777, 59392, 59393, 32781, 32804, 32805, 32782, 32808, 32801,
                              32783, 32785, 32784, 32786, 32778, 32796, 32798, 32806, 57664}));
    // The text after the tab is the key the menu shows next to the item.
    QCOMPARE(texts[57601], QStringLiteral("&Открыть...\tCtrl+O"));
    QCOMPARE(texts[32785], QStringLiteral("Следующий кадр\tPgDn"));
    QCOMPARE(texts[57616], QStringLiteral("Открытые файлы"));
    QCOMPARE(texts[57664], QStringLiteral("&О программе Orvista..."));
    QCOMPARE(f.frame.action(32782)->statusTip(), QStringLiteral("Остановка или запуск видеопотока"));
    QCOMPARE(f.frame.action(57609)->toolTip(), QStringLiteral("Print Preview"));
    // The keys only the menu texts show have no accelerator.
    QVERIFY(f.frame.action(kFullScreen)->shortcut().isEmpty());
    QVERIFY(f.frame.action(kFullView)->shortcut().isEmpty());
}

void FrameTest::toolbarFollowsResource128() {
    Fixture f;
    QList<int> buttons;
    for (QAction* button : f.frame.toolbar().actions()) {
        // Separators are recorded as 0, so the gaps between button groups are compared by position
        // too.
        buttons << (button->isSeparator() ? 0 : button->property(orvista::kCommandIdProperty).toInt());
    }
    QCOMPARE(buttons, (QList<int>{57601, 57604, 32778, 32808, 0,     57607, 0,     32779, 32780, 32807, 0,
                                  32781, 32804, 32805, 0,     32782, 0,     32801, 32796, 0,     32783, 32785,
                                  32784, 32786, 32777, 32776, 0,     32809, 32806, 32798, 0,     57664}));
    QCOMPARE(f.frame.toolbar().iconSize(), QSize(32, 32));
    // One icon has to give a different image for the hot and disabled states, and the disabled one
    // is checked to be grey by sampling a single pixel where red equals green.
    QIcon icon = f.frame.action(kFileOpen)->icon();
    QImage normal = icon.pixmap(32, 32, QIcon::Normal).toImage();
    QImage hot = icon.pixmap(32, 32, QIcon::Active).toImage();
    QImage disabled = icon.pixmap(32, 32, QIcon::Disabled).toImage();
    QCOMPARE(normal.size(), QSize(32, 32));
    QVERIFY(normal != hot);
    QVERIFY(normal != disabled);
    QCOMPARE(qRed(disabled.pixel(16, 4)), qGreen(disabled.pixel(16, 4)));  // grey
}

void FrameTest::commandsNeverEnabled() {
    Fixture f;
    // Picture, two captured frames and a camera are all present, which turns most commands on;
    // these six must stay disabled all the same.
    f.open(writeColourBmp(f.folder.path(), 64, 32));
    f.document.frames().allocate(2, 64, 32, 24);
    f.document.frames().setCaptured(2);
    f.frame.view().cameraState().cameraPresent = true;
    for (int id :
         {kRecordVideo, kShowFrameRate, kCaptureWithSync, kFilePrint, kFilePrintPreview, kFilePrintSetup}) {
        QVERIFY2(!f.stateOf(id).enabled, qPrintable(QString::number(id)));
    }
}

void FrameTest::enablingFollowsTheState() {
    Fixture f;
    // A fresh window has no picture, frames or recent files, so only opening is possible.
    QVERIFY(!f.stateOf(kZoomIn).enabled);
    QVERIFY(!f.stateOf(kFileSaveAs).enabled);
    QVERIFY(!f.stateOf(kNextFrame).enabled);
    QVERIFY(!f.stateOf(kRecentFile1).enabled);
    QVERIFY(f.stateOf(kFileOpen).enabled);
    // The camera's commands wait for a camera module to drive them.
    QVERIFY(!f.stateOf(kStartStopStream).enabled);
    f.frame.view().cameraState().cameraPresent = true;
    // A present camera is not enough: a camera command also needs a handler registered with
    // setHandler before it is enabled.
    QVERIFY(!f.stateOf(kStartStopStream).enabled);  // no handler yet
    f.frame.setHandler(kStartStopStream, [] {});
    QVERIFY(f.stateOf(kStartStopStream).enabled);

    f.open(writeColourBmp(f.folder.path(), 64, 32));
    // Once a picture is loaded, zooming in is possible but zooming out is not, since the step is
    // still 0.
    QVERIFY(f.stateOf(kZoomIn).enabled);
    QVERIFY(!f.stateOf(kZoomOut).enabled);
    QVERIFY(f.stateOf(kFileSaveAs).enabled);
    QVERIFY(f.stateOf(kRecentFile1).enabled);
    // Idle: the event loop brings the actions up to date by itself.
    f.frame.view().zoomIn();
    QVERIFY(untilIdleMakes([&] { return f.frame.action(kZoomOut)->isEnabled(); }));
}

void FrameTest::pictureIsCentredWithBlackBands() {
    Fixture f;
    f.leaveFullScreen();
    f.open(writeColourBmp(f.folder.path(), 100, 60));
    // A successful open puts the file's path in the caption.
    QCOMPARE(f.frame.windowTitle(), f.files.toOpen + QStringLiteral(" - Orvista"));
    QWidget* viewport = f.frame.view().viewport();
    QImage shown = viewport->grab().toImage();
    // The picture is centred one pixel further on: in a viewport 798 wide, (798 − 100) / 2 + 1 =
    // 350.
    int left = (viewport->width() - 100) / 2 + 1;
    int top = (viewport->height() - 60) / 2 + 1;
    QCOMPARE(shown.pixel(left, top), qRgb(0, 255, 0));            // the top row, the right way up
    QCOMPARE(shown.pixel(left, top + 1), qRgb(255, 0, 0));        // left half red
    QCOMPARE(shown.pixel(left + 99, top + 59), qRgb(0, 0, 255));  // right half blue
    QCOMPARE(shown.pixel(left - 1, top + 30), qRgb(0, 0, 0));     // bands
    QCOMPARE(shown.pixel(left + 100, top + 30), qRgb(0, 0, 0));
    QCOMPARE(shown.pixel(left + 50, top - 1), qRgb(0, 0, 0));
    QCOMPARE(shown.pixel(left + 50, top + 60), qRgb(0, 0, 0));
    QCOMPARE(shown.pixel(0, 0), qRgb(0, 0, 0));

    // The view draws the picture's memory itself: what is written there (as the camera library writes
    // frames) is what the next paint shows.
    orvista::Picture& picture = *f.document.picture();
    // Writes blue 200, green 100, red 50 in byte order, which QImage reports as qRgb(50, 100,
    // 200).
    for (std::size_t i = 0; i < picture.pixelBytes(); i += 3) {
        picture.pixels()[i] = 200;  // blue
        picture.pixels()[i + 1] = 100;
        picture.pixels()[i + 2] = 50;
    }
    // No reload or update call is made before grabbing; the grab paints again from the changed
    // memory.
    shown = viewport->grab().toImage();
    QCOMPARE(shown.pixel(left, top), qRgb(50, 100, 200));
    QCOMPARE(shown.pixel(left + 99, top + 59), qRgb(50, 100, 200));
}

void FrameTest::zoomStepsAndFitMode() {
    Fixture f;
    f.leaveFullScreen();
    f.open(writeColourBmp(f.folder.path(), 100, 60));
    for (int press = 0; press < 4; ++press) {
        // The step stops at 3, so the fourth zoom in changes nothing, and the keypad plus below
        // does not raise it either.
        f.frame.runCommand(kZoomIn);  // the fourth is disabled
    }
    QCOMPARE(f.frame.view().zoom().step(), 3);
    QTest::keyClick(f.frame.view().viewport(), Qt::Key_Plus, Qt::KeypadModifier);
    QCOMPARE(f.frame.view().zoom().step(), 3);
    QImage shown = f.frame.view().viewport()->grab().toImage();
    // Zoomed pictures are drawn stretched from the viewport's corner at about 4 pixels per picture
    // pixel, so row 120 falls in picture row 30, which is red.
    QCOMPARE(shown.pixel(0, 1), qRgb(0, 255, 0));  // 4 × the top row, from the corner
    QCOMPARE(shown.pixel(0, 4 * 30), qRgb(255, 0, 0));

    // Keypad asterisk switches fit mode on; zooming out in fit mode brings up the fit-mode message
    // and leaves the step at 3.
    QTest::keyClick(f.frame.view().viewport(), Qt::Key_Asterisk, Qt::KeypadModifier);
    QVERIFY(f.frame.view().zoom().fit());
    QStringList boxes = answerModals([&] { f.frame.view().zoomOut(); }, {click(QMessageBox::Ok)});
    QCOMPARE(boxes, QStringList{QString::fromUtf8(orvista::kFitModeText)});
    QCOMPARE(f.frame.view().zoom().step(), 3);
    // Escape puts the zoom back to 1:1 and switches fit mode off.
    QTest::keyClick(f.frame.view().viewport(), Qt::Key_Escape);
    QCOMPARE(f.frame.view().zoom().step(), 0);
    QVERIFY(!f.frame.view().zoom().fit());
}

void FrameTest::pageUpIsTheNextFrame() {
    Fixture f;
    captureFrames(f.document, 3);
    QWidget* viewport = f.frame.view().viewport();
    // The pane shows captured, current and deleted counts; current is the frame index, starting at
    // 0.
    QCOMPARE(f.counters(), QStringLiteral(" кадров захвачено  - 3 , текущий кадр - 0 , кадров удалено - 0 "));
    // PageUp moves to the next frame, 0 to 1, whose grey is 20.
    QTest::keyClick(viewport, Qt::Key_PageUp);
    QCOMPARE(f.document.frames().current(), 1u);
    QCOMPARE(shownGrey(f.document), 20);
    QTest::keyClick(viewport, Qt::Key_PageDown);
    // PageDown goes back from 1 to 0 and then wraps round to the last frame, 2.
    QTest::keyClick(viewport, Qt::Key_PageDown);
    QCOMPARE(f.document.frames().current(), 2u);  // wrapped round
    QCOMPARE(shownGrey(f.document), 30);
    // The next-frame command wraps from the last frame, 2, back to 0.
    f.frame.runCommand(kNextFrame);
    QCOMPARE(f.document.frames().current(), 0u);
    QCOMPARE(f.counters(), QStringLiteral(" кадров захвачено  - 3 , текущий кадр - 0 , кадров удалено - 0 "));
}

void FrameTest::deletingFramesToTheLast() {
    Fixture f;
    captureFrames(f.document, 2);
    QWidget* viewport = f.frame.view().viewport();
    const QString confirm = QString::fromUtf8(orvista::kConfirmDeleteText);

    // Cancelled: nothing deleted.
    QCOMPARE(answerModals([&] { QTest::keyClick(viewport, Qt::Key_Delete); }, {click(QMessageBox::Cancel)}),
             QStringList{confirm});
    // Cancel in the confirmation box leaves the frame set untouched.
    QCOMPARE(f.document.frames().deleted(), 0u);

    QCOMPARE(answerModals([&] { QTest::keyClick(viewport, Qt::Key_Delete); }, {click(QMessageBox::Ok)}),
             QStringList{confirm});
    // Confirming deletes the current frame 0; the current index moves to slot 1, whose grey is 20,
    // so indices stay slot numbers.
    QCOMPARE(f.document.frames().deleted(), 1u);
    QCOMPARE(f.document.frames().current(), 1u);
    QCOMPARE(shownGrey(f.document), 20);

    // Deleting the only remaining frame asks for confirmation and then reports that all frames are
    // gone, so two boxes are answered.
    QStringList boxes = answerModals([&] { f.frame.runCommand(kDeleteFrame); },
                                     {click(QMessageBox::Ok), click(QMessageBox::Ok)});
    QCOMPARE(boxes, (QStringList{confirm, QStringLiteral("Вы удалили все кадры")}));
    // With no frames left there is no picture, and the view paints black.
    QVERIFY(f.document.picture() == nullptr);
    QCOMPARE(f.document.frames().captured(), 0u);
    QImage shown = viewport->grab().toImage();
    QCOMPARE(shown.pixel(shown.width() / 2, shown.height() / 2), qRgb(0, 0, 0));

    // With nothing left, Delete shows a single message and asks no confirmation.
    boxes = answerModals([&] { QTest::keyClick(viewport, Qt::Key_Delete); }, {click(QMessageBox::Ok)});
    QCOMPARE(boxes, QStringList{QStringLiteral("You already deleted all frames")});
}

void FrameTest::fullViewWindowSizes_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("window");
    // The window keeps the picture's shape within 600 × 450 at (10, 80): 1280 × 1024 scales by 450
    // / 1024 to 562.5, which becomes 562 × 450, and 2000 × 1000 scales by 600 / 2000 to 600 × 300.
    QTest::newRow("1280 x 1024") << QSize(1280, 1024) << QRect(10, 80, 562, 450);
    QTest::newRow("2000 x 1000") << QSize(2000, 1000) << QRect(10, 80, 600, 300);
}

void FrameTest::fullViewWindowSizes() {
    QFETCH(QSize, picture);
    QFETCH(QRect, window);
    Fixture f;
    f.open(writeColourBmp(f.folder.path(), picture.width(), picture.height()));
    f.frame.runCommand(kFullView);
    orvista::PopupWindow* fullView = f.frame.view().fullView();
    QVERIFY(fullView);
    QCOMPARE(fullView->windowTitle(), QStringLiteral("Окно полного обзора"));
    QCOMPARE(fullView->frameGeometry(), window);
    // While the full view is open, its command is enabled and checked.
    QCOMPARE(f.stateOf(kFullView), (orvista::CommandUpdate{true, true}));
    // It shows the document's picture, stretched over its whole client area at zoom 1, as soon as the
    // view has painted again.
    QImage shown;
    // Retries until the window has received the picture, since that waits for the view's next
    // paint; the red left half marks that it has.
    QTRY_VERIFY((shown = fullView->grab().toImage()).pixel(2, shown.height() / 2) == qRgb(255, 0, 0));
    QCOMPARE(shown.pixel(2, shown.height() / 2), qRgb(255, 0, 0));
    QCOMPARE(shown.pixel(shown.width() - 2, shown.height() / 2), qRgb(0, 0, 255));
}

void FrameTest::fullViewZoomAndPanning() {
    Fixture f;
    // A 1280 × 1024 picture opens a 562 × 450 full view, as in the rows above.
    f.open(writeColourBmp(f.folder.path(), 1280, 1024));
    f.frame.runCommand(kFullView);
    orvista::PopupWindow* fullView = f.frame.view().fullView();
    QTRY_VERIFY(fullView->grab().toImage().pixel(2, 200) == qRgb(255, 0, 0));  // the view painted
    // Keypad plus doubles the zoom, making the picture 2560 pixels wide, wider than the window, so
    // it pans across.
    QTest::keyClick(fullView, Qt::Key_Plus, Qt::KeypadModifier);
    QCOMPARE(fullView->layout().zoom(), 2);
    fullView->repaint();
    QVERIFY(fullView->layout().scrollsAcross());
    // Dragging from (300, 200) to (100, 100) pans by the distance moved: 200 across and 100 down.
    QTest::mousePress(fullView, Qt::LeftButton, {}, QPoint(300, 200));
    QTest::mouseMove(fullView, QPoint(100, 100));
    QCOMPARE(fullView->layout().panX(), 200);
    QCOMPARE(fullView->layout().panY(), 100);
    // A drag far past the edge is clamped, so the pan stops where the picture's right edge meets
    // the window's.
    QTest::mouseMove(fullView, QPoint(-5000, -5000));
    QCOMPARE(fullView->layout().panX(), 2560 - fullView->width());
    QTest::mouseRelease(fullView, Qt::LeftButton, {}, QPoint(-5000, -5000));
    // Right of the picture's middle at 2×: blue.
    QImage shown = fullView->grab().toImage();
    QCOMPARE(shown.pixel(shown.width() / 2, shown.height() / 2), qRgb(0, 0, 255));
    // Zooming back out to 1 also resets the pan to 0.
    QTest::keyClick(fullView, Qt::Key_Minus, Qt::KeypadModifier);
    QCOMPARE(fullView->layout().zoom(), 1);
    QCOMPARE(fullView->layout().panX(), 0);
}

void FrameTest::closingTheFullViewTellsTheView() {
    Fixture f;
    f.open(writeColourBmp(f.folder.path(), 64, 64));
    f.frame.runCommand(kFullView);
    // Opening the full view gives the view a message window, which is how the closing notice
    // reaches it.
    QVERIFY(f.frame.view().messageWindow() != 0);
    f.frame.view().fullView()->close();
    // The closing message travels through the view's message window.
    QTRY_VERIFY(!f.frame.viewerState().fullViewOpen);
    QVERIFY(f.frame.view().fullView() == nullptr);
    // Afterwards the command toggles again: the first run opens a new full view and the second
    // closes it.
    f.frame.runCommand(kFullView);
    QVERIFY(f.frame.view().fullView());
    f.frame.runCommand(kFullView);  // toggled off
    QVERIFY(f.frame.view().fullView() == nullptr);
    QVERIFY(!f.frame.viewerState().fullViewOpen);
}

void FrameTest::unreadableFileChangesNothing() {
    Fixture f;
    QString good = writeColourBmp(f.folder.path(), 64, 32);
    f.open(good);
    const orvista::Picture* before = f.document.picture();
    QString bad = f.folder.filePath(QStringLiteral("bad.bmp"));
    QFile file(bad);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file starts like a BMP but holds no valid picture, so reading it fails.
    file.write("BM not really");
    file.close();
    // A failed open shows one message naming the file and leaves the document's picture, the
    // caption and the recent-file list as they were.
    QStringList boxes = answerModals([&] { f.open(bad); }, {click(QMessageBox::Ok)});
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes[0].contains(QStringLiteral("bad.bmp")));
    QCOMPARE(f.document.picture(), before);
    QCOMPARE(f.frame.windowTitle(), good + QStringLiteral(" - Orvista"));
    QCOMPARE(f.frame.recentFiles().files(), QStringList{good});
}

void FrameTest::saveAndSaveAll() {
    Fixture f;
    f.open(writeColourBmp(f.folder.path(), 64, 32));
    f.files.toSave = f.folder.filePath(QStringLiteral("saved.bmp"));
    f.frame.runCommand(kFileSaveAs);
    // Save As asks the chooser with an empty title.
    QCOMPARE(f.files.saveTitles, QStringList{QString()});
    // QImage reads the saved file top-down, so row 0 is green and row 1 is the first red row.
    QCOMPARE(QImage(f.files.toSave).pixel(0, 1), qRgb(255, 0, 0));
    QCOMPARE(f.frame.windowTitle(), f.files.toSave + QStringLiteral(" - Orvista"));

    // Five frames, with frame 1 made current and then deleted, leave slots 0, 2, 3 and 4.
    captureFrames(f.document, 5);
    f.document.frames().next();
    QCOMPARE(answerModals([&] { f.frame.runCommand(kDeleteFrame); }, {click(QMessageBox::Ok)}).size(), 1);
    QDir(f.folder.path()).mkdir(QStringLiteral("set.1"));
    // The first name is asked with its own prompt; each frame is saved as the name's stem, an
    // underscore and its slot number, so the deleted slot 1 is skipped. The dot in the folder name
    // is not taken for an extension.
    f.files.toSave = f.folder.filePath(QStringLiteral("set.1/frame.bmp"));
    QString title = f.frame.windowTitle();
    f.frame.runCommand(kSaveAllFrames);
    QCOMPARE(f.files.saveTitles.last(), QStringLiteral("Введите имя первого файла для сохранения"));
    QCOMPARE(QDir(f.folder.filePath(QStringLiteral("set.1"))).entryList(QDir::Files),
             (QStringList{"frame_0.bmp", "frame_2.bmp", "frame_3.bmp", "frame_4.bmp"}));
    // Saving all frames leaves the caption as it was, while Save As above moved it to the new
    // path.
    QCOMPARE(f.frame.windowTitle(), title);
}

void FrameTest::failedSaveSaysSo() {
    Fixture f;
    f.open(writeColourBmp(f.folder.path(), 64, 32));
    // The folder gone does not exist, so the save fails, one message naming the file appears, and
    // the caption does not take the new name.
    f.files.toSave = f.folder.filePath(QStringLiteral("gone/saved.bmp"));
    QStringList boxes = answerModals([&] { f.frame.runCommand(kFileSaveAs); }, {click(QMessageBox::Ok)});
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes[0].contains(QStringLiteral("saved.bmp")));
    QVERIFY(!f.frame.windowTitle().contains(QStringLiteral("saved.bmp")));

    captureFrames(f.document, 2);
    // Save All into the same missing folder fails too, and its single message names saved_1.bmp.
    boxes = answerModals([&] { f.frame.runCommand(kSaveAllFrames); }, {click(QMessageBox::Ok)});
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes[0].contains(QStringLiteral("saved_1.bmp")));
}

void FrameTest::recentFiles() {
    QStringList opened;
    {
        Fixture f;
        // Five pictures 8, 16, 24, 32 and 40 wide are opened in turn.
        for (int i = 1; i <= 5; ++i) {
            opened << writeColourBmp(f.folder.path(), 8 * i, 8);
            f.open(opened.last());
        }
        // The list keeps the four newest, newest first, so the first file opened drops out.
        QCOMPARE(f.frame.recentFiles().files(), (QStringList{opened[4], opened[3], opened[2], opened[1]}));
        QCOMPARE(f.frame.action(kRecentFile1)->text(), QStringLiteral("&1 ") + opened[4]);
        QVERIFY(f.frame.action(kRecentFile1 + 3)->isVisible());
        // The third entry is opened[2], 24 wide; reopening it moves it to the front of the list
        // and to File1 in the settings.
        f.frame.runCommand(kRecentFile1 + 2);
        QCOMPARE(f.document.picture()->width(), 24);
        QCOMPARE(f.frame.recentFiles().files().first(), opened[2]);
        QSettings& settings = f.settings;
        QCOMPARE(settings.value(QStringLiteral("Recent File List/File1")).toString(), opened[2]);
        // Only four entries are stored, so there is no File5 key.
        QVERIFY(!settings.contains(QStringLiteral("Recent File List/File5")));
    }
}

void FrameTest::acceleratorsRunTheirCommands() {
    Fixture f;
    f.leaveFullScreen();
    // Shortcuts reach the window only while it is active, so the test waits for that before
    // pressing keys.
    f.frame.activateWindow();
    QTRY_VERIFY(f.frame.isActiveWindow());
    QTest::keyClick(&f.frame, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(f.files.opens, 1);
    // The menu shows this key for full screen, but pressing it does nothing.
    QTest::keyClick(&f.frame, Qt::Key_F, Qt::ControlModifier);  // shown in the menu, but no accelerator
    QVERIFY(!f.frame.isFullScreenMode());
}

void FrameTest::aboutBox() {
    Fixture f;
    bool checked = false;
    // opensModal runs the command and inspects the modal it opens; setting checked inside shows
    // that the inspection really ran.
    QVERIFY(opensModal([&] { f.frame.runCommand(kAppAbout); },
                       [&](QWidget& about) {
                           QCOMPARE(about.windowTitle(), QStringLiteral("О программе Orvista"));
                           QList<QLabel*> labels = about.findChildren<QLabel*>();
                           QStringList texts;
                           for (QLabel* label : labels) {
                               texts << label->text();
                           }
                           QVERIFY(texts.contains(QStringLiteral("Orvista, Версия 4.09r")));
                           QVERIFY(about.findChildren<QPushButton*>().isEmpty());
                           // The expected size is 132 × 68 dialog units converted to pixels with
                           // the box's own base units.
                           qtshared::Rect size = qtshared::dialogUnitsToPixels(
                               {0, 0, 132, 68}, qtshared::dialogBaseUnits(about));
                           QCOMPARE(about.size(), QSize(size.width, size.height));
                           checked = true;
                       }));
    QVERIFY(checked);
}

QTEST_MAIN(FrameTest)
#include "frame_test.moc"
