// "Механические": the lens and positioning features of the current camera (iris, focus, zoom, pan, tilt,
// optical filter), each a group with a slider, a read-only value edit and an "Автоматически" box, as on
// the signal page. Only the iris acts: its value goes to the camera at every redraw of its slider (at
// most once per 100 ms) and its box switches automatic mode. The other sliders show the camera's values
// and may be moved without effect; their edits stay empty.
#pragma once

#include <array>

#include "camera/mechanics_features.h"
#include "worker_page.h"

namespace orvista {

inline constexpr std::array<FeatureRowIds, 6> kMechanicsControlIds{{
    {0x824, 1145, 1042, 1041, 1044},
    {0x828, 1146, 1046, 1045, 1048},
    {0x880, 1147, 1050, 1049, 1052},
    {0x884, 1148, 1054, 1053, 1056},
    {0x888, 1149, 1058, 1057, 1060},
    {0x88C, 1150, 1062, 1061, 1064},
}};
static_assert(sameFeatures(kMechanicsFeatures, kMechanicsControlIds));

class MechanicsPage : public FeatureRowsPage {
    Q_OBJECT

public:
    MechanicsPage(CameraWorker& worker, QWidget* parent);
};

}  // namespace orvista
