// Orvista with cameras of the simulator (served in the test process, one private runtime directory per
// case): the real main window with its camera side on the offscreen platform. A camera plugged after
// start opens on the first device change and its frames reach the view's picture; a second camera keeps
// the first and unplugging the current one switches to the other; the camera commands' enabling and
// checks, the profiles' checks stopped and streaming; the frame-set capture through its count dialog into
// the document, and cancelled captures; the settings dialog's tabs (every caption whole, in two rows) and
// signal page; unplugging the last camera hides the dialog. Waits are bounded polls.
#include <QtTest>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStyle>
#include <QTabBar>
#include <optional>
#include <vector>

#include "capture_count_dialog.h"
#include "dialog_controls.h"
#include "sent_values.h"
#include "signal_page.h"
#include "viewer_testing.h"

using namespace orvista::command;
using orvista::test::eventually;
using orvista::test::model;
using qtsharedtest::control;
using Viewer = orvista::test::SimulatedViewer;

namespace {

// Answers the frame-count dialogs as they open: with the count to capture, or nullopt to cancel.
class CountDialogAnswers {
public:
    CountDialogAnswers(Viewer& viewer, std::vector<std::optional<int>> answers)
        : answers_(std::move(answers)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, &viewer] {
            orvista::CaptureCountDialog* dialog = viewer.camera.countDialog();
            if (!dialog || !dialog->isVisible() || given_ == answers_.size()) {
                return;
            }
            const std::optional<int> answer = answers_[given_++];
            if (!answer) {
                dialog->reject();
                return;
            }
            control<QSlider>(*dialog, orvista::kCaptureCountSliderId)->setValue(*answer);
            dialog->accept();
        });
        timer_.start();
    }
    std::size_t given() const { return given_; }

private:
    std::vector<std::optional<int>> answers_;
    std::size_t given_ = 0;
    QTimer timer_;
};

}  // namespace

class CameraViewTest : public QObject {
    Q_OBJECT

private slots:
    void aCameraPluggedAfterStartOpensAndItsFramesReachTheView();
    void theCameraCommandsFollowTheCamera();
    void aFrameSetTakesTheCountOfTheDialogIntoTheDocument();
    void theSettingsDialogOpensOnTheSignalPage();
    void unpluggingTheLastCameraHidesTheSettingsDialog();
    void theSignalPageSendsTheShutterWhileDraggedAndOtherValuesOnRelease();
    void aSecondCameraKeepsTheFirstAndUnpluggingTheCurrentOneSwitchesToTheOther();
    void theProfilesAreCheckedOnlyWhileStreamingWithTheirPreset();
    void cancellingTheCountDialogLeavesTheOldSetFreedOnce();
};

void CameraViewTest::aCameraPluggedAfterStartOpensAndItsFramesReachTheView() {
    Viewer v;
    QVERIFY(!v.camera.settingsDialog());
    v.simulator.plug(model("colour.json"));
    QVERIFY(v.streamingFrom("USB Colour LC130-0"));
    QVERIFY(eventually([&] { return v.camera.framesShown() >= 3; }));
    const orvista::Picture* picture = v.document.picture();
    QVERIFY(picture);
    QCOMPARE(picture->width(), 1280);
    QCOMPARE(picture->height(), 1024);
    QCOMPARE(picture->bits(), 24);
    // The camera's test picture is not black: the frame was copied into the picture the view paints.
    const std::uint8_t* pixels = picture->pixels();
    QVERIFY(std::any_of(pixels, pixels + picture->pixelBytes(), [](std::uint8_t b) { return b != 0; }));
    QCOMPARE(v.document.title(), QStringLiteral("Поток запущен"));
    // The first start opens the full-view window and the settings dialog.
    QVERIFY(v.frame.view().fullView());
    QVERIFY(eventually([&] { return v.dialogShown(); }));
    // The frame-rate pane changes once 20 frames were counted.
    QVERIFY(eventually([&] { return v.frame.pane(orvista::kFrameRatePane).text().startsWith("ч/к "); }));
}

void CameraViewTest::theCameraCommandsFollowTheCamera() {
    Viewer v;
    for (int id : {kStartStopStream, kCaptureOnCommand, kPreviewProfile, kMainProfile, kCaptureFrameSet,
                   kDeviceSettings}) {
        QVERIFY2(!v.command(id).enabled, qPrintable(QString::number(id)));
    }
    camsim::Model triggered = model("colour.json");
    triggered.presets.at(triggered.currentPreset).TriggerMode = 1;
    v.simulator.plug(triggered);
    QVERIFY(eventually([&] { return v.state().streaming; }));
    QCOMPARE(v.command(kStartStopStream), (orvista::CommandUpdate{true, false}));  // trigger mode
    QCOMPARE(v.command(kCaptureOnCommand), (orvista::CommandUpdate{true, true}));
    QVERIFY(v.command(kCaptureFrameSet).enabled);

    v.frame.runCommand(kStartStopStream);  // from trigger mode to live video
    QVERIFY(eventually([&] { return v.state().liveMode && v.state().streaming; }));
    QCOMPARE(v.command(kStartStopStream), (orvista::CommandUpdate{true, true}));
    QCOMPARE(v.command(kCaptureOnCommand), (orvista::CommandUpdate{true, false}));
    const unsigned preset = v.state().currentPreset;
    QCOMPARE(v.command(kPreviewProfile).checked, preset == 1);
    QCOMPARE(v.command(kMainProfile).checked, preset == 2);

    v.frame.runCommand(kStartStopStream);
    QVERIFY(eventually([&] { return !v.state().streaming; }));
    QCOMPARE(v.command(kStartStopStream), (orvista::CommandUpdate{true, false}));
    QVERIFY(!v.command(kPreviewProfile).checked && !v.command(kMainProfile).checked);
    QCOMPARE(v.document.title(), QStringLiteral("Поток остановлен"));
}

void CameraViewTest::aFrameSetTakesTheCountOfTheDialogIntoTheDocument() {
    Viewer v;
    v.simulator.plug(model("mono.json"));
    QVERIFY(v.streamingFrom("USB Mono LM030-0"));
    // First a dialog that is cancelled, then one that captures with the slider untouched.
    int dialogs = 0;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        orvista::CaptureCountDialog* dialog = v.camera.countDialog();
        if (!dialog || !dialog->isVisible()) {
            return;
        }
        ++dialogs;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Захват кадров"));
        auto* slider = control<QSlider>(*dialog, orvista::kCaptureCountSliderId);
        auto* edit = control<QLineEdit>(*dialog, orvista::kCaptureCountEditId);
        QVERIFY(slider && edit);
        QCOMPARE(slider->minimum(), 1);
        QCOMPARE(slider->maximum(), 60);
        QCOMPARE(slider->value(), 10);
        QCOMPARE(edit->text(), QStringLiteral("10"));
        QVERIFY(edit->isReadOnly());
        dialogs == 1 ? dialog->reject() : dialog->accept();
    });
    answer.start();

    v.frame.runCommand(kCaptureFrameSet);
    QVERIFY(eventually([&] { return dialogs == 1 && !v.camera.countDialog(); }));
    QVERIFY(eventually([&] { return !v.state().streaming; }));
    QCOMPARE(v.document.frames().captured(), 0u);

    v.frame.runCommand(kCaptureFrameSet);
    QVERIFY(eventually([&] { return v.document.frames().captured() == 10; }));
    QCOMPARE(dialogs, 2);
    QCOMPARE(v.document.frames().frameWidth(), 640);
    QCOMPARE(v.document.frames().frameHeight(), 480);
    QVERIFY(v.document.frames().frame(9) != nullptr);
    QVERIFY(v.document.frames().frame(10) == nullptr);
    QVERIFY(v.document.picture() && v.document.picture()->bits() == 8);
    QVERIFY2(!v.state().streaming && !v.state().liveMode, "live video stays stopped");
    QVERIFY(std::memcmp(v.document.picture()->pixels(), v.document.frames().frame(0), 640 * 480) == 0);
}

void CameraViewTest::theSettingsDialogOpensOnTheSignalPage() {
    Viewer v;
    v.simulator.plug(model("colour.json"));
    QVERIFY(v.streamingFrom("USB Colour LC130-0"));
    QVERIFY(eventually([&] { return v.dialogShown(); }));
    orvista::SettingsDialog& dialog = *v.camera.settingsDialog();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Настройки устройства"));
    QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(dialog.pos(), QPoint(960, 80));
    const QStringList captions{"Режимы", "Сигнал", "Цвет", "Механические", "Синхронизация"};
    QCOMPARE(dialog.tabs().count(), 5);
    for (int tab = 0; tab < 5; ++tab) {
        QCOMPARE(dialog.tabs().tabText(tab), captions[tab]);
        QCOMPARE(dialog.page(tab).isVisible(), tab == 1);
    }
    QCOMPARE(dialog.tabs().currentIndex(), 1);
    // Every caption shows whole, with the style's margins, in two rows of tabs above the pages, no tab
    // over another.
    const QRect tabControl = dialog.tabs().parentWidget()->rect();
    const int margins =
        dialog.tabs().style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, &dialog.tabs());
    for (int tab = 0; tab < 5; ++tab) {
        const QRect place = dialog.tabPlace(tab);
        QVERIFY2(tabControl.contains(place), qPrintable(captions[tab]));
        QVERIFY(place.bottom() < dialog.page(tab).y());
        QVERIFY2(place.width() >= dialog.tabs().fontMetrics().horizontalAdvance(captions[tab]) + margins,
                 qPrintable(captions[tab]));
        for (int other = 0; other < tab; ++other) {
            QVERIFY(!place.intersects(dialog.tabPlace(other)));
        }
    }
    QCOMPARE(dialog.tabPlace(1).bottom(), dialog.tabPlace(0).bottom());
    QVERIFY2(dialog.tabPlace(4).top() < dialog.tabPlace(1).top(),
             "the selected tab's row is next to the pages");

    // The signal page as the colour camera offers its features: ranges from the inquiry words, no
    // sharpness, gamma shown as position × 0.05.
    orvista::SignalPage& page = dialog.signalPage();
    auto* brightness = control<QSlider>(page, 1014);
    QVERIFY(eventually([&] { return brightness->isEnabled(); }));
    QCOMPARE(brightness->maximum(), 255);
    QVERIFY(!control<QSlider>(page, 1018)->isEnabled());
    QVERIFY(!control<QGroupBox>(page, 1123)->isEnabled());
    QVERIFY(!control<QCheckBox>(page, 1019)->isEnabled());
    auto* gamma = control<QSlider>(page, 1021);
    QVERIFY(gamma->isEnabled());
    QCOMPARE(control<QLineEdit>(page, 1020)->text(), QString::number(gamma->value() * 0.05, 'f', 2));
    gamma->setValue(30);
    QCOMPARE(control<QLineEdit>(page, 1020)->text(), QStringLiteral("1.50"));

    // Closing hides it and tells the view; the command opens it again on the same tab.
    dialog.tabs().setCurrentIndex(2);
    QVERIFY(dialog.page(2).isVisible() && !dialog.page(1).isVisible());
    dialog.reject();
    QVERIFY(eventually([&] { return !v.frame.view().side().settingsShown; }));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(v.command(kDeviceSettings), (orvista::CommandUpdate{true, false}));
    v.frame.runCommand(kDeviceSettings);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.tabs().currentIndex(), 2);
    QCOMPARE(v.command(kDeviceSettings), (orvista::CommandUpdate{true, true}));
}

void CameraViewTest::unpluggingTheLastCameraHidesTheSettingsDialog() {
    Viewer v;
    camsim::SimulatedCamera& mono = v.simulator.plug(model("mono.json"));
    QVERIFY(v.streamingFrom("USB Mono LM030-0"));
    QVERIFY(eventually([&] { return v.dialogShown(); }));
    QVERIFY(v.simulator.unplug(mono));
    QVERIFY(eventually([&] { return !v.state().cameraPresent; }));
    QVERIFY(eventually([&] { return !v.dialogShown(); }));
    QVERIFY2(v.frame.view().side().settingsShown, "it comes back with the next camera");
    QVERIFY(!v.command(kStartStopStream).enabled && !v.command(kDeviceSettings).enabled);
    v.simulator.plug(model("mono.json"));
    QVERIFY(v.streamingFrom("USB Mono LM030-0"));
    QVERIFY(eventually([&] { return v.dialogShown(); }));
}

void CameraViewTest::theSignalPageSendsTheShutterWhileDraggedAndOtherValuesOnRelease() {
    using orvista::test::Sent;
    Viewer v;
    camsim::SimulatedCamera& colour = v.simulator.plug(model("colour.json"));
    QVERIFY(v.streamingFrom("USB Colour LC130-0"));
    QVERIFY(eventually([&] { return v.dialogShown(); }));
    orvista::SignalPage& page = v.camera.settingsDialog()->signalPage();
    auto* shutter = control<QSlider>(page, 1025);
    auto* gain = control<QSlider>(page, 1011);
    QVERIFY(eventually([&] { return shutter->isEnabled() && gain->isEnabled(); }));
    QCOMPARE(shutter->maximum(), 1024);
    QCOMPARE(gain->maximum(), 63);
    // The refresh's redraw sends the shutter once; wait for it before looking at the drag.
    QVERIFY(eventually([&] { return !orvista::test::valueCommands(colour).empty(); }));
    colour.clearRequests();

    // A drag: the gain's steps send nothing, the shutter's steps reach the camera, the newest last.
    for (int step = 1; step <= 5; ++step) {
        gain->setValue(10 + step);
        shutter->setValue(100 + step);
        QTest::qWait(1);
    }
    QVERIFY(eventually([&] {
        auto sent = orvista::test::valueCommands(colour);
        return !sent.empty() && sent.back() == Sent{8, 0x81C, 105};
    }));
    for (const Sent& sent : orvista::test::valueCommands(colour)) {
        QCOMPARE(sent.id, 0x81Cu);
    }
    QCOMPARE(control<QLineEdit>(page, 1005)->text(), QStringLiteral("15"));
    // Releasing the gain sends its value once; releasing the shutter adds nothing.
    colour.clearRequests();
    QTest::mouseRelease(gain, Qt::LeftButton);
    QTest::mouseRelease(shutter, Qt::LeftButton);
    QVERIFY(eventually([&] { return !orvista::test::valueCommands(colour).empty(); }));
    QTest::qWait(50);
    QCOMPARE(orvista::test::valueCommands(colour), (std::vector<Sent>{{8, 0x820, 15}}));
}

void CameraViewTest::aSecondCameraKeepsTheFirstAndUnpluggingTheCurrentOneSwitchesToTheOther() {
    Viewer v;
    camsim::SimulatedCamera& colour = v.simulator.plug(model("colour.json"));
    QVERIFY(v.streamingFrom("USB Colour LC130-0"));
    const std::optional<orvista::CameraState> plugged =
        v.afterDeviceChange([&] { v.simulator.plug(model("mono.json")); });
    QVERIFY(plugged);
    QCOMPARE(plugged->cameraName, std::string("USB Colour LC130-0"));
    QVERIFY2(plugged->streaming, "its live video starts again");
    QVERIFY(eventually([&] { return v.document.picture() && v.document.picture()->width() == 1280; }));

    // The monochrome camera moves up to device index 0 as the colour one goes.
    const std::optional<orvista::CameraState> unplugged =
        v.afterDeviceChange([&] { v.simulator.unplug(colour); });
    QVERIFY(unplugged);
    QCOMPARE(unplugged->cameraName, std::string("USB Mono LM030-0"));
    QVERIFY(unplugged->streaming);
    QVERIFY(eventually([&] {
        const orvista::Picture* picture = v.document.picture();
        return picture && picture->width() == 640 && picture->height() == 480 && picture->bits() == 8;
    }));
    QCOMPARE(v.document.title(), QStringLiteral("Поток запущен"));
}

void CameraViewTest::theProfilesAreCheckedOnlyWhileStreamingWithTheirPreset() {
    const orvista::CommandUpdate checked{true, true};
    const orvista::CommandUpdate unchecked{true, false};
    Viewer v;
    camsim::Model mono = model("mono.json");  // preset 1 is current
    QCOMPARE(int(mono.currentPreset), 1);
    mono.presets.push_back(mono.presets.at(1));  // and preset 2 streams as well
    v.simulator.plug(mono);
    QVERIFY(v.streamingFrom("USB Mono LM030-0"));
    QCOMPARE(v.command(kPreviewProfile), checked);
    QCOMPARE(v.command(kMainProfile), unchecked);

    v.frame.runCommand(kStartStopStream);
    QVERIFY(eventually([&] { return !v.state().streaming; }));
    QCOMPARE(v.state().currentPreset, 1u);
    QCOMPARE(v.command(kPreviewProfile), unchecked);
    QCOMPARE(v.command(kMainProfile), unchecked);

    // Stopped, a profile loads its preset and starts live video.
    v.frame.runCommand(kMainProfile);
    QVERIFY(eventually([&] { return v.state().streaming && v.state().currentPreset == 2; }));
    QCOMPARE(v.command(kPreviewProfile), unchecked);
    QCOMPARE(v.command(kMainProfile), checked);

    // Streaming, it stops live video, loads the preset and starts again.
    v.frame.runCommand(kPreviewProfile);
    QVERIFY(eventually([&] { return v.state().streaming && v.state().currentPreset == 1; }));
    QCOMPARE(v.command(kPreviewProfile), checked);
    QCOMPARE(v.command(kMainProfile), unchecked);
}

void CameraViewTest::cancellingTheCountDialogLeavesTheOldSetFreedOnce() {
    Viewer v;
    v.simulator.plug(model("mono.json"));
    QVERIFY(v.streamingFrom("USB Mono LM030-0"));
    CountDialogAnswers answers(v, {4, std::nullopt, std::nullopt, 3});
    v.frame.runCommand(kCaptureFrameSet);
    QVERIFY(eventually([&] { return v.document.frames().captured() == 4; }));

    // Each cancelled capture frees the set it found (the second finds none); nothing is freed twice.
    for (std::size_t cancelled : {2u, 3u}) {
        v.frame.runCommand(kCaptureFrameSet);
        QVERIFY(eventually([&] { return answers.given() == cancelled && !v.camera.countDialog(); }));
        QCOMPARE(v.document.frames().captured(), 0u);
        QVERIFY(v.document.frames().frame(0) == nullptr);
        QVERIFY(!v.state().streaming);
    }
    v.frame.runCommand(kCaptureFrameSet);
    QVERIFY(eventually([&] { return v.document.frames().captured() == 3; }));
    QVERIFY(v.document.frames().frame(2) != nullptr);
    QVERIFY(v.document.frames().frame(3) == nullptr);
}

QTEST_MAIN(CameraViewTest)
#include "camera_view_test.moc"
