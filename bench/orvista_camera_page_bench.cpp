// The camera page's tab changes with four attached cameras: Orvista's main window with its camera side
// against four simulated USB cameras served in this process (with the cameras' real pauses). The
// camera page lists the cameras each time it is shown (hidden, it reads its camera alone) on the camera
// worker. Switches between "Режимы" and "Сигнал" and back, waiting each time until the page shows the
// fresh list, and prints the GUI thread's longest stall (the longest gap between two ticks of a 2 ms
// timer), the longest tab change itself, and how long the refresh took from the change to the page (a
// listing when the page is shown), beside the longest stall of the same window without tab changes.
// With --screenshot FILE it saves the dialog on the camera page as a PNG. Run it in a private runtime
// directory with a display, e.g.
//   Xvfb :13 & DISPLAY=:13 tests/qtshared/in_private_runtime.sh build/bench/bench/orvista_camera_page_bench
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "camera_binding.h"
#include "camera_page.h"
#include "camsim/model.h"
#include "camsim/simulator.h"
#include "orvista_bench_window.h"
#include "settings_dialog.h"

using orvista::bench::runFor;
using orvista::bench::runUntil;

namespace {

constexpr const char* kModels[] = {"colour.json", "mono.json", "colour-lc500.json", "mono-lm140.json"};
constexpr int kSwitches = 40;

qint64 percentile(std::vector<qint64> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const char* screenshot = argc == 3 && std::strcmp(argv[1], "--screenshot") == 0 ? argv[2] : nullptr;
    const char* runtime = std::getenv("LINKWELL_RUNTIME_DIR");
    if (runtime == nullptr) {
        std::fprintf(stderr, "run it in a private runtime directory (LINKWELL_RUNTIME_DIR)\n");
        return 2;
    }
    camsim::Simulator simulator(std::string(runtime) + "/devices");
    for (const char* file : kModels) {
        auto loaded = camsim::loadModelFile(std::string(CAMSIM_MODEL_DIR) + "/" + file);
        if (!loaded.model) {
            std::fprintf(stderr, "%s\n", loaded.error.c_str());
            return 2;
        }
        simulator.plug(*loaded.model);
    }

    orvista::bench::BenchWindow window;
    orvista::MainFrame& frame = window.frame;
    orvista::CameraBinding& camera = window.camera;
    orvista::bench::StallMeter stall;

    const auto& state = frame.view().cameraState();
    if (!runUntil(
            [&] {
                return state.streaming && camera.settingsDialog() && camera.settingsDialog()->isVisible();
            },
            30000)) {
        std::fprintf(stderr, "the camera did not stream\n");
        return 1;
    }
    orvista::SettingsDialog& dialog = *camera.settingsDialog();
    auto* cameras = dialog.modesPage().findChild<QComboBox*>();
    int refreshes = 0;
    QObject::connect(
        &camera.worker(), &orvista::CameraWorker::cameraPageRead, &dialog, [&] { ++refreshes; },
        Qt::QueuedConnection);
    dialog.tabs().setCurrentIndex(0);
    if (!runUntil([&] { return cameras->count() == 4; }, 20000)) {
        std::fprintf(stderr, "the camera page did not list four cameras\n");
        return 1;
    }
    runFor(500);

    // The same window with live video and no tab change, for comparison.
    constexpr int kBaselineMs = 15000;
    stall.reset();
    runFor(kBaselineMs);
    std::printf("live video without tab changes for %d s: longest GUI stall %lld ms\n", kBaselineMs / 1000,
                static_cast<long long>(stall.longestMs()));

    std::vector<qint64> changes;
    std::vector<qint64> refreshTimes;
    QElapsedTimer clock;
    stall.reset();
    for (int i = 0; i < kSwitches; ++i) {
        const int before = refreshes;
        clock.start();
        dialog.tabs().setCurrentIndex(i % 2 == 0 ? 1 : 0);  // each hides or shows the camera page
        changes.push_back(clock.elapsed());
        if (!runUntil([&] { return refreshes > before; }, 20000)) {
            std::fprintf(stderr, "a tab change brought no refresh\n");
            return 1;
        }
        refreshTimes.push_back(clock.elapsed());
    }
    std::printf(
        "%d tab changes with 4 cameras: longest GUI stall %lld ms, longest tab change %lld ms; "
        "refresh from change to page: median %lld ms, longest %lld ms\n",
        kSwitches, static_cast<long long>(stall.longestMs()),
        static_cast<long long>(*std::max_element(changes.begin(), changes.end())),
        static_cast<long long>(percentile(refreshTimes, 0.5)),
        static_cast<long long>(*std::max_element(refreshTimes.begin(), refreshTimes.end())));

    if (screenshot != nullptr) {
        dialog.tabs().setCurrentIndex(0);
        runUntil([&] { return dialog.modesPage().findChild<QLineEdit*>()->text().startsWith("USB"); }, 20000);
        runFor(1000);
        if (!dialog.grab().save(QString::fromLocal8Bit(screenshot))) {
            std::fprintf(stderr, "could not write %s\n", screenshot);
            return 1;
        }
        std::printf("screenshot: %s\n", screenshot);
    }
    return 0;
}
