// "Синхронизация": what ties the camera to the outside world. Capture on command (offered with the
// camera's trigger feature) with its delay and exposure in milliseconds and its "Включить" box, which
// asks the view to switch the mode (the view also stops or restarts live video, then refreshes this
// page); the camera's outputs "Выход 0" to "Выход 3" as its signal word offers them; and the line with
// the last input-signal event, which the view writes. External illumination and capture on signal level
// are laid out but never offered.
#pragma once

#include <QString>
#include <array>
#include <vector>

#include "camera/sync_features.h"
#include "platform/ipc/message_window.h"
#include "worker_page.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QSlider;

namespace orvista {

// Control ids.
inline constexpr int kIlluminationGroupId = 1133;
inline constexpr int kCommandGroupId = 1134;
inline constexpr int kCommandDelaySliderId = 1132;
inline constexpr int kCommandDelayEditId = 1131;
inline constexpr int kCommandExposureSliderId = 1076;
inline constexpr int kCommandExposureEditId = 1077;
inline constexpr int kCaptureOnCommandBoxId = 1053;
inline constexpr int kSignalLevelGroupId = 1135;
inline constexpr int kSignalLevelSliderId = 1126;
inline constexpr int kSignalLevelBoxId = 1054;
inline constexpr int kSignalsGroupId = 1136;
inline constexpr int kOutputsLabelId = 1137;
inline constexpr std::array<int, kOutputCount> kOutputBoxIds{1113, 1114, 1115, 1116};
inline constexpr int kInputsLabelId = 1138;
inline constexpr int kInputEventEditId = 1139;

class SyncPage : public WorkerPage {
    Q_OBJECT

public:
    // `view`: the view's message window, asked to switch capture on command.
    SyncPage(CameraWorker& worker, platform::WindowHandle view, QWidget* parent);

    const QString& inputEventText() const { return inputEventText_; }
    void setInputEventText(const QString& text) { inputEventText_ = text; }

protected:
    void showValues() override;
    void showReadings() override;

private:
    platform::WindowHandle view_;
    std::vector<QWidget*> captureOnCommand_;  // enabled with the trigger
    QCheckBox* triggerOn_ = nullptr;
    std::vector<QWidget*> neverOffered_;  // illumination and signal level
    QSlider* signalLevel_ = nullptr;
    QCheckBox* signalLevelOn_ = nullptr;
    QGroupBox* signalLines_ = nullptr;
    QLabel* outputsLabel_ = nullptr;
    std::array<QCheckBox*, kOutputCount> outputs_{};
    QLabel* inputsLabel_ = nullptr;
    QString inputEventText_;
    QPlainTextEdit* inputEvent_ = nullptr;
};

}  // namespace orvista
