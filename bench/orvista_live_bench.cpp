// Orvista live, as the operator runs it: the main window with its camera side against a simulated
// 1280 × 1024 colour camera paced at 60 frames per second, served in this process. Prints the frames the
// camera sent and the view took per second, the GUI thread's CPU share, and the GUI thread's longest
// stall (the longest gap between two ticks of a 2 ms timer) while live video runs, while the shutter
// slider is dragged (a step every 5 ms, each sent to the camera, with the camera's real pauses) and while
// a preset loads. Run it in a private runtime directory with a display, e.g.
//   Xvfb :13 & DISPLAY=:13 tests/qtshared/in_private_runtime.sh build/bench/bench/orvista_live_bench
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSlider>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

#include "camera_binding.h"
#include "camsim/model.h"
#include "camsim/simulator.h"
#include "main_frame.h"
#include "orvista_bench_window.h"
#include "settings_dialog.h"
#include "signal_page.h"

using orvista::bench::runFor;
using orvista::bench::runUntil;

namespace {

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const char* runtime = std::getenv("LINKWELL_RUNTIME_DIR");
    if (runtime == nullptr) {
        std::fprintf(stderr, "run it in a private runtime directory (LINKWELL_RUNTIME_DIR)\n");
        return 2;
    }
    camsim::Simulator simulator(std::string(runtime) + "/devices");
    auto loaded = camsim::loadModelFile(std::string(CAMSIM_MODEL_DIR) + "/colour.json");
    if (!loaded.model) {
        std::fprintf(stderr, "%s\n", loaded.error.c_str());
        return 2;
    }
    camsim::Model colour = *loaded.model;
    colour.frameRate = 60;

    orvista::bench::BenchWindow window;
    orvista::MainFrame& frame = window.frame;
    orvista::CameraBinding& camera = window.camera;
    orvista::bench::StallMeter stall;

    simulator.plug(colour);
    const auto& state = frame.view().cameraState();
    if (!runUntil([&] { return state.streaming && camera.framesShown() > 10 && camera.settingsDialog(); },
                  20000)) {
        std::fprintf(stderr, "the camera did not stream\n");
        return 1;
    }

    // Live video.
    constexpr int kLiveMs = 5000;
    const quint64 sentBefore = camera.worker().frames().framesArrived();
    const quint64 shownBefore = camera.framesShown();
    const double cpuBefore = threadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    stall.reset();
    runFor(kLiveMs);
    const double seconds = static_cast<double>(wall.elapsed()) / 1000.0;
    std::printf(
        "live 1280x1024 colour at 60 fps: camera sent %.1f frames/s, view took %.1f frames/s, "
        "GUI thread CPU %.1f %% of one core, longest GUI stall %lld ms\n",
        static_cast<double>(camera.worker().frames().framesArrived() - sentBefore) / seconds,
        static_cast<double>(camera.framesShown() - shownBefore) / seconds,
        100.0 * (threadCpuSeconds() - cpuBefore) / seconds, static_cast<long long>(stall.longestMs()));

    // A drag of the shutter slider: a step every 5 ms for a second.
    QSlider* shutter = nullptr;
    for (QSlider* slider : camera.settingsDialog()->signalPage().findChildren<QSlider*>()) {
        if (slider->property("controlId") == QVariant(1025)) {
            shutter = slider;
        }
    }
    if (shutter == nullptr || !runUntil([&] { return shutter->isEnabled(); }, 10000)) {
        std::fprintf(stderr, "the shutter slider is not offered\n");
        return 1;
    }
    stall.reset();
    QElapsedTimer drag;
    drag.start();
    int position = 100;
    while (drag.elapsed() < 1000) {
        shutter->setValue(++position);
        runFor(5);
    }
    runFor(500);
    std::printf("shutter drag (%d steps): longest GUI stall %lld ms\n", position - 100,
                static_cast<long long>(stall.longestMs()));

    // A preset load: live video stops, the preset loads, live video starts again.
    stall.reset();
    frame.runCommand(orvista::command::kPreviewProfile);
    runUntil([&] { return !state.streaming; }, 10000);
    runUntil([&] { return state.streaming; }, 20000);
    runFor(500);
    std::printf("preset load: longest GUI stall %lld ms\n", static_cast<long long>(stall.longestMs()));
    return 0;
}
