// The histogram window in the main window on the offscreen platform: the "Гистограмма" command opens it
// topmost at (630, 80) and closes it again, its layout and controls, the channel buttons with their
// texts and curves for colour and grey pictures, the plot of a flat picture, its closing reported to
// the view; and the enabling rules of the histogram and background commands.
#include <QtTest>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include "dialog_controls.h"
#include "histogram_dialog.h"
#include "main_frame.h"
#include "qtshared/dialog_units.h"

using namespace orvista::command;
using orvista::HistogramChannel;
using orvista::HistogramDialog;
using qtsharedtest::control;

namespace {

// Hands the frame a file chooser whose open and save requests always come back with an empty path.
class NoFiles : public orvista::FileChooser {
public:
    QString openPath(QWidget*) override { return {}; }
    QString savePath(QWidget*, const QString&) override { return {}; }
};

// Members are built in declaration order, so the temporary folder exists before the settings file
// is placed in it, and the frame is built last from the three before it. They are destroyed in
// reverse order, so the frame goes first.
struct Fixture {
    QTemporaryDir folder;
    // The settings live in an INI file inside the temporary folder, which is removed together with
    // the folder when the fixture ends.
    QSettings settings{folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    orvista::Document document;
    NoFiles files;
    orvista::MainFrame frame{document, files, settings};

    Fixture() {
        // The command rules below keep the histogram command disabled without a camera, so a
        // camera is marked present before any command is run.
        frame.view().cameraState().cameraPresent = true;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
    }
    // A picture of the given format whose pixels repeat `pixel` (one byte, or blue, green and red).
    void showPicture(int bits, std::initializer_list<std::uint8_t> pixel) {
        // Each test uses a 40 × 30 picture; only the bit count changes.
        QVERIFY(document.setPictureFormat(40, 30, bits));
        QVERIFY(document.createPicture());
        orvista::Picture& picture = *document.picture();
        for (std::size_t i = 0; i < picture.pixelBytes(); ++i) {
            // The pattern repeats through every byte. With {10, 20, 30} at 24 bits, bytes 0, 1 and
            // 2 become 10, 20 and 30, and byte 3 starts again at 10.
            picture.pixels()[i] = pixel.begin()[i % pixel.size()];
        }
        // The view feeds the histogram window as it paints, so the new picture is redrawn for an
        // open window to count it.
        frame.view().redraw();
    }
    HistogramDialog& openHistogram() {
        frame.runCommand(kHistogram);
        HistogramDialog* dialog = frame.view().histogramDialog();
        // A reference has to be returned, so a missing window ends the whole run instead of
        // yielding a null.
        if (!dialog) {
            qFatal("the histogram command opened no window");
        }
        return *dialog;
    }
    orvista::CommandUpdate stateOf(int id) {
        // The actions' enabled and checked flags are refreshed first, so they reflect the current
        // state and not that of the last update.
        frame.updateCommands();
        return {frame.action(id)->isEnabled(), frame.action(id)->isChecked()};
    }
};

QPushButton& button(HistogramDialog& dialog, HistogramChannel channel) {
    // The button is found by the control id stored at the channel's column index.
    return *control<QPushButton>(dialog, orvista::kChannelButtonIds[orvista::ChannelSet::index(channel)]);
}

// Maximum, mean and minimum of a channel as shown.
QStringList texts(HistogramDialog& dialog, HistogramChannel channel) {
    const std::size_t column = orvista::ChannelSet::index(channel);
    QStringList shown;
    // The table order fixes the list order: maximum, then mean, then minimum.
    for (const auto* ids : {&orvista::kMaximumTextIds, &orvista::kMeanTextIds, &orvista::kMinimumTextIds}) {
        shown << control<QLineEdit>(dialog, (*ids)[column])->text();
    }
    return shown;
}

}  // namespace

class HistogramDialogTest : public QObject {
    Q_OBJECT

private slots:
    void commandOpensTheWindowTopmostAndClosesIt();
    void layoutAndControls();
    void channelButtonsOfAColourPicture();
    void greyPictureDisablesTheColourButtons();
    void flatPicturePlotsOneBinReachingTheTop();
    void closingIsReportedToTheView();
    void commandRules_data();
    void commandRules();
};

void HistogramDialogTest::commandOpensTheWindowTopmostAndClosesIt() {
    Fixture f;
    // Before the window opens, the command is enabled but not checked.
    QCOMPARE(f.stateOf(kHistogram), (orvista::CommandUpdate{true, false}));
    HistogramDialog& dialog = f.openHistogram();
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.isModal());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Гисторамма"));
    QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(dialog.pos(), QPoint(630, 80));
    QCOMPARE(f.stateOf(kHistogram), (orvista::CommandUpdate{true, true}));
    // The QPointer becomes null when the window is deleted, so its destruction can be checked
    // without touching the reference.
    QPointer<HistogramDialog> opened = &dialog;
    // Running the same command a second time toggles the window off.
    f.frame.runCommand(kHistogram);
    QVERIFY2(opened.isNull(), "switching it off destroys the window");
    QCOMPARE(f.stateOf(kHistogram), (orvista::CommandUpdate{true, false}));
    QVERIFY(f.frame.view().histogramDialog() == nullptr);
}

void HistogramDialogTest::layoutAndControls() {
    Fixture f;
    HistogramDialog& dialog = f.openHistogram();
    // Sizes are written in dialog units and converted with the dialog's own base units, so the
    // comparisons hold whatever font the platform gives.
    const qtshared::BaseUnits base = qtshared::dialogBaseUnits(dialog);
    auto pixels = [&](qtshared::Rect units) { return qtshared::dialogUnitsToPixels(units, base); };
    QCOMPARE(dialog.size(), QSize(pixels({0, 0, 185, 136}).width, pixels({0, 0, 185, 136}).height));
    auto* plot = control<QWidget>(dialog, orvista::kHistogramPlotId);
    QVERIFY(plot);
    QCOMPARE(plot->geometry().topLeft(), QPoint(0, 0));
    QCOMPARE(plot->size(), QSize(pixels({0, 0, 186, 80}).width, pixels({0, 0, 186, 80}).height));
    const QStringList captions{"Яркость", "Красный", "Зеленый", "Синий"};
    for (std::size_t column = 0; column < 4; ++column) {
        auto* channelButton = control<QPushButton>(dialog, orvista::kChannelButtonIds[column]);
        QVERIFY(channelButton);
        QCOMPARE(channelButton->text(), captions[static_cast<int>(column)]);
        QVERIFY(channelButton->isCheckable());
        QVERIFY2(!channelButton->isChecked(), "every channel is off when the window opens");
        // Every channel button sits below the plot.
        QVERIFY(channelButton->geometry().top() > plot->geometry().bottom());
        for (const auto* ids :
             {&orvista::kMaximumTextIds, &orvista::kMeanTextIds, &orvista::kMinimumTextIds}) {
            auto* text = control<QLineEdit>(dialog, (*ids)[column]);
            QVERIFY(text);
            QVERIFY(text->isReadOnly());
            QCOMPARE(text->alignment(), Qt::AlignCenter);
            QCOMPARE(text->geometry().left(), channelButton->geometry().left());  // in the button's column
            QVERIFY(text->text().isEmpty());
        }
    }
    QStringList labels;
    // The label texts are sorted, so the order findChildren returns does not matter; exactly these
    // three labels may exist.
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        labels << label->text();
    }
    labels.sort();
    QCOMPARE(labels, (QStringList{"Максимум", "Минимум", "Среднее"}));
}

// Pressing a button counts its channel at once (the view hands the window a new histogram); releasing it
// empties its texts.
void HistogramDialogTest::channelButtonsOfAColourPicture() {
    Fixture f;
    // Brightness weights red 0.299, green 0.587 and blue 0.114: 30 × 0.299 + 20 × 0.587 + 10 ×
    // 0.114 = 21.85.
    f.showPicture(24, {10, 20, 30});  // blue 10, green 20, red 30: brightness 21.85
    HistogramDialog& dialog = f.openHistogram();
    QVERIFY(button(dialog, HistogramChannel::Red).isEnabled());
    button(dialog, HistogramChannel::Red).click();
    // The count comes back through the event loop, so the texts are awaited rather than read at
    // once.
    QTRY_COMPARE(texts(dialog, HistogramChannel::Red), (QStringList{"30", "30", "30"}));
    QVERIFY(texts(dialog, HistogramChannel::Green).join("").isEmpty());
    QCOMPARE(dialog.plot().curves().size(), 1u);
    QCOMPARE(dialog.plot().curves()[0].colour, QColor(Qt::red));

    // Red is already down; these clicks turn on the other three channels.
    for (HistogramChannel channel :
         {HistogramChannel::Brightness, HistogramChannel::Green, HistogramChannel::Blue}) {
        button(dialog, channel).click();
    }
    QTRY_COMPARE(texts(dialog, HistogramChannel::Blue), (QStringList{"10", "10", "10"}));
    QTRY_COMPARE(texts(dialog, HistogramChannel::Green), (QStringList{"20", "20", "20"}));
    // 21.85 is shown as 21, because values are cut, not rounded.
    QTRY_COMPARE(texts(dialog, HistogramChannel::Brightness), (QStringList{"21", "21", "21"}));
    QTRY_COMPARE(dialog.plot().curves().size(), 4u);
    // Curves follow channel order (brightness, red, green, blue), not click order: red was pressed
    // first but is the second curve.
    const QColor order[] = {Qt::black, Qt::red, Qt::green, Qt::blue};
    for (std::size_t i = 0; i < 4; ++i) {
        QCOMPARE(dialog.plot().curves()[i].colour, order[i]);
    }

    button(dialog, HistogramChannel::Green).click();
    // Releasing a button empties its texts at once, without waiting for a new count; only the
    // curve list needs QTRY.
    QCOMPARE(texts(dialog, HistogramChannel::Green), (QStringList{"", "", ""}));
    QTRY_COMPARE(dialog.plot().curves().size(), 3u);
    // Releasing another channel leaves red's texts untouched.
    QCOMPARE(texts(dialog, HistogramChannel::Red), (QStringList{"30", "30", "30"}));
    button(dialog, HistogramChannel::Green).click();
    QTRY_COMPARE(texts(dialog, HistogramChannel::Green), (QStringList{"20", "20", "20"}));
}

// Only the brightness of a grey picture: the colour buttons are disabled and no colour curve is drawn,
// though their buttons stay down; their texts keep what they showed.
void HistogramDialogTest::greyPictureDisablesTheColourButtons() {
    Fixture f;
    f.showPicture(24, {10, 20, 30});
    HistogramDialog& dialog = f.openHistogram();
    button(dialog, HistogramChannel::Red).click();
    // Brightness is turned on as well, so one curve still remains once the picture turns grey.
    button(dialog, HistogramChannel::Brightness).click();
    QTRY_COMPARE(texts(dialog, HistogramChannel::Red), (QStringList{"30", "30", "30"}));

    // An 8-bit picture alternating bytes 5 and 9 gives equal counts of each: maximum 9, mean (5 +
    // 9) / 2 = 7, minimum 5.
    f.showPicture(8, {5, 9});
    // The buttons follow the bit count reported with the next count, so they are awaited.
    QTRY_VERIFY(!button(dialog, HistogramChannel::Red).isEnabled());
    QVERIFY(!button(dialog, HistogramChannel::Green).isEnabled());
    QVERIFY(!button(dialog, HistogramChannel::Blue).isEnabled());
    QVERIFY(button(dialog, HistogramChannel::Brightness).isEnabled());
    QTRY_COMPARE(texts(dialog, HistogramChannel::Brightness), (QStringList{"9", "7", "5"}));
    // Red stays pressed, but a grey picture counts only brightness, so only the black brightness
    // curve is drawn.
    QCOMPARE(dialog.plot().curves().size(), 1u);
    QCOMPARE(dialog.plot().curves()[0].colour, QColor(Qt::black));
    QCOMPARE(texts(dialog, HistogramChannel::Red), (QStringList{"30", "30", "30"}));

    // Switching back to a 24-bit picture enables the colour buttons again.
    f.showPicture(24, {10, 20, 30});
    QTRY_VERIFY(button(dialog, HistogramChannel::Red).isEnabled());
}

// What the plot shows for a flat picture: the grey area in its black frame, the axes, and the one bin
// 112 pixels above the line over the baseline.
void HistogramDialogTest::flatPicturePlotsOneBinReachingTheTop() {
    Fixture f;
    f.showPicture(8, {100});
    HistogramDialog& dialog = f.openHistogram();
    button(dialog, HistogramChannel::Brightness).click();
    QTRY_COMPARE(texts(dialog, HistogramChannel::Brightness), (QStringList{"100", "100", "100"}));
    // Renders the plot widget into an image so single pixels can be checked.
    QImage plot = dialog.plot().grab().toImage();
    // The baseline lies 8 pixels above the plot's bottom edge.
    const int baseline = plot.height() - 8;
    const QRgb black = qRgb(0, 0, 0);
    const QRgb grey = qRgb(180, 180, 180);
    QCOMPARE(plot.pixel(0, 0), black);                // the frame
    QCOMPARE(plot.pixel(plot.width() / 2, 1), grey);  // the area
    // The vertical axis runs from the baseline up to baseline − 113, 114 pixels in all; the pixel
    // just above it is area grey.
    QCOMPARE(plot.pixel(10, baseline - 113), black);  // the vertical axis' top
    QCOMPARE(plot.pixel(10, baseline - 114), grey);
    // The horizontal axis ends at x 266, and bin v is drawn at x 11 + v.
    QCOMPARE(plot.pixel(266, baseline), black);                 // the horizontal axis' end
    // A curve point lies at baseline − 1 − count × 112 / scale. Here one bin holds every pixel and
    // is also the scale, so it rises the full 112 pixels.
    QCOMPARE(plot.pixel(11 + 100, baseline - 1 - 112), black);  // the bin of value 100
    QCOMPARE(plot.pixel(11 + 100, baseline - 1 - 113), grey);
    // Bin 50 holds nothing, so its point stays at baseline − 1.
    QCOMPARE(plot.pixel(11 + 50, baseline - 1), black);  // the empty bins lie on the line
    QCOMPARE(plot.pixel(11 + 50, baseline - 2), grey);
}

// Esc posts the closing message to the view, which forgets the window and deletes it.
void HistogramDialogTest::closingIsReportedToTheView() {
    Fixture f;
    HistogramDialog& dialog = f.openHistogram();
    QPointer<HistogramDialog> opened = &dialog;
    // The closing goes to the view as a posted message, so the view's message window must already
    // exist.
    QVERIFY(f.frame.view().messageWindow() != 0);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // The posted message is handled in the event loop, so deletion is awaited.
    QTRY_VERIFY(opened.isNull());
    // The view's side state clears, and that clears the command's checked flag.
    QVERIFY(!f.frame.view().side().histogramShown);
    QVERIFY(f.frame.view().histogramDialog() == nullptr);
    QCOMPARE(f.stateOf(kHistogram), (orvista::CommandUpdate{true, false}));
    // The command opens a new one.
    f.openHistogram();
    QVERIFY(f.frame.view().side().histogramShown);
}

void HistogramDialogTest::commandRules_data() {
    QTest::addColumn<bool>("cameraPresent");
    QTest::addColumn<bool>("streaming");
    QTest::addColumn<bool>("histogramShown");
    QTest::addColumn<bool>("backgroundSet");
    QTest::addColumn<bool>("subtractionOn");
    // enabled, checked of: histogram, set background, subtract background
    QTest::addColumn<QList<bool>>("expected");
    // Without a camera, every command is disabled and unchecked.
    QTest::newRow("no camera") << false << false << false << false << false
                               << QList<bool>{false, false, false, false, false, false};
    // A shown histogram is reported as checked even while disabled.
    QTest::newRow("no camera, histogram shown")
        << false << false << true << false << false << QList<bool>{false, true, false, false, false, false};
    // A background that is set stays unusable while the stream is stopped: both background
    // commands are disabled.
    QTest::newRow("camera, stopped") << true << false << false << true << false
                                     << QList<bool>{true, false, false, false, false, false};
    // Streaming enables setting a background; subtraction still needs one to be set.
    QTest::newRow("streaming, no background")
        << true << true << true << false << false << QList<bool>{true, true, true, false, false, false};
    // Once a background is set, subtraction is enabled too.
    QTest::newRow("streaming, background set")
        << true << true << false << true << false << QList<bool>{true, false, true, false, true, false};
    // While subtracting, setting a new background is disabled and subtraction shows as checked.
    QTest::newRow("subtracting") << true << true << false << true << true
                                 << QList<bool>{true, false, false, false, true, true};
    // When the stream stops, subtraction is disabled but stays checked.
    QTest::newRow("subtracting, stopped")
        << true << false << false << true << true << QList<bool>{true, false, false, false, false, true};
}

void HistogramDialogTest::commandRules() {
    QFETCH(bool, cameraPresent);
    QFETCH(bool, streaming);
    QFETCH(bool, histogramShown);
    QFETCH(bool, backgroundSet);
    QFETCH(bool, subtractionOn);
    QFETCH(QList<bool>, expected);
    // The state is built by hand with no window, and each command's flags come from commandUpdate
    // using only the id and this state.
    orvista::ViewerState state;
    state.camera.cameraPresent = cameraPresent;
    state.camera.streaming = streaming;
    state.side.histogramShown = histogramShown;
    state.side.backgroundSet = backgroundSet;
    state.side.subtractionOn = subtractionOn;
    QList<bool> got;
    for (int id : {kHistogram, kSetBackground, kSubtractBackground}) {
        const orvista::CommandUpdate update = orvista::commandUpdate(id, true, state);
        // Enabled and checked alternate for each command, in the same layout as the expected
        // column.
        got << update.enabled << update.checked;
    }
    QCOMPARE(got, expected);
}

QTEST_MAIN(HistogramDialogTest)
#include "histogram_dialog_test.moc"
