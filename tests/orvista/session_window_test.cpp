// The session window with the main window and its view on the offscreen platform: opening it from the
// view, its toolbar and edits, the information dialog, captures by button and by interval (on a timer
// the test ticks), stepping, deleting, the overlay, the comment edits and closing with the warning.
#include <QtTest>

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>
#include <cstring>

#include "dialog_controls.h"
#include "main_frame.h"
#include "manual_timer.h"
#include "session/interval_capture.h"
#include "session_info_dialog.h"
#include "session_window.h"
#include "warning_dialog.h"

using namespace orvista::session_command;
using orvista::SessionEdit;
using orvista::SessionWindow;
using qtsharedtest::answerModals;
using qtsharedtest::control;

namespace {

QList<int> hms(const orvista::session::ElapsedTime& time) {
    return {time.hours, time.minutes, time.seconds};
}

constexpr int kWidth = 160;
constexpr int kHeight = 120;

class FixedFiles : public orvista::FileChooser {
public:
    QString openPath(QWidget*) override { return {}; }
    QString savePath(QWidget*, const QString&) override { return {}; }
};

std::function<void(QWidget&)> clickControl(int controlId) {
    return [controlId](QWidget& modal) { control<QPushButton>(modal, controlId)->click(); };
}
const std::function<void(QWidget&)> kYes = clickControl(1);
const std::function<void(QWidget&)> kCancel = clickControl(2);

// Fills the information dialog with a name and confirms it.
std::function<void(QWidget&)> confirmInformation(const QString& name) {
    return [name](QWidget& modal) {
        control<QLineEdit>(modal, orvista::kSessionNameId)->setText(name);
        control<QPushButton>(modal, 1)->click();
    };
}

struct Fixture {
    QTemporaryDir folder;
    QSettings settings{folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    orvista::Document document;
    FixedFiles files;
    orvista::MainFrame frame{document, files, settings};
    QDateTime now{QDate(2026, 12, 17), QTime(9, 59, 50)};
    ManualTimer* timer = nullptr;
    QString chosenFolder;  // what the folder dialog gives: none
    int width;
    int height;

    explicit Fixture(int pictureWidth = kWidth, int pictureHeight = kHeight)
        : width(pictureWidth), height(pictureHeight) {
        frame.view().cameraState().cameraPresent = true;
        frame.view().sessionClock = [this] { return now; };
        frame.view().sessionTimer = [this] {
            auto made = std::make_unique<ManualTimer>();
            timer = made.get();
            return made;
        };
        showPicture(1);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
    }
    // The document shows a colour picture whose grey level tells the frames apart.
    void showPicture(int value) {
        if (!document.picture()) {
            QVERIFY(document.setPictureFormat(width, height, 24));
            QVERIFY(document.createPicture());
        }
        std::memset(document.picture()->pixels(), 20 * value, document.picture()->pixelBytes());
    }
    SessionWindow* window() { return frame.view().sessionWindow(); }
    void open() {
        frame.runCommand(orvista::command::kSessionWindow);
        QVERIFY(window());
        prepare();
    }
    // The open window asks the test for its folder and does not process saved frames.
    void prepare() {
        window()->chooseFolder = [this](QWidget*) { return chosenFolder; };
        window()->processing = {[] { return false; }, {}};
    }
    // The "Готовые" folder's BMP files, by name.
    QStringList savedFiles() {
        return QDir(chosenFolder + QStringLiteral("/Готовые"))
            .entryList({QStringLiteral("*.bmp")}, QDir::Files, QDir::Name);
    }
    void setInformation(const QString& name = QStringLiteral("Опыт")) {
        QStringList seen =
            answerModals([&] { window()->runCommand(kInformation); }, {confirmInformation(name)});
        QCOMPARE(seen, QStringList{QStringLiteral("Информация о сессии")});
    }
    // Captures the picture of value `value` at `time` as the capture message does.
    void capture(int value, const QTime& time) {
        showPicture(value);
        now = QDateTime(now.date(), time);
        frame.view().captureIntoSession();
    }
    int shownValue() { return window()->picture()->pixels()[0] / 20; }
    bool enabled(int id) {
        window()->updateCommands();
        return window()->action(id)->isEnabled();
    }
};

}  // namespace

class SessionWindowTest : public QObject {
    Q_OBJECT

private slots:
    void opensWithItsToolbar();
    void captureIsDisabledBeforeTheInformationIsSet();
    void informationDialogKeepsItsTexts();
    void captureButtonAddsFramesWithElapsedTime();
    void theCaptureAfterTheFiftiethDoesNothing();
    void deletingTheMiddleOfThreeShowsTheFormerThird();
    void overlayShowsFiveLines();
    void screenshotOfThreeFrames();
    void aPictureOfAnotherFormatIsNotTaken();
    void intervalCaptureOfTwentyCountsDownToZero();
    void rulerUnitEditCopiesTheCommentIntoTheCurrentFrame();
    void closingAsksAndCancelKeepsTheWindow();
    void quittingClosesWithoutAsking();
    void aWindowOpenedBeforeTheOldOnesClosingMessageTakesFrames();
    void saveAllWritesTheFramesIntoTheChosenFolder();
    void savingWithoutAFolderSaysTheInformationIsMissing();
    void newInformationEmptiesTheSessionAfterTheWarning();
};

void SessionWindowTest::opensWithItsToolbar() {
    Fixture f;
    QVERIFY(!f.frame.viewerState().side.sessionOpen);
    f.open();
    QVERIFY(f.frame.viewerState().side.sessionOpen);
    QCOMPARE(f.window()->windowTitle(), QStringLiteral("Окно сессии"));
    QCOMPARE(f.window()->picture()->width(), kWidth);
    QCOMPARE(f.window()->session().frameCount(), 0);  // opening takes no frame

    QToolBar& toolbar = f.window()->toolbar();
    QVERIFY(toolbar.isWindow());
    QCOMPARE(toolbar.windowTitle(), QStringLiteral("Управление сессией"));
    QCOMPARE(toolbar.pos(), QPoint(20, 670));
    // The buttons in resource order; 0 a separator; the two wide separators hold the edits.
    QList<int> order;
    QList<int> widths;
    for (QAction* item : toolbar.actions()) {
        if (item->isSeparator()) {
            order << 0;
        } else if (QWidget* held = toolbar.widgetForAction(item);
                   held && !item->property("commandId").isValid()) {
            order << held->property("commandId").toInt();
            widths << held->width();
        } else {
            order << item->property("commandId").toInt();
        }
    }
    QCOMPARE(order, (QList<int>{kInformation, kCapture, 0, kOverlay, kRuler, kRulerEdits, kZoomIn, kZoomOut,
                                0, kPrevious, kNext, kDelete, kSaveAll, 0, kInterval, kIntervalEdits}));
    QCOMPARE(widths, (QList<int>{116, 164}));
    QCOMPARE(f.window()->action(kCapture)->toolTip(), QStringLiteral(" Захватить кадр"));
    QCOMPARE(f.window()->edit(SessionEdit::Interval).text(), QStringLiteral("1"));
    QCOMPARE(f.window()->edit(SessionEdit::Number).text(), QStringLiteral("20"));
    QCOMPARE(f.window()->edit(SessionEdit::IntervalLabel).text(), QStringLiteral("интервал, с"));
    QCOMPARE(f.window()->edit(SessionEdit::Comment).geometry(), QRect(8, 20, 100, 18));
    QCOMPARE(f.window()->edit(SessionEdit::Number).geometry(), QRect(108, 20, 48, 18));
    for (SessionEdit which : {SessionEdit::RulerScale, SessionEdit::RulerUnit, SessionEdit::Comment}) {
        QVERIFY(!f.window()->edit(which).isEnabled());
    }
    // Without "defaultrule.bmp" in the working folder there is no ruler.
    QVERIFY(!f.enabled(kRuler));
}

void SessionWindowTest::captureIsDisabledBeforeTheInformationIsSet() {
    Fixture f;
    f.open();
    QVERIFY(!f.enabled(kCapture));
    QVERIFY(!f.enabled(kInterval));
    QVERIFY(f.enabled(kInformation));
    // The capture message only opens the window: no frame while the session is not set.
    f.capture(2, QTime(10, 0, 0));
    QCOMPARE(f.window()->session().frameCount(), 0);
    f.window()->runCommand(kCapture);  // refused by its rule
    QCoreApplication::processEvents();
    QCOMPARE(f.window()->session().frameCount(), 0);

    f.setInformation();
    QVERIFY(f.window()->session().isSet());
    QVERIFY(f.enabled(kCapture));
    QVERIFY(f.enabled(kInterval));
    QVERIFY(!f.enabled(kSaveAll));  // no frames yet
}

void SessionWindowTest::informationDialogKeepsItsTexts() {
    Fixture f;
    f.open();
    f.setInformation(QStringLiteral("Первая"));
    QString shownName;
    bool listDisabled = false;
    QStringList entries;
    int selected = -1;
    // Showing it again (after the warning) shows the kept texts; "Отмена" keeps them.
    answerModals([&] { f.window()->runCommand(kInformation); },
                 {kYes, [&](QWidget& modal) {
                      shownName = control<QLineEdit>(modal, orvista::kSessionNameId)->text();
                      auto* list = control<QComboBox>(modal, orvista::kSessionField4Id);
                      listDisabled = !list->isEnabled();
                      for (int i = 0; i < list->count(); ++i) {
                          entries << list->itemText(i);
                      }
                      selected = list->currentIndex();
                      control<QLineEdit>(modal, orvista::kSessionNameId)->setText(QStringLiteral("Другая"));
                      control<QPushButton>(modal, 2)->click();
                  }});
    QCOMPARE(shownName, QStringLiteral("Первая"));
    QVERIFY(listDisabled);
    QCOMPARE(entries, (QStringList{QString(), QString()}));
    QCOMPARE(selected, 1);
    QCOMPARE(f.window()->information().name, QStringLiteral("Первая"));
    QVERIFY(f.window()->information().field4.isEmpty());
}

void SessionWindowTest::captureButtonAddsFramesWithElapsedTime() {
    Fixture f;
    f.open();
    f.setInformation();
    f.showPicture(3);
    f.window()->runCommand(kCapture);  // posts the capture message to the view
    QTRY_COMPARE(f.window()->session().frameCount(), 1);
    QCOMPARE(f.shownValue(), 3);
    QVERIFY(f.window()->edit(SessionEdit::Comment).isEnabled());
    // Across the hour: 09:59:50 to 10:00:05.
    f.capture(4, QTime(10, 0, 5));
    const orvista::SessionModel& session = f.window()->session();
    QCOMPARE(session.frameCount(), 2);
    QCOMPARE(session.current(), 1);
    QCOMPARE(hms(session.frame(1).elapsed), (QList<int>{0, 0, 15}));
    QCOMPARE(session.frame(1).captureTime.time(), QTime(10, 0, 5));
    QCOMPARE(f.shownValue(), 4);
    QVERIFY(f.enabled(kPrevious));
    QVERIFY(!f.enabled(kNext));
    f.window()->runCommand(kPrevious);
    QCOMPARE(f.shownValue(), 3);
    QVERIFY(f.enabled(kNext));
    f.window()->runCommand(kNext);
    QCOMPARE(f.shownValue(), 4);
    // Zoom 1 to 5 and back.
    QVERIFY(!f.enabled(kZoomOut));
    for (int step = 0; step < 6; ++step) {
        f.window()->runCommand(kZoomIn);
    }
    QCOMPARE(f.window()->layout().zoom(), 5);
    QVERIFY(!f.enabled(kZoomIn));
    f.window()->runCommand(kZoomOut);
    QCOMPARE(f.window()->layout().zoom(), 4);
}

void SessionWindowTest::theCaptureAfterTheFiftiethDoesNothing() {
    Fixture f;
    f.open();
    f.setInformation();
    for (int i = 0; i < 50; ++i) {
        f.capture(i % 10, QTime(11, 0, i % 60));
    }
    QCOMPARE(f.window()->session().frameCount(), 50);
    f.capture(12, QTime(11, 59, 0));
    QCOMPARE(f.window()->session().frameCount(), 50);
    QCOMPARE(f.window()->session().current(), 49);
    QCOMPARE(int(f.window()->session().frame(49).pixels[0]), 20 * (49 % 10));
}

void SessionWindowTest::deletingTheMiddleOfThreeShowsTheFormerThird() {
    Fixture f;
    f.open();
    f.setInformation();
    f.capture(1, QTime(10, 0, 0));
    f.capture(2, QTime(10, 0, 10));
    f.capture(3, QTime(10, 0, 20));
    f.window()->runCommand(kPrevious);
    QCOMPARE(f.shownValue(), 2);
    f.window()->runCommand(kDelete);
    const orvista::SessionModel& session = f.window()->session();
    QCOMPARE(session.frameCount(), 2);
    QCOMPARE(session.current(), 1);
    QCOMPARE(f.shownValue(), 3);
    QCOMPARE(hms(session.currentFrame().elapsed), (QList<int>{0, 0, 20}));
    // The last two go; the picture turns black.
    f.window()->runCommand(kDelete);
    QCOMPARE(f.shownValue(), 1);
    f.window()->runCommand(kDelete);
    QCOMPARE(session.frameCount(), 0);
    QCOMPARE(int(f.window()->picture()->pixels()[0]), 0);
    QVERIFY(!f.enabled(kDelete));
}

void SessionWindowTest::overlayShowsFiveLines() {
    Fixture f;
    f.open();
    f.setInformation();
    auto blueTextPixels = [&] {
        QImage shot = f.window()->grab().toImage();
        int blue = 0;
        for (int y = 0; y < std::min(shot.height(), 90); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                QColor pixel = shot.pixelColor(x, y);
                blue += pixel.blue() > 200 && pixel.red() < 80 && pixel.green() < 80 ? 1 : 0;
            }
        }
        return blue;
    };
    QCOMPARE(blueTextPixels(), 0);  // no frames: no overlay
    f.capture(5, QTime(10, 0, 0));
    QVERIFY(blueTextPixels() > 50);
    f.window()->runCommand(kOverlay);
    f.window()->updateCommands();
    QVERIFY(!f.window()->action(kOverlay)->isChecked());
    QCOMPARE(blueTextPixels(), 0);
}

// Not a check: with ORVISTA_SESSION_SCREENSHOT naming a PNG file, a session window of three 640 × 480
// frames with the overlay, on the whole screen with its toolbar, for a person to look at (under Xvfb).
void SessionWindowTest::screenshotOfThreeFrames() {
    QString path = qEnvironmentVariable("ORVISTA_SESSION_SCREENSHOT");
    if (path.isEmpty()) {
        QSKIP("ORVISTA_SESSION_SCREENSHOT names no file");
    }
    Fixture f(640, 480);
    f.open();
    f.setInformation();
    orvista::Picture& picture = *f.document.picture();
    for (int frame = 0; frame < 3; ++frame) {
        // Colour bands that move with the frame, over a grey ramp.
        for (int row = 0; row < picture.height(); ++row) {
            std::uint8_t* bgr = picture.bottomUpRow(row);
            for (int x = 0; x < picture.width(); ++x) {
                bool band = ((x + 80 * frame) / 80) % 2 == 0;
                bgr[3 * x] = static_cast<std::uint8_t>(band ? 200 : row / 2);
                bgr[3 * x + 1] = static_cast<std::uint8_t>(row / 2);
                bgr[3 * x + 2] = static_cast<std::uint8_t>(band ? row / 2 : 220);
            }
        }
        f.window()->edit(SessionEdit::Comment).setText(QStringLiteral("кадр %1").arg(frame + 1));
        f.now = f.now.addSecs(35);
        f.frame.view().captureIntoSession();
    }
    // Idle (the loop blocks) so that the toolbar shows its commands' states.
    QEventLoop idle;
    QTimer::singleShot(300, &idle, &QEventLoop::quit);
    idle.exec();
    QVERIFY(f.window()->screen()->grabWindow(0).save(path));
}

void SessionWindowTest::aPictureOfAnotherFormatIsNotTaken() {
    Fixture f;
    f.open();
    f.setInformation();
    f.capture(1, QTime(10, 0, 0));
    // The camera's format changed: a bigger grey picture.
    QVERIFY(f.document.setPictureFormat(2 * kWidth, 2 * kHeight, 8));
    QVERIFY(f.document.createPicture());
    std::memset(f.document.picture()->pixels(), 200, f.document.picture()->pixelBytes());
    f.frame.view().captureIntoSession();
    QCOMPARE(f.window()->session().frameCount(), 1);
    QCOMPARE(f.window()->picture()->width(), kWidth);
    QCOMPARE(f.shownValue(), 1);
}

void SessionWindowTest::intervalCaptureOfTwentyCountsDownToZero() {
    Fixture f;
    f.chosenFolder = f.folder.filePath(QStringLiteral("Серия"));
    f.open();
    f.setInformation();
    QVERIFY(f.timer);
    f.window()->runCommand(kInterval);
    QVERIFY(f.window()->intervalMode());
    QCOMPARE(f.timer->period, 1000u);
    QVERIFY(f.enabled(kInterval));
    QVERIFY(f.window()->action(kInterval)->isChecked());
    QVERIFY(!f.enabled(kCapture));
    QVERIFY(!f.enabled(kInformation));
    QVERIFY(!f.window()->edit(SessionEdit::Number).isEnabled());
    for (int tick = 1; tick <= 20; ++tick) {
        f.showPicture(tick % 10);
        f.now = f.now.addSecs(1);
        f.timer->fire();  // sends the capture message: the frame is there when it returns
        QCOMPARE(f.window()->edit(SessionEdit::Number).text(), QString::number(20 - tick));
        QCOMPARE(f.shownValue(), tick % 10);
        // Saved at once, under the one slot the series writes over.
        QCOMPARE(f.savedFiles().size(), tick);
    }
    QVERIFY(f.savedFiles().contains(QStringLiteral("Опыт_1__0_0_19.bmp")));
    // Every timed frame replaced the one before.
    QCOMPARE(f.window()->session().frameCount(), 1);
    // The first timed frame started the session: the last came 19 seconds after it.
    QCOMPARE(hms(f.window()->session().currentFrame().elapsed), (QList<int>{0, 0, 19}));
    QVERIFY(f.window()->intervalMode());
    f.timer->fire();
    QVERIFY(!f.window()->intervalMode());
    QVERIFY(!f.timer->running);
    QVERIFY(f.enabled(kCapture));
    QVERIFY(f.window()->edit(SessionEdit::Number).isEnabled());
    // The number now reads 0: the next start does nothing until a number is entered.
    f.window()->runCommand(kInterval);
    QVERIFY(!f.window()->intervalMode());
}

void SessionWindowTest::rulerUnitEditCopiesTheCommentIntoTheCurrentFrame() {
    QTemporaryDir working;
    QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(working.path()));
    {
        std::unique_ptr<orvista::Picture> ruler =
            orvista::Picture::create(*orvista::pictureHeaderFor(8, 8, 8));
        QVERIFY(orvista::writePicture(*ruler, QStringLiteral("defaultrule.bmp")).ok);
    }
    Fixture f;
    f.open();
    QDir::setCurrent(previous);
    f.setInformation();
    QLineEdit& comment = f.window()->edit(SessionEdit::Comment);
    QLineEdit& unit = f.window()->edit(SessionEdit::RulerUnit);
    comment.setText(QStringLiteral("один"));
    f.capture(1, QTime(10, 0, 0));
    comment.setText(QStringLiteral("два"));  // edits the current frame's comment
    f.capture(2, QTime(10, 0, 1));
    comment.setText(QStringLiteral("три"));
    f.window()->runCommand(kPrevious);
    const orvista::SessionModel& session = f.window()->session();
    QCOMPARE(session.currentFrame().comment, QStringLiteral("два"));

    QVERIFY(f.enabled(kRuler));
    QVERIFY(!unit.isEnabled());
    f.window()->runCommand(kRuler);
    QVERIFY(f.window()->rulerOn());
    f.window()->updateCommands();
    QVERIFY(unit.isEnabled());
    QVERIFY(f.window()->edit(SessionEdit::RulerScale).isEnabled());
    QTest::keyClicks(&unit, QStringLiteral("mm"));  // typed (Qt Test types Latin-1 only)
    QCOMPARE(unit.text(), QStringLiteral("mm"));
    QCOMPARE(session.currentFrame().comment, QStringLiteral("три"));
    QCOMPARE(session.frame(1).comment, QStringLiteral("три"));
    f.window()->runCommand(kRuler);
    f.window()->updateCommands();
    QVERIFY(!unit.isEnabled());
}

void SessionWindowTest::closingAsksAndCancelKeepsTheWindow() {
    Fixture f;
    f.open();
    f.setInformation();
    f.capture(1, QTime(10, 0, 0));
    f.capture(2, QTime(10, 0, 1));
    QStringList seen = answerModals([&] { f.frame.runCommand(orvista::command::kSessionWindow); }, {kCancel});
    QCOMPARE(seen, QStringList{QString::fromUtf8(orvista::kLossWarningText)});
    QCoreApplication::processEvents();
    QVERIFY(f.window());
    QVERIFY(f.window()->isVisible());
    QCOMPARE(f.window()->session().frameCount(), 2);
    QVERIFY(f.frame.viewerState().side.sessionOpen);

    seen = answerModals([&] { f.frame.runCommand(orvista::command::kSessionWindow); }, {kYes});
    QCOMPARE(seen.size(), 1);
    QTRY_VERIFY(!f.window());
    QTRY_VERIFY(!f.frame.viewerState().side.sessionOpen);
}

void SessionWindowTest::quittingClosesWithoutAsking() {
    Fixture f;
    f.open();
    f.setInformation();
    f.capture(1, QTime(10, 0, 0));
    // The application quitting (on SIGTERM too) closes every window; nobody is there to answer.
    bool closed = false;
    QVERIFY(!qtsharedtest::opensModal([&] { closed = f.window()->close(); }));
    QVERIFY(closed);
    QTRY_VERIFY(!f.window());
}

void SessionWindowTest::aWindowOpenedBeforeTheOldOnesClosingMessageTakesFrames() {
    Fixture f;
    f.open();
    f.window()->close();  // no session: closes at once
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!f.window());
    // A capture message that was queued before the closing message opens a new window.
    f.frame.view().captureIntoSession();
    QVERIFY(f.window());
    // The old window's closing message arrives after the new window opened.
    QTRY_VERIFY(!f.frame.viewerState().side.sessionOpen);
    f.prepare();
    f.setInformation();
    f.capture(3, QTime(12, 0, 0));
    QCOMPARE(f.window()->session().frameCount(), 1);
    QVERIFY(f.frame.viewerState().side.sessionOpen);
}

void SessionWindowTest::saveAllWritesTheFramesIntoTheChosenFolder() {
    Fixture f;
    f.chosenFolder = f.folder.filePath(QStringLiteral("Наблюдение"));
    f.open();
    f.setInformation(QStringLiteral("Опыт"));
    QCOMPARE(f.window()->sessionFolder(), f.chosenFolder + QLatin1Char('/'));
    QVERIFY(QFile::exists(f.chosenFolder + QStringLiteral("/Наблюдение.txt")));
    f.window()->edit(SessionEdit::Comment).setText(QStringLiteral("один"));
    f.capture(1, QTime(12, 0, 0));
    f.window()->edit(SessionEdit::Comment).setText(QStringLiteral("два"));  // frame 1's comment too
    f.capture(2, QTime(12, 1, 5));
    QVERIFY(f.savedFiles().isEmpty());  // capturing writes nothing
    f.window()->runCommand(kSaveAll);
    QCOMPARE(f.savedFiles(),
             (QStringList{QStringLiteral("Опыт_1_два_0_0_0.bmp"), QStringLiteral("Опыт_2_два_0_1_5.bmp")}));
    // The frame as saved: information band (the overlay is on), no ruler, then the picture.
    QFile saved(f.chosenFolder + QStringLiteral("/Готовые/Опыт_2_два_0_1_5.bmp"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.size(), 54 + (kHeight + 80) * kWidth * 3);
    QVERIFY(!QDir(f.chosenFolder + QStringLiteral("/Исходные")).exists());  // processing off
}

void SessionWindowTest::savingWithoutAFolderSaysTheInformationIsMissing() {
    Fixture f;
    f.open();
    f.setInformation();  // the folder dialog cancelled: the session is set all the same
    QVERIFY(f.window()->sessionFolder().isEmpty());
    f.capture(1, QTime(12, 0, 0));
    QString caption;
    QStringList seen = answerModals([&] { f.window()->runCommand(kSaveAll); }, {[&](QWidget& box) {
                                        caption = box.windowTitle();
                                        static_cast<QMessageBox&>(box).button(QMessageBox::Ok)->click();
                                    }});
    QCOMPARE(seen, QStringList{QStringLiteral("Отсутствует информация о сессии")});
    QCOMPARE(caption, QStringLiteral("ВНИМАНИЕ!"));
}

void SessionWindowTest::newInformationEmptiesTheSessionAfterTheWarning() {
    Fixture f;
    f.open();
    f.setInformation();
    f.capture(1, QTime(10, 0, 0));
    // "Отмена" in the warning: nothing changes, no dialog follows.
    QStringList seen = answerModals([&] { f.window()->runCommand(kInformation); }, {kCancel});
    QCOMPARE(seen.size(), 1);
    QCOMPARE(f.window()->session().frameCount(), 1);
    seen = answerModals([&] { f.window()->runCommand(kInformation); },
                        {kYes, confirmInformation(QStringLiteral("Вторая"))});
    QCOMPARE(seen.size(), 2);
    QCOMPARE(f.window()->session().frameCount(), 0);
    QVERIFY(f.window()->session().isSet());
    // The new session's first frame starts its elapsed time.
    f.capture(1, QTime(12, 0, 0));
    QCOMPARE(hms(f.window()->session().currentFrame().elapsed), (QList<int>{0, 0, 0}));
}

QTEST_MAIN(SessionWindowTest)
#include "session_window_test.moc"
