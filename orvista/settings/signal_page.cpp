/*
 * Builds the signal page as feature rows 39 units apart, refreshed through the worker's
 * signal-page read and filled from its signal-page readings.
 */
#include "signal_page.h"

#include "camera/camera_worker.h"

namespace orvista {

SignalPage::SignalPage(CameraWorker& worker, QWidget* parent)
    : FeatureRowsPage(worker,
                      // 280 dialog units high, a group every 39.
                      {280, 39, kSignalFeatures, kSignalControlIds, "refreshSignalPage",
                       &CameraWorker::signalPageRead, &CameraWorker::signalPage},
                      parent) {}

}  // namespace orvista
