/*
 * Ties settings pages to the camera worker. A read queues the page's refresh slot on the worker by
 * name. The worker's queued announcement shows the readings only when it names the page's current
 * camera. Feature-row pages add one slider row per feature and show readings through a stored
 * member-function pointer.
 */
#include "worker_page.h"

#include "camera/camera_worker.h"

namespace orvista {

WorkerPage::WorkerPage(CameraWorker& worker, int heightUnits, const char* refreshSlot,
                       void (CameraWorker::*announced)(const QString& camera), QWidget* parent)
    : SettingsPage(heightUnits, parent),
      worker_(worker),
      sliders_(new FeatureSliders(worker, this)),
      refreshSlot_(refreshSlot) {
    connect(
        &worker_, announced, this,
        [this](const QString& camera) {
            if (camera == this->camera()) {
                showReadings();
            }
        },
        Qt::QueuedConnection);
}

void WorkerPage::read() {
    // Queued, so the call returns at once and the read runs in the worker's event loop.
    QMetaObject::invokeMethod(&worker_, refreshSlot_, Qt::QueuedConnection);
}

FeatureRowsPage::FeatureRowsPage(CameraWorker& worker, const FeatureRowsLayout& layout, QWidget* parent)
    : WorkerPage(worker, layout.heightUnits, layout.refreshSlot, layout.announced, parent),
      readings_(layout.readings) {
    for (std::size_t i = 0; i < layout.features.size(); ++i) {
        // Row i's group starts at 4 + i × pitch; with pitch 39, the seventh row starts at 238.
        sliders_->addRow(*this, layout.features[i], layout.ids[i], 4 + static_cast<int>(i) * layout.pitch);
    }
}

void FeatureRowsPage::showReadings() {
    sliders_->show((worker_.*readings_)());
}

}  // namespace orvista
