// "Цвет": the colour rendering of the current camera. White balance as three gains (red, green, blue),
// each a slider with a colour mark and a value edit, with its "Однократно" and "Автоматически" boxes;
// saturation; and a hue control that is always disabled. What the camera offers and the ranges come
// from the inquiry words of white balance and saturation. A slider sends its position when the mouse is
// released; the two boxes only show what the camera reports.
#pragma once

#include "worker_page.h"

class QCheckBox;

namespace orvista {

// Control ids.
inline constexpr int kHueGroupId = 65535;
inline constexpr int kHueSliderId = 1032;
inline constexpr int kHueEditId = 1031;
inline constexpr int kSaturationGroupId = 0;
inline constexpr int kSaturationSliderId = 1036;
inline constexpr int kSaturationEditId = 1035;
inline constexpr int kWhiteBalanceGroupId = 1;
inline constexpr int kRedSliderId = 1102;
inline constexpr int kGreenSliderId = 1104;
inline constexpr int kBlueSliderId = 1106;
inline constexpr int kRedEditId = 1101;
inline constexpr int kGreenEditId = 1103;
inline constexpr int kBlueEditId = 1105;
inline constexpr int kOnceBoxId = 1107;
inline constexpr int kWhiteBalanceAutomaticId = 1108;

class ColorPage : public WorkerPage {
    Q_OBJECT

public:
    ColorPage(CameraWorker& worker, QWidget* parent);

protected:
    void showReadings() override;

private:
    QCheckBox* once_ = nullptr;
    QCheckBox* automatic_ = nullptr;
};

}  // namespace orvista
