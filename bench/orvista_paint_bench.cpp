// Orvista's paint path: the image view drawing a 1280 × 1024 colour picture into a 1280 × 1024 view on
// Qt's offscreen platform, at 1:1 and fitted to the view. Each iteration is one complete repaint of the
// view (the picture drawn from its memory and the bands around it, into the window's backing store);
// the rate is reported as paints per second of wall-clock time and per second of the process's CPU time
// (Qt's raster engine may spread a large image over threads of its own; on a loaded machine the
// wall-clock rate falls with the share of the cores the benchmark gets).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "document.h"
#include "orvista_view.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;

class NoFiles : public orvista::FileChooser {
public:
    QString openPath(QWidget*) override { return {}; }
    QString savePath(QWidget*, const QString&) override { return {}; }
};

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs `paint` once per iteration and reports the rates.
template <typename Paint>
void measurePaints(benchmark::State& state, Paint paint) {
    double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        paint();
    }
    double cpuSeconds = processCpuSeconds() - cpuBefore;
    state.counters["paints_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["paints_per_cpu_second"] = static_cast<double>(state.iterations()) / cpuSeconds;
}

struct PaintSetUp {
    orvista::Document document;
    NoFiles files;
    orvista::OrvistaView view{document, files};

    PaintSetUp() {
        document.setPictureFormat(kWidth, kHeight, 24);
        document.createPicture();
        orvista::Picture& picture = *document.picture();
        for (std::size_t i = 0; i < picture.pixelBytes(); ++i) {
            picture.pixels()[i] = static_cast<std::uint8_t>(i * 31 + i / 4093);
        }
        view.resize(kWidth, kHeight);
        view.show();
        QCoreApplication::processEvents();
    }
};

void paints(benchmark::State& state, bool fit) {
    PaintSetUp setUp;
    if (fit) {
        setUp.view.zoomIn();
        QKeyEvent star(QEvent::KeyPress, Qt::Key_Asterisk, Qt::KeypadModifier, QStringLiteral("*"));
        QCoreApplication::sendEvent(setUp.view.viewport(), &star);
    }
    if (setUp.view.viewport()->size() != QSize(kWidth, kHeight) || setUp.view.zoom().fit() != fit) {
        state.SkipWithError("the view is not set up as the case needs");
        return;
    }
    measurePaints(state, [&] { setUp.view.viewport()->repaint(); });
}

void BM_PaintOneToOne(benchmark::State& state) {
    paints(state, false);
}

void BM_PaintFitted(benchmark::State& state) {
    paints(state, true);
}

// The yardstick: a plain 1:1 copy of the same picture, already 32 bits a pixel and the right way up,
// into an image of the backing store's format: what the machine's memory allows a paint at the moment.
void BM_BlitYardstick(benchmark::State& state) {
    PaintSetUp setUp;
    orvista::Picture& picture = *setUp.document.picture();
    QImage upright =
        QImage(picture.pixels(), kWidth, kHeight, static_cast<qsizetype>(kWidth) * 3, QImage::Format_BGR888)
            .mirrored()
            .convertToFormat(QImage::Format_RGB32);
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    measurePaints(state, [&] {
        QPainter painter(&target);
        painter.drawImage(0, 0, upright);
    });
}

BENCHMARK(BM_PaintOneToOne)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PaintFitted)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BlitYardstick)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
