// "Сигнал", the settings page shown first: seven image-signal features of the current camera (gain,
// brightness, contrast, sharpness, gamma, shutter, frame accumulation), each a group with a slider, a
// read-only edit with the value and an "Автоматически" box. What the camera offers and each slider's
// range come from the inquiry words; the camera worker reads the values (refresh) and sends the
// controls' requests (feature_sliders.h), so the page never waits on the camera. The shutter is sent at
// every step of a drag, at most once per 100 ms.
#pragma once

#include <array>

#include "worker_page.h"

namespace orvista {

inline constexpr std::array<FeatureRowIds, 7> kSignalControlIds{{
    {0x820, 1121, 1011, 1005, 1007},
    {0x800, 1119, 1014, 1003, 1015},
    {0x804, 1122, 1012, 1009, 1010},
    {0x808, 1123, 1018, 1017, 1019},
    {0x818, 1124, 1021, 1020, 1022},
    {0x81C, 1125, 1025, 1024, 1026},
    {0x810, 1120, 1028, 1027, 1029},
}};
static_assert(sameFeatures(kSignalFeatures, kSignalControlIds));

class SignalPage : public FeatureRowsPage {
    Q_OBJECT

public:
    SignalPage(CameraWorker& worker, QWidget* parent);
};

}  // namespace orvista
