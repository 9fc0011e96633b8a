/*
 * Lays out the synchronization page in dialog units and fills it from the worker's sync reading.
 * The constructor builds four groups and starts with their group boxes, labels and check boxes
 * disabled. It wires the trigger box to a message to the view, and each output box to a request
 * sent to the worker. A refresh queues the worker's read. showReadings then enables capture on
 * command when the first command slider's feature is present, keeps illumination and signal level
 * disabled, and sets the signal-line controls from the signal word and output states.
 */
#include "sync_page.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>

#include <string>

#include "camera/camera_worker.h"
#include "messages.h"
#include "page_controls.h"

namespace orvista {

namespace {

// Passed to the base, which fixes the page's size from it.
constexpr int kSyncPageHeight = 267;  // dialog units

// Ids of the controls without a role in the code.
constexpr int kIlluminationSliderId = 1110;
constexpr int kIlluminationEditId = 1109;
constexpr int kIlluminationOnId = 1111;
constexpr int kIlluminationAutomaticId = 1112;
constexpr int kSignalLevelEditId = 1125;

constexpr const char* kOnCaption = "Включить";
constexpr const char* kNoValueText = " ";  // what a value edit shows before its slider has a value

}  // namespace

// Groups from top to bottom, in dialog units: illumination at 2, capture on command at 42, signal
// level at 114, signal lines at 156.
SyncPage::SyncPage(CameraWorker& worker, platform::WindowHandle view, QWidget* parent)
    : WorkerPage(worker, kSyncPageHeight, "refreshSyncPage", &CameraWorker::syncPageRead, parent),
      view_(view) {
    // External illumination: laid out, never offered.
    neverOffered_ = {makeGroup(*this, "Внешняя подсветка", kIlluminationGroupId, {4, 2, 147, 38}),
                     makeSlider(*this, kIlluminationSliderId, {9, 11, 98, 14}),
                     makeCheckBox(*this, kOnCaption, kIlluminationOnId, {11, 27, 50, 10}),
                     makeCheckBox(*this, kAutomaticCaption, kIlluminationAutomaticId, {70, 27, 74, 10})};
    // This edit is kept in neither list, so nothing later changes it.
    makeValueEdit(*this, kIlluminationEditId, {111, 12, 34, 12})->setText(QString::fromUtf8(kNoValueText));

    // Capture on command.
    captureOnCommand_ = {makeGroup(*this, "Захват по команде", kCommandGroupId, {4, 42, 147, 70}),
                         makeLabel(*this, "Время задержки :", 1127, {9, 52, 80, 8}),
                         makeLabel(*this, "мс", 1128, {136, 66, 12, 8}),
                         makeLabel(*this, "Время экспозиции:", 1129, {9, 77, 80, 8}),
                         makeLabel(*this, "мс", 1130, {136, 91, 12, 8})};
    // Indexed like kCommandSliders: index 0 lands under the delay label and index 1 under the
    // exposure label.
    const int sliderIds[] = {kCommandDelaySliderId, kCommandExposureSliderId};
    const int editIds[] = {kCommandDelayEditId, kCommandExposureEditId};
    for (std::size_t i = 0; i < kCommandSliders.size(); ++i) {
        // Rows are 25 units apart: the first slider is at 61, below the delay label at 52, and the
        // second is at 86, below the exposure label at 77.
        const int top = 61 + static_cast<int>(i) * 25;
        QLineEdit* edit = makeValueEdit(*this, editIds[i], {108, top + 1, 26, 12});
        edit->setText(QString::fromUtf8(kNoValueText));
        // The first and last entries are null, so these rows have only a slider and a value edit.
        sliders_->add(kCommandSliders[i],
                      {nullptr, makeSlider(*this, sliderIds[i], {9, top, 96, 14}), edit, nullptr});
    }
    triggerOn_ = makeCheckBox(*this, kOnCaption, kCaptureOnCommandBoxId, {11, 100, 60, 10});
    // Added after the labels, so it is enabled and disabled together with the rest of capture on
    // command.
    captureOnCommand_.push_back(triggerOn_);
    // The view switches the mode, stops or restarts live video and refreshes this page.
    connect(triggerOn_, &QCheckBox::clicked, this,
            [this] { platform::sendMessage(view_, kSyncTriggerMessage, 0, 0); });

    // Capture on signal level: laid out, never offered.
    signalLevel_ = makeSlider(*this, kSignalLevelSliderId, {9, 124, 98, 14});
    // Kept as members so that showReadings can reset them: the slider takes the reading's level
    // and the box is cleared.
    signalLevelOn_ = makeCheckBox(*this, kOnCaption, kSignalLevelBoxId, {11, 140, 60, 10});
    QLineEdit* levelEdit = makeValueEdit(*this, kSignalLevelEditId, {111, 125, 34, 12});
    levelEdit->setText(QString::fromUtf8(kNoValueText));
    // Appended to the illumination controls so that one loop disables both groups.
    neverOffered_.insert(neverOffered_.end(), {makeGroup(*this, "Захват по уровню сигнала",
                                                         kSignalLevelGroupId, {4, 114, 147, 40}),
                                               signalLevel_, levelEdit, signalLevelOn_});

    // The camera's signal lines.
    signalLines_ = makeGroup(*this, "Внешние сигналы", kSignalsGroupId, {4, 156, 147, 100});
    outputsLabel_ = makeLabel(*this, "Включение выходных сигналов", kOutputsLabelId, {9, 167, 136, 8});
    // Two columns 70 units apart, with rows 12 apart: output 0 at (11, 178), 1 at (81, 178), 2 at
    // (11, 190), 3 at (81, 190).
    for (int k = 0; k < kOutputCount; ++k) {
        const std::string caption = "Выход " + std::to_string(k);
        QCheckBox* output = makeCheckBox(*this, caption.c_str(), kOutputBoxIds[static_cast<std::size_t>(k)],
                                         {11 + (k % 2) * 70, 178 + (k / 2) * 12, 60, 10});
        // k is captured by value, so each box reports its own output; onOutputClicked turns the
        // click into a request that sendToWorker passes to the worker.
        connect(output, &QCheckBox::clicked, this,
                [this, k](bool checked) { sendToWorker(worker_, onOutputClicked(k, checked)); });
        outputs_[static_cast<std::size_t>(k)] = output;
    }
    inputsLabel_ = makeLabel(*this, "События входных сигналов", kInputsLabelId, {9, 206, 136, 8});
    // Read-only; its text is copied from inputEventText_ at each showValues.
    inputEvent_ = new QPlainTextEdit(this);
    inputEvent_->setReadOnly(true);
    qtshared::placeControl(*inputEvent_, kInputEventEditId, {9, 216, 137, 34});

    // Nothing is offered until the camera is read.
    for (QWidget* control : captureOnCommand_) {
        control->setEnabled(false);
    }
    for (QWidget* control : neverOffered_) {
        control->setEnabled(false);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{signalLines_, outputsLabel_, inputsLabel_}) {
        control->setEnabled(false);
    }
    for (QCheckBox* output : outputs_) {
        output->setEnabled(false);
    }
}

// Runs at every refresh, with or without a camera, so text given to setInputEventText appears at
// the next refresh.
void SyncPage::showValues() {
    inputEvent_->setPlainText(inputEventText_);
}

// Runs when the worker reports this page's camera; with no reading, every control stays as it was.
void SyncPage::showReadings() {
    const std::optional<SyncReading> reading = worker_.syncPage();
    if (!reading) {
        return;
    }
    // Capture on command is offered when the first command slider's feature is present on the
    // camera.
    const bool trigger = reading->commandSliders.front().range.present;
    for (QWidget* control : captureOnCommand_) {
        control->setEnabled(trigger);
    }
    sliders_->show(reading->commandSliders);
    // The check state is set only when the trigger is offered; otherwise the box keeps its
    // previous state.
    if (trigger) {
        triggerOn_->setChecked(reading->triggerOn);
    }

    for (QWidget* control : neverOffered_) {
        control->setEnabled(false);
    }
    {
        // Signals are blocked while the value is set, so no valueChanged reaches a connected
        // handler.
        const QSignalBlocker quiet(signalLevel_);
        signalLevel_->setValue(static_cast<int>(reading->signalLevel));
    }
    // Cleared at every reading, since this capture mode is never offered.
    signalLevelOn_->setChecked(false);

    // Derives from the signal word and the output states which signal-line controls are enabled
    // and which outputs are checked.
    const SignalLines lines = signalLines(reading->signalWord, reading->outputStates);
    signalLines_->setEnabled(lines.groupEnabled);
    outputsLabel_->setEnabled(lines.outputsLabelEnabled);
    for (std::size_t k = 0; k < outputs_.size(); ++k) {
        outputs_[k]->setEnabled(lines.outputEnabled[k]);
        outputs_[k]->setChecked(lines.outputChecked[k]);
    }
    inputsLabel_->setEnabled(lines.inputsLabelEnabled);
}

}  // namespace orvista
