/*
 * Lays out the mechanics page through the shared feature-row page: 255 dialog units high, a row
 * every 42 units, from the mechanics feature and control-id tables.
 */
#include "mechanics_page.h"

#include "camera/camera_worker.h"

namespace orvista {

MechanicsPage::MechanicsPage(CameraWorker& worker, QWidget* parent)
    : FeatureRowsPage(worker,
                      // 255 dialog units high, a group every 42.
                      {255, 42, kMechanicsFeatures, kMechanicsControlIds, "refreshMechanicsPage",
                       &CameraWorker::mechanicsPageRead, &CameraWorker::mechanicsPage},
                      parent) {}

}  // namespace orvista
