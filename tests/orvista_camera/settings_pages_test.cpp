// The colour, mechanics and synchronisation pages in Orvista's settings dialog against cameras of the
// simulator (served in the test process, one private runtime directory per case), on the offscreen
// platform: what each page offers for the camera's inquiry words and signal word, and which commands its
// controls make reach the camera, read from the camera's request log. Waits are bounded polls.
#include <QtTest>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTabBar>
#include <functional>

#include "camera_binding.h"
#include "colour_page.h"
#include "dialog_controls.h"
#include "message_window.h"
#include "messages.h"
#include "sent_values.h"
#include "settings_dialog.h"
#include "sync_page.h"
#include "viewer_testing.h"

namespace orvista::test {

// The commands as the failure of a comparison shows them.
char* toString(const std::vector<Sent>& sent) {
    QString text;
    for (const Sent& command : sent) {
        text +=
            QStringLiteral("{%1, 0x%2, %3} ").arg(command.command).arg(command.id, 0, 16).arg(command.value);
    }
    return QTest::toString(text);
}

}  // namespace orvista::test

using orvista::test::eventually;
using orvista::test::Sent;
using orvista::test::valueCommands;
using qtsharedtest::control;

namespace {

constexpr int kColourTab = 2;
constexpr int kMechanicsTab = 3;
constexpr int kSyncTab = 4;

camsim::Model colourModel() {
    return orvista::test::model("colour.json");
}

// The inquiry word of a present feature with its range, and automatic mode when `automatic`.
std::uint32_t presentWord(std::uint32_t minimum, std::uint32_t maximum, bool automatic = false) {
    return 1u << 31 | (automatic ? 1u << 25 : 0u) | minimum << 12 | maximum;
}

// The program's main window with its camera side, and the settings dialog once the first camera streams.
struct Viewer : orvista::test::SimulatedViewer {
    orvista::SettingsDialog& dialog() { return *camera.settingsDialog(); }

    // Plugs the camera and waits for its stream and the dialog; the page of `tab` is then shown.
    camsim::SimulatedCamera* plug(const camsim::Model& model, int tab) {
        camsim::SimulatedCamera& plugged = simulator.plug(model);
        const std::string name = model.name + "-0";
        if (!eventually([&] { return state().cameraName == name && state().streaming; }) ||
            !eventually([&] { return dialogShown(); })) {
            return nullptr;
        }
        dialog().tabs().setCurrentIndex(tab);
        return &plugged;
    }
    QWidget& page(int tab) { return dialog().page(tab); }
};

// Nothing more reaches the camera for a while.
bool staysQuiet(const camsim::SimulatedCamera& camera, std::size_t sent) {
    QTest::qWait(100);
    if (valueCommands(camera).size() != sent) {
        qWarning("sent: %s", orvista::test::toString(valueCommands(camera)));
        return false;
    }
    return true;
}

}  // namespace

class SettingsPagesTest : public QObject {
    Q_OBJECT

private slots:
    void aColourPageWithoutWhiteBalanceOffersSaturationAlone();
    void aColourReleaseSendsOneValueAndTheBoxesNothing();
    void theIrisFollowsItsSliderAndItsBoxClickedTwiceSendsOnThenOff();
    void aCameraWithoutIrisAfterTheCameraWentLeavesTheIrisAlone();
    void theSignalWordsOfferTheOutputsAndTheInputEvents();
    void theSyncControlsSendTheirValuesAndTheViewWritesTheInputEvent();
    void captureOnCommandIsSwitchedThroughTheView();
};

void SettingsPagesTest::aColourPageWithoutWhiteBalanceOffersSaturationAlone() {
    Viewer v;
    camsim::Model model = colourModel();
    model.featureInquiry.erase(0x80C);
    QVERIFY(v.plug(model, kColourTab));
    QWidget& page = v.page(kColourTab);
    QVERIFY(page.isVisible());
    auto* saturation = control<QSlider>(page, orvista::kSaturationSliderId);
    QVERIFY(eventually([&] { return saturation->isEnabled(); }));
    QVERIFY(control<QGroupBox>(page, orvista::kSaturationGroupId)->isEnabled());
    QCOMPARE(saturation->maximum(), 200);
    QCOMPARE(saturation->value(), 100);
    QCOMPARE(control<QLineEdit>(page, orvista::kSaturationEditId)->text(), QStringLiteral("100"));
    QVERIFY(!control<QGroupBox>(page, orvista::kWhiteBalanceGroupId)->isEnabled());
    for (int id : {orvista::kRedSliderId, orvista::kGreenSliderId, orvista::kBlueSliderId}) {
        QVERIFY2(!control<QSlider>(page, id)->isEnabled(), qPrintable(QString::number(id)));
    }
    for (int id : {orvista::kRedEditId, orvista::kGreenEditId, orvista::kBlueEditId}) {
        QVERIFY2(control<QLineEdit>(page, id)->text().isEmpty(), "no gain shown");
    }
    QVERIFY(!control<QCheckBox>(page, orvista::kOnceBoxId)->isEnabled());
    QVERIFY(!control<QCheckBox>(page, orvista::kWhiteBalanceAutomaticId)->isEnabled());
    QVERIFY(!control<QGroupBox>(page, orvista::kHueGroupId)->isEnabled());
    QVERIFY(!control<QSlider>(page, orvista::kHueSliderId)->isEnabled());
}

void SettingsPagesTest::aColourReleaseSendsOneValueAndTheBoxesNothing() {
    Viewer v;
    camsim::SimulatedCamera* camera = v.plug(colourModel(), kColourTab);
    QVERIFY(camera);
    QWidget& page = v.page(kColourTab);
    auto* green = control<QSlider>(page, orvista::kGreenSliderId);
    QVERIFY(eventually([&] { return green->isEnabled(); }));
    QCOMPARE(green->maximum(), 255);
    QCOMPARE(green->value(), 128);
    QCOMPARE(control<QLineEdit>(page, orvista::kRedEditId)->text(), QStringLiteral("128"));
    // The model's white balance offers automatic mode, which a USB camera never reports on; no switch.
    auto* automatic = control<QCheckBox>(page, orvista::kWhiteBalanceAutomaticId);
    QVERIFY(automatic->isEnabled() && !automatic->isChecked());
    QVERIFY(!control<QCheckBox>(page, orvista::kOnceBoxId)->isEnabled());
    QVERIFY(!control<QSlider>(page, orvista::kHueSliderId)->isEnabled());
    camera->clearRequests();

    green->setValue(140);  // dragged: shown, not sent
    QCOMPARE(control<QLineEdit>(page, orvista::kGreenEditId)->text(), QStringLiteral("140"));
    QTest::mouseClick(automatic, Qt::LeftButton);
    QVERIFY(automatic->isChecked());
    QVERIFY(staysQuiet(*camera, 0));
    QTest::mouseRelease(green, Qt::LeftButton);
    QVERIFY(eventually([&] { return !valueCommands(*camera).empty(); }));
    QVERIFY(staysQuiet(*camera, 1));
    QCOMPARE(valueCommands(*camera), (std::vector<Sent>{{8, 0x80E, 140}}));
    QCOMPARE(control<QSlider>(page, orvista::kRedSliderId)->value(), 128);
    QCOMPARE(control<QSlider>(page, orvista::kBlueSliderId)->value(), 128);
}

void SettingsPagesTest::theIrisFollowsItsSliderAndItsBoxClickedTwiceSendsOnThenOff() {
    Viewer v;
    camsim::Model model = colourModel();
    model.featureInquiry[0x824] = presentWord(0, 255, true);
    model.featureInquiry[0x880] = presentWord(0, 100);
    model.features[0x880] = 40;
    model.presets.at(model.currentPreset).Iris = 20;
    camsim::SimulatedCamera* camera = v.plug(model, kMechanicsTab);
    QVERIFY(camera);
    QWidget& page = v.page(kMechanicsTab);
    auto* iris = control<QSlider>(page, 1042);
    auto* zoom = control<QSlider>(page, 1050);
    QVERIFY(eventually([&] { return iris->isEnabled() && zoom->isEnabled(); }));
    QCOMPARE(iris->maximum(), 255);
    QCOMPARE(iris->value(), 20);
    QCOMPARE(control<QLineEdit>(page, 1041)->text(), QStringLiteral("20"));
    QCOMPARE(zoom->maximum(), 100);
    QCOMPARE(zoom->value(), 40);
    QVERIFY2(control<QLineEdit>(page, 1049)->text().isEmpty(), "a display-only edit stays empty");
    QVERIFY2(control<QSlider>(page, 1046)->isEnabled(), "the model's focus");
    QVERIFY(!control<QSlider>(page, 1054)->isEnabled() && !control<QGroupBox>(page, 1148)->isEnabled());
    auto* irisAutomatic = control<QCheckBox>(page, 1044);
    QVERIFY(irisAutomatic->isEnabled() && !irisAutomatic->isChecked());
    QVERIFY(!control<QCheckBox>(page, 1052)->isEnabled());
    // The redraw after the refresh sends the iris's value.
    QVERIFY(eventually([&] {
        const auto sent = valueCommands(*camera);
        return std::count(sent.begin(), sent.end(), Sent{8, 0x824, 20}) > 0;
    }));
    camera->clearRequests();

    QTest::mouseClick(irisAutomatic, Qt::LeftButton);
    QTest::mouseClick(irisAutomatic, Qt::LeftButton);
    // A redraw may still send the iris's value (command 8) at its 100 ms pace; the box's switches are
    // the automatic commands (28).
    const auto switches = [&] {
        std::vector<Sent> sent = valueCommands(*camera);
        std::erase_if(sent, [](const Sent& command) { return command.command != 28; });
        return sent;
    };
    QVERIFY(eventually([&] { return switches().size() >= 2; }));
    QCOMPARE(switches(), (std::vector<Sent>{{28, 0x824, 1}, {28, 0x824, 0}}));
    camera->clearRequests();

    // A drag: each step is shown, the camera follows with the newest last; moving the zoom sends nothing.
    for (int step = 1; step <= 5; ++step) {
        iris->setValue(30 + step);
        zoom->setValue(50 + step);
        QTest::qWait(1);
    }
    QCOMPARE(control<QLineEdit>(page, 1041)->text(), QStringLiteral("35"));
    QVERIFY(control<QLineEdit>(page, 1049)->text().isEmpty());
    QVERIFY(eventually([&] {
        const auto sent = valueCommands(*camera);
        return !sent.empty() && sent.back() == Sent{8, 0x824, 35};
    }));
    const std::size_t dragged = valueCommands(*camera).size();
    QTest::mouseRelease(iris, Qt::LeftButton);
    QTest::mouseRelease(zoom, Qt::LeftButton);
    QVERIFY(staysQuiet(*camera, dragged));
    for (const Sent& sent : valueCommands(*camera)) {
        QCOMPARE(sent.id, 0x824u);
    }
}

void SettingsPagesTest::aCameraWithoutIrisAfterTheCameraWentLeavesTheIrisAlone() {
    Viewer v;
    camsim::Model withIris = colourModel();
    withIris.featureInquiry[0x824] = presentWord(0, 255, true);
    camsim::SimulatedCamera* first = v.plug(withIris, kMechanicsTab);
    QVERIFY(first);
    QWidget& page = v.page(kMechanicsTab);
    auto* iris = control<QSlider>(page, 1042);
    QVERIFY(eventually([&] { return iris->isEnabled(); }));

    // The camera goes while the page is shown: the dialog hides, the page keeps its last state.
    QVERIFY(v.simulator.unplug(*first));
    QVERIFY(eventually([&] { return !v.state().cameraPresent && !v.dialogShown(); }));
    QVERIFY(iris->isEnabled());
    // A camera without iris comes (another model: a camera of the same name keeps the description the
    // library read before): the dialog returns on the same page, which reads the new camera.
    camsim::Model withoutIris = colourModel();
    withoutIris.name = "USB Colour LC131";
    camsim::SimulatedCamera& second = v.simulator.plug(withoutIris);
    QVERIFY(eventually([&] { return v.state().streaming && v.dialogShown(); }));
    QCOMPARE(v.dialog().tabs().currentIndex(), kMechanicsTab);
    QVERIFY(eventually([&] { return !iris->isEnabled(); }));
    QVERIFY(!control<QGroupBox>(page, 1145)->isEnabled());
    QVERIFY(!control<QCheckBox>(page, 1044)->isEnabled());
    QVERIFY(control<QSlider>(page, 1046)->isEnabled());
    iris->setValue(iris->value() + 1);
    QTest::mouseClick(control<QCheckBox>(page, 1044), Qt::LeftButton);
    QTest::qWait(100);
    for (const Sent& sent : valueCommands(second)) {
        QVERIFY2(sent.id != 0x824, "no iris command for a camera without iris");
    }
}

void SettingsPagesTest::theSignalWordsOfferTheOutputsAndTheInputEvents() {
    struct Case {
        const char* model;
        std::uint16_t signalWord;
        std::uint16_t outputStates;
        bool trigger;
        bool outputsLabel;
        std::array<bool, 4> enabled;
        std::array<bool, 4> checked;
        bool inputsLabel;
    };
    const Case cases[] = {
        {"USB Colour LC130",
         2,
         2,
         true,
         true,
         {true, true, false, false},
         {false, true, false, false},
         false},
        {"USB Colour LC131",
         0x24,
         0,
         false,
         false,
         {true, true, true, true},
         {false, false, false, false},
         true},
    };
    Viewer v;
    for (const Case& c : cases) {
        const QByteArray name = QByteArray::number(c.signalWord, 16);
        camsim::Model model = colourModel();
        model.name = c.model;
        model.presets.at(model.currentPreset).SignalInfo = c.signalWord;
        model.presets.at(model.currentPreset).uiStateComplete = c.outputStates;
        if (!c.trigger) {
            model.featureInquiry.erase(0x830);
        }
        // The second camera (another model: a camera of the same name keeps the description the library
        // read before) comes after the first went, while the page is shown: the page reads it.
        camsim::SimulatedCamera* camera = v.plug(model, kSyncTab);
        QVERIFY2(camera, name);
        QWidget& page = v.page(kSyncTab);
        QVERIFY2(eventually([&] {
                     return control<QGroupBox>(page, orvista::kSignalsGroupId)->isEnabled() &&
                            control<QCheckBox>(page, orvista::kOutputBoxIds[1])->isEnabled() &&
                            control<QLabel>(page, orvista::kInputsLabelId)->isEnabled() == c.inputsLabel;
                 }),
                 name);
        QCOMPARE(control<QLabel>(page, orvista::kOutputsLabelId)->isEnabled(), c.outputsLabel);
        for (std::size_t k = 0; k < 4; ++k) {
            auto* output = control<QCheckBox>(page, orvista::kOutputBoxIds[k]);
            QCOMPARE(output->text(), QStringLiteral("Выход %1").arg(k));
            QCOMPARE(output->isEnabled(), c.enabled[k]);
            QCOMPARE(output->isChecked(), c.checked[k]);
        }
        for (int id :
             {orvista::kCommandGroupId, orvista::kCommandDelaySliderId, orvista::kCommandExposureSliderId,
              orvista::kCaptureOnCommandBoxId, 1127, 1128, 1129, 1130}) {
            QVERIFY2(control<QWidget>(page, id)->isEnabled() == c.trigger, qPrintable(QString::number(id)));
        }
        // Illumination and signal level are never offered.
        for (int id : {orvista::kIlluminationGroupId, orvista::kSignalLevelGroupId}) {
            QVERIFY(!control<QGroupBox>(page, id)->isEnabled());
        }
        QVERIFY(!control<QSlider>(page, orvista::kSignalLevelSliderId)->isEnabled());
        QVERIFY(!control<QCheckBox>(page, orvista::kSignalLevelBoxId)->isChecked());
        QVERIFY(v.simulator.unplug(*camera));
        QVERIFY(eventually([&] { return !v.state().cameraPresent; }));
    }
}

void SettingsPagesTest::theSyncControlsSendTheirValuesAndTheViewWritesTheInputEvent() {
    Viewer v;
    camsim::Model model = colourModel();
    model.presets.at(model.currentPreset).SignalInfo = 0x12;
    camsim::SimulatedCamera* camera = v.plug(model, kSyncTab);
    QVERIFY(camera);
    orvista::SyncPage& page = v.dialog().syncPage();
    auto* delay = control<QSlider>(page, orvista::kCommandDelaySliderId);
    auto* output0 = control<QCheckBox>(page, orvista::kOutputBoxIds[0]);
    QVERIFY(eventually([&] { return delay->isEnabled() && output0->isEnabled(); }));
    QCOMPARE(delay->maximum(), 10000);
    QCOMPARE(control<QSlider>(page, orvista::kCommandExposureSliderId)->value(), 10);
    QCOMPARE(control<QLineEdit>(page, orvista::kCommandExposureEditId)->text(), QStringLiteral("10"));
    camera->clearRequests();

    delay->setValue(250);
    QCOMPARE(control<QLineEdit>(page, orvista::kCommandDelayEditId)->text(), QStringLiteral("250"));
    QVERIFY(staysQuiet(*camera, 0));
    QTest::mouseRelease(delay, Qt::LeftButton);
    QTest::mouseClick(output0, Qt::LeftButton);
    QVERIFY(eventually([&] { return valueCommands(*camera).size() >= 2; }));
    QCOMPARE(valueCommands(*camera), (std::vector<Sent>{{8, 0x1E50, 250}, {8, 0x1E00, 1}}));

    // The view writes the input events into the page, each replacing the last.
    auto* events = control<QPlainTextEdit>(page, orvista::kInputEventEditId);
    QVERIFY(events->toPlainText().isEmpty());
    const platform::WindowHandle view = v.frame.view().messageWindow();
    QVERIFY(orvista::postWindowMessage(view, orvista::kInput1LowMessage, 0, 0));
    QVERIFY(eventually([&] {
        return events->toPlainText() ==
               QStringLiteral("Сигнал на Входе 1 (Кнопке 1) установлен в низкое состояние");
    }));
    QVERIFY(orvista::postWindowMessage(view, orvista::kInput0HighMessage, 0, 0));
    QVERIFY(eventually([&] {
        return events->toPlainText() ==
               QStringLiteral("Сигнал на Входе 0 (Кнопке 0) установлен в высокое состояние");
    }));
}

void SettingsPagesTest::captureOnCommandIsSwitchedThroughTheView() {
    Viewer v;
    camsim::SimulatedCamera* camera = v.plug(colourModel(), kSyncTab);
    QVERIFY(camera);
    orvista::SyncPage& page = v.dialog().syncPage();
    auto* on = control<QCheckBox>(page, orvista::kCaptureOnCommandBoxId);
    QVERIFY(eventually([&] { return on->isEnabled(); }));
    QVERIFY(!on->isChecked());
    QVERIFY(v.state().liveMode && !v.state().triggerMode);
    camera->clearRequests();

    // The page asks the view, which switches the trigger on (the stream runs on) and refreshes the page.
    QTest::mouseClick(on, Qt::LeftButton);
    QVERIFY(eventually([&] { return v.state().triggerMode && !v.state().liveMode; }));
    QVERIFY(v.state().streaming);
    QVERIFY(eventually([&] { return !valueCommands(*camera).empty(); }));
    QCOMPARE(valueCommands(*camera), (std::vector<Sent>{{18, 0x830, 1}}));
    QVERIFY(on->isChecked());
    camera->clearRequests();

    // Off again: the view stops the stream, and the page shows the mode the camera is in.
    QTest::mouseClick(on, Qt::LeftButton);
    QVERIFY(eventually([&] { return !v.state().triggerMode && !v.state().streaming; }));
    QVERIFY(eventually([&] { return !valueCommands(*camera).empty(); }));
    QCOMPARE(valueCommands(*camera), (std::vector<Sent>{{18, 0x830, 0}}));
    QVERIFY(eventually([&] { return !on->isChecked(); }));
}

QTEST_MAIN(SettingsPagesTest)
#include "settings_pages_test.moc"
