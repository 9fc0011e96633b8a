// The mechanics page's six lens and positioning features, described as the signal page's are. Only the
// iris acts: its value goes out at every redraw of its slider and its "Автоматически" box switches the
// camera's automatic mode; the other five sliders and boxes only show what the camera reports.
#pragma once

#include <array>
#include <vector>

#include "signal_features.h"

namespace orvista {

// In the page's order from top to bottom, which is also the order a refresh reads them in.
inline constexpr std::array<SignalFeature, 6> kMechanicsFeatures{{
    {0x824, "Диафрагма", true, true, false},
    {0x828, "Фокусное расстояние", false, false, false, true},
    {0x880, "Масштаб", false, false, false, true},
    {0x884, "Горизонтальный поворот", false, false, false, true},
    {0x888, "Вертикальный поворот", false, false, false, true},
    {0x88C, "Оптический фильтр", false, false, false, true},
}};

// A refresh: the camera's parameters, then each present feature's value and each automatic mode offered.
std::vector<FeatureReading> readMechanicsPage(CameraSdk& sdk, const CameraDescriptor* camera);

}  // namespace orvista
