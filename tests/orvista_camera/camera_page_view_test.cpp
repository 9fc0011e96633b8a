// The camera page "Режимы" in the real main window with its camera side, against cameras of the
// simulator served in the test process (one private runtime directory per case), on the offscreen
// platform. What reached each camera is read from the simulator's request log. Waits are bounded polls.
#include <QtTest>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>

#include "camera_page.h"
#include "dialog_controls.h"
#include "platform/device_wire.h"
#include "settings_dialog.h"
#include "viewer_testing.h"

using orvista::test::eventually;
using orvista::test::model;
using qtsharedtest::control;

namespace {

// What a camera was asked that touches its stream, in order: "stop", "start", and each value command
// of the format (0x1FF) and, when `window`, of the window (0x108 to 0x10B) as "id=value" (a stream
// start writes the window too).
QStringList streamEvents(const camsim::SimulatedCamera& camera, bool window = false) {
    QStringList events;
    for (const auto& request : camera.requests()) {
        const auto& in = request.input;
        if (request.code == platform::kIoctlStopStream) {
            events << "stop";
        } else if (request.code == platform::kIoctlStartStream) {
            events << "start";
        } else if (request.code == platform::kIoctlWriteCommand && in.size() == 16 && in[9] == 8) {
            const unsigned id = in[10] << 8 | in[11];
            if (id == 0x1FF || (window && id >= 0x108 && id <= 0x10B)) {
                events << QString("%1=%2").arg(id, 0, 16).arg(in[12] << 8 | in[13]);
            }
        }
    }
    return events;
}

// A change bracketed by the view's stop and restart: `events` (after the change was asked for) hold the
// change and then the restart; a stop, when the camera's log has it, comes first. (Under
// ThreadSanitizer the stop of a stream whose read thread is ending does not always reach the log.)
bool bracketed(const QStringList& events, const QString& change) {
    QStringList withoutStop = events;
    withoutStop.removeAll("stop");
    const bool stopFirst =
        !events.contains("stop") || (events.first() == "stop" && events.count("stop") == 1);
    return stopFirst && withoutStop.join(' ') == change + " start";
}

// The program with the simulator's cameras, and its camera page.
struct Viewer : orvista::test::SimulatedViewer {
    // Streaming from the camera with its frames reaching the view: the library's read thread runs, so
    // the camera's transmission reads as on (it reads off while a started stream's thread is starting).
    bool liveFrom(const std::string& name) {
        if (!streamingFrom(name)) {
            return false;
        }
        const quint64 shown = camera.framesShown();
        return eventually([&] { return camera.framesShown() > shown; });
    }
    // The dialog the first start opens, on the camera page, once the page shows `camera`.
    orvista::ModesPage* cameraPage(const QString& shown) {
        if (!eventually([&] { return dialog() && dialog()->isVisible(); })) {
            return nullptr;
        }
        dialog()->tabs().setCurrentIndex(0);
        orvista::ModesPage* page = &dialog()->modesPage();
        return eventually([&] { return text(*page, orvista::kModelEditId) == shown; }) ? page : nullptr;
    }
    orvista::SettingsDialog* dialog() { return camera.settingsDialog(); }
    // Hides and shows the page again: each makes it refresh itself.
    void switchAwayAndBack() {
        dialog()->tabs().setCurrentIndex(1);
        dialog()->tabs().setCurrentIndex(0);
    }
    static QString text(const orvista::ModesPage& page, int editId) {
        return control<QLineEdit>(page, editId)->text();
    }
};

struct Range {
    int minimum;
    int maximum;
    int position;
    bool operator==(const Range&) const = default;
};

Range rangeOf(const QSlider& slider) {
    return {slider.minimum(), slider.maximum(), slider.value()};
}

}  // namespace

namespace QTest {
template <>
char* toString(const Range& range) {
    return qstrdup(
        qPrintable(QString("%1..%2 at %3").arg(range.minimum).arg(range.maximum).arg(range.position)));
}
}  // namespace QTest

class CameraPageViewTest : public QObject {
    Q_OBJECT

private slots:
    void oneCameraDisablesTheChoiceAndAChosenSecondOfThreeIsEntryOne();
    void aPartialFormatGivesSlidersInItsUnitsAndCentreCentresTheArea();
    void thePresetButtonsFollowThePresetCountAndPresetZeroDisablesSaving();
    void aModeChangeWhileStreamingStopsChangesAndRestartsTheStream();
};

void CameraPageViewTest::oneCameraDisablesTheChoiceAndAChosenSecondOfThreeIsEntryOne() {
    Viewer v;
    camsim::SimulatedCamera& colour = v.simulator.plug(model("colour.json"));
    QVERIFY(v.liveFrom("USB Colour LC130-0"));
    orvista::ModesPage* page = v.cameraPage("USB Colour LC130-0");
    QVERIFY(page);
    auto* choice = control<QComboBox>(*page, orvista::kCameraChoiceId);
    QVERIFY(!choice->isEnabled());
    QCOMPARE(choice->count(), 1);
    QCOMPARE(choice->itemText(0), QStringLiteral("Цифровая камера 0"));
    QCOMPARE(Viewer::text(*page, orvista::kFirmwareEditId), QStringLiteral("3"));

    // Each plug restarts the current camera's stream on its device change; the choice comes after both.
    camsim::SimulatedCamera* mono = nullptr;
    for (const char* file : {"mono.json", "colour-lc500.json"}) {
        colour.clearRequests();
        camsim::SimulatedCamera& plugged = v.simulator.plug(model(file));
        mono = mono != nullptr ? mono : &plugged;
        QVERIFY(eventually([&] { return streamEvents(colour).endsWith("start"); }));
    }
    QVERIFY(v.liveFrom("USB Colour LC130-0"));
    QVERIFY(eventually([&] {
        v.switchAwayAndBack();
        return choice->count() == 3;
    }));
    QVERIFY(choice->isEnabled());
    QCOMPARE(choice->currentIndex(), 0);

    // The second camera chosen: the first one's stream stops, the second is initialised, made the
    // view's camera and streams.
    QVERIFY(v.liveFrom("USB Colour LC130-0"));
    colour.clearRequests();
    mono->clearRequests();
    choice->setCurrentIndex(1);
    QVERIFY(v.streamingFrom("USB Mono LM030-1"));
    QCOMPARE(page->camera(), QStringLiteral("USB Mono LM030-1"));
    QVERIFY(eventually([&] { return Viewer::text(*page, orvista::kModelEditId) == "USB Mono LM030-1"; }));
    QVERIFY(streamEvents(colour).count("start") == 0);
    QVERIFY(eventually([&] { return streamEvents(*mono).endsWith("start"); }));
    QCOMPARE(streamEvents(*mono).count("start"), 1);
    // Listed anew, the current camera is the one of the second entry.
    v.switchAwayAndBack();
    QVERIFY(eventually([&] { return choice->count() == 3 && choice->currentIndex() == 1; }));
    QTest::qWait(50);
    QCOMPARE(choice->currentIndex(), 1);
    QCOMPARE(choice->itemText(2), QStringLiteral("Цифровая камера 2"));
}

void CameraPageViewTest::aPartialFormatGivesSlidersInItsUnitsAndCentreCentresTheArea() {
    Viewer v;
    camsim::Model partial = model("colour.json");  // 1280 × 1024 in units of 8 × 2
    partial.presets.at(0).Width = 640;
    partial.presets.at(0).Height = 480;
    camsim::SimulatedCamera& camera = v.simulator.plug(partial);
    QVERIFY(v.liveFrom("USB Colour LC130-0"));
    orvista::ModesPage* page = v.cameraPage("USB Colour LC130-0");
    QVERIFY(page);
    auto* left = control<QSlider>(*page, orvista::kLeftSliderId);
    auto* width = control<QSlider>(*page, orvista::kWidthSliderId);
    auto* top = control<QSlider>(*page, orvista::kTopSliderId);
    auto* height = control<QSlider>(*page, orvista::kHeightSliderId);
    QVERIFY(eventually([&] { return left->isEnabled(); }));
    QVERIFY(control<QGroupBox>(*page, orvista::kScanAreaGroupId)->isEnabled());
    QCOMPARE(rangeOf(*left), (Range{0, 80, 0}));
    QCOMPARE(rangeOf(*width), (Range{1, 160, 80}));
    QCOMPARE(rangeOf(*top), (Range{0, 272, 0}));
    QCOMPARE(rangeOf(*height), (Range{1, 512, 240}));
    QCOMPARE(Viewer::text(*page, orvista::kWidthEditId), QStringLiteral("640"));
    QCOMPARE(Viewer::text(*page, orvista::kHeightEditId), QStringLiteral("480"));

    // "Центр" while the stream runs: the stream stops, the window moves to (320, 272), the stream
    // starts again.
    QVERIFY(v.liveFrom("USB Colour LC130-0"));
    camera.clearRequests();
    control<QPushButton>(*page, orvista::kCentreButtonId)->click();
    QCOMPARE(left->value(), 40);
    QCOMPARE(top->value(), 136);
    QCOMPARE(Viewer::text(*page, orvista::kLeftEditId), QStringLiteral("320"));
    QCOMPARE(Viewer::text(*page, orvista::kTopEditId), QStringLiteral("272"));
    QVERIFY(eventually([&] { return streamEvents(camera).endsWith("start"); }));
    QCOMPARE(camera.window(), (camsim::CameraWindow{320, 272, 640, 480}));
    QVERIFY(v.liveFrom("USB Colour LC130-0"));
    // The new window reaches the camera between the stop and the start.
    QVERIFY2(bracketed(streamEvents(camera, true), "10a=640 10b=480 108=320 109=272"),
             qPrintable(streamEvents(camera, true).join(' ')));

    // Dragging the width narrows the left slider's range and pulls its position in; the release applies.
    width->setValue(150);
    QCOMPARE(rangeOf(*left), (Range{0, 10, 10}));
    QCOMPARE(Viewer::text(*page, orvista::kWidthEditId), QStringLiteral("1200"));
    QCOMPARE(Viewer::text(*page, orvista::kLeftEditId), QStringLiteral("80"));
    QTest::mouseRelease(width, Qt::LeftButton);
    QVERIFY(eventually([&] { return camera.window() == camsim::CameraWindow{80, 272, 1200, 480}; }));
}

void CameraPageViewTest::thePresetButtonsFollowThePresetCountAndPresetZeroDisablesSaving() {
    Viewer v;
    camsim::SimulatedCamera& camera = v.simulator.plug(model("colour.json"));  // presets up to 3, current 0
    QVERIFY(v.liveFrom("USB Colour LC130-0"));
    orvista::ModesPage* page = v.cameraPage("USB Colour LC130-0");
    QVERIFY(page);
    std::array<QRadioButton*, 8> presets{};
    for (std::size_t i = 0; i < presets.size(); ++i) {
        presets[i] = control<QRadioButton>(*page, orvista::kPresetButtonIds[i]);
    }
    auto* load = control<QPushButton>(*page, orvista::kLoadButtonId);
    auto* save = control<QPushButton>(*page, orvista::kSaveButtonId);
    QVERIFY(eventually([&] { return presets[0]->isEnabled(); }));
    const QStringList captions{"Станд.", "A", "B", "C", "D", "E", "F", "G"};
    for (std::size_t i = 0; i < presets.size(); ++i) {
        QCOMPARE(presets[i]->text(), captions[static_cast<int>(i)]);
        QCOMPARE(presets[i]->isEnabled(), i <= 3);
        QCOMPARE(presets[i]->isChecked(), i == 0);
    }
    QVERIFY(load->isEnabled());
    QVERIFY2(!save->isEnabled(), "the standard preset is not saved over");
    presets[2]->click();
    QVERIFY(save->isEnabled());
    presets[0]->click();
    QVERIFY(!save->isEnabled());

    // Loading "A" while the stream runs: stopped, loaded, restarted, and the page shows preset A with
    // its scan area.
    presets[1]->click();
    QVERIFY(v.liveFrom("USB Colour LC130-0"));
    camera.clearRequests();
    load->click();
    QVERIFY(eventually(
        [&] { return presets[1]->isChecked() && Viewer::text(*page, orvista::kLeftEditId) == "320"; }));
    QVERIFY(save->isEnabled());
    QVERIFY(!presets[0]->isChecked());
    QCOMPARE(Viewer::text(*page, orvista::kWidthEditId), QStringLiteral("640"));
    QVERIFY(eventually([&] { return streamEvents(camera).endsWith("start"); }));
    QVERIFY2(bracketed(streamEvents(camera, true), "1ff=0 10a=640 10b=480 108=320 109=272"),
             qPrintable(streamEvents(camera, true).join(' ')));
    QVERIFY(v.streamingFrom("USB Colour LC130-0"));
}

void CameraPageViewTest::aModeChangeWhileStreamingStopsChangesAndRestartsTheStream() {
    Viewer v;
    camsim::SimulatedCamera& camera = v.simulator.plug(model("colour.json"));
    QVERIFY(v.liveFrom("USB Colour LC130-0"));
    orvista::ModesPage* page = v.cameraPage("USB Colour LC130-0");
    QVERIFY(page);
    auto* modes = control<QComboBox>(*page, orvista::kModeChoiceId);
    QVERIFY(eventually([&] { return modes->count() == 3; }));
    QVERIFY(modes->isEnabled());
    QCOMPARE(modes->itemText(1), QStringLiteral("640 x 512 binned"));
    QCOMPARE(modes->currentIndex(), 0);

    QVERIFY(v.liveFrom("USB Colour LC130-0"));
    camera.clearRequests();
    modes->setCurrentIndex(1);
    QVERIFY(eventually([&] { return streamEvents(camera).endsWith("start"); }));
    QVERIFY2(bracketed(streamEvents(camera, true), "1ff=1 10a=640 10b=512 108=0 109=0"),
             qPrintable(streamEvents(camera, true).join(' ')));
    QCOMPARE(camera.currentFormat(), 1u);
    QVERIFY(v.streamingFrom("USB Colour LC130-0"));
    QVERIFY(eventually([&] { return v.document.picture() && v.document.picture()->width() == 640; }));
    // A fixed format: nothing of the scan area to set.
    QVERIFY(!control<QSlider>(*page, orvista::kLeftSliderId)->isEnabled());
    QVERIFY(!control<QPushButton>(*page, orvista::kCentreButtonId)->isEnabled());

    // With the stream stopped, a mode change is not bracketed.
    v.frame.runCommand(orvista::command::kStartStopStream);
    QVERIFY(eventually([&] { return !v.state().streaming; }));
    camera.clearRequests();
    modes->setCurrentIndex(0);
    QVERIFY(eventually([&] { return camera.currentFormat() == 0; }));
    QTest::qWait(50);
    QCOMPARE(streamEvents(camera), QStringList{"1ff=0"});
    QVERIFY(!v.state().streaming);
}

QTEST_MAIN(CameraPageViewTest)
#include "camera_page_view_test.moc"
