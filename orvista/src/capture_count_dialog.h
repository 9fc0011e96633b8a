// The frame-count dialog of the frame-set capture: a slider from 1 to 60 (10 at first) whose position is
// the number of frames to take, shown in a read-only edit beside it.
#pragma once

#include <QDialog>

class QLineEdit;
class QSlider;

namespace orvista {

inline constexpr const char* kCaptureCountCaption = "Захват кадров";
inline constexpr int kCaptureCountSliderId = 1010;
inline constexpr int kCaptureCountEditId = 1001;
inline constexpr int kDefaultFrameCount = 10;

class CaptureCountDialog : public QDialog {
    Q_OBJECT

public:
    explicit CaptureCountDialog(QWidget* parent);

    // Always the slider's position.
    int frameCount() const { return frameCount_; }

private:
    void showCount(int count);

    QSlider* slider_ = nullptr;
    QLineEdit* edit_ = nullptr;
    int frameCount_ = kDefaultFrameCount;
};

}  // namespace orvista
