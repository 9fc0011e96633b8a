// What the tests of the viewer with cameras of the simulator share: the simulator's model files, a file
// chooser that chooses nothing, and bounded waits on the event loop.
#pragma once

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "camera_binding.h"
#include "camsim/model.h"
#include "camsim/simulator.h"
#include "document.h"
#include "main_frame.h"
#include "settings_dialog.h"

namespace orvista::test {

class NoFiles : public orvista::FileChooser {
public:
    QString openPath(QWidget*) override { return {}; }
    QString savePath(QWidget*, const QString&) override { return {}; }
};

// A model file of camsim/models.
inline camsim::Model model(const char* file) {
    auto result = camsim::loadModelFile(std::string(CAMSIM_MODEL_DIR) + "/" + file);
    if (!result.model) {
        qFatal("model %s: %s", file, result.error.c_str());
    }
    return *result.model;
}

// Runs the event loop until `condition` holds; false after 20 seconds without.
inline bool eventually(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(20000);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// The program as main() puts it together, with the simulator's cameras (served in the test process, in
// the runtime directory of LINKWELL_RUNTIME_DIR).
struct SimulatedViewer {
    camsim::Simulator simulator{std::string(std::getenv("LINKWELL_RUNTIME_DIR")) + "/devices"};
    QTemporaryDir folder;
    QSettings settings{folder.filePath(QStringLiteral("orvista.ini")), QSettings::IniFormat};
    orvista::Document document;
    NoFiles files;
    orvista::MainFrame frame{document, files, settings};
    orvista::CameraBinding camera{frame, document, std::make_unique<orvista::OptiportSdk>()};

    // Once the camera worker has registered its window, a camera plugged opens on the device change of
    // its plug alone (not also on the registration), so the cases see one opening per plug.
    SimulatedViewer() {
        QMetaObject::invokeMethod(
            &camera.worker(), [] {}, Qt::BlockingQueuedConnection);
    }

    const orvista::CameraState& state() { return frame.view().cameraState(); }
    bool streamingFrom(const std::string& name) {
        return eventually([&] { return state().cameraName == name && state().streaming; });
    }
    orvista::CommandUpdate command(int id) {
        frame.updateCommands();
        return {frame.action(id)->isEnabled(), frame.action(id)->isChecked()};
    }
    bool dialogShown() { return camera.settingsDialog() && camera.settingsDialog()->isVisible(); }
    // What the view knows once the device change that `change` brings about has been handled; nullopt
    // when none came within the wait.
    std::optional<orvista::CameraState> afterDeviceChange(const std::function<void()>& change) {
        orvista::CameraWorker& worker = camera.worker();
        QObject context;
        bool started = false;
        std::optional<orvista::CameraState> after;
        QObject::connect(&worker, &orvista::CameraWorker::deviceChangeStarted, &context,
                         [&] { started = true; });
        QObject::connect(&worker, &orvista::CameraWorker::stateChanged, &context, [&] {
            if (started) {
                after = worker.state();
            }
        });
        change();
        return eventually([&] { return after.has_value(); }) ? after : std::nullopt;
    }
};

}  // namespace orvista::test
