// Orvista's paint path: the image view drawing a 1280 × 1024 colour picture into a 1280 × 1024 view on
// Qt's offscreen platform, at 1:1 and fitted to the view (the same size, so drawn unscaled), and beside
// these an 8-bit grey picture at 1:1 and the colour picture fitted into a smaller view (reduced by
// nearest-neighbour sampling). Each iteration is one complete repaint of the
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
#include "process_cpu.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;

class NoFiles : public orvista::FileChooser {
public:
    QString openPath(QWidget*) override { return {}; }
    QString savePath(QWidget*, const QString&) override { return {}; }
};

// Runs `paint` once per iteration and reports the rates.
template <typename Paint>
void measurePaints(benchmark::State& state, Paint paint) {
    double cpuBefore = bench::processCpuSeconds();
    for (auto _ : state) {
        paint();
    }
    double cpuSeconds = bench::processCpuSeconds() - cpuBefore;
    state.counters["paints_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["paints_per_cpu_second"] = static_cast<double>(state.iterations()) / cpuSeconds;
}

struct PaintSetUp {
    orvista::Document document;
    NoFiles files;
    orvista::OrvistaView view{document, files};

    explicit PaintSetUp(int bits = 24, QSize viewSize = {kWidth, kHeight}) {
        document.setPictureFormat(kWidth, kHeight, bits);
        document.createPicture();
        orvista::Picture& picture = *document.picture();
        for (std::size_t i = 0; i < picture.pixelBytes(); ++i) {
            picture.pixels()[i] = static_cast<std::uint8_t>(i * 31 + i / 4093);
        }
        view.resize(viewSize);
        view.show();
        QCoreApplication::processEvents();
    }
};

struct PaintCase {
    int bits = 24;
    bool fit = false;
    QSize viewSize{kWidth, kHeight};
};

void paints(benchmark::State& state, const PaintCase& paintCase) {
    PaintSetUp setUp(paintCase.bits, paintCase.viewSize);
    if (paintCase.fit) {
        setUp.view.zoomIn();
        QKeyEvent star(QEvent::KeyPress, Qt::Key_Asterisk, Qt::KeypadModifier, QStringLiteral("*"));
        QCoreApplication::sendEvent(setUp.view.viewport(), &star);
        QCoreApplication::processEvents();  // the scroll bars of the zoomed view go
    }
    if (setUp.view.viewport()->size() != paintCase.viewSize || setUp.view.zoom().fit() != paintCase.fit) {
        state.SkipWithError("the view is not set up as the case needs");
        return;
    }
    measurePaints(state, [&] { setUp.view.viewport()->repaint(); });
}

void BM_PaintOneToOne(benchmark::State& state) {
    paints(state, {});
}

void BM_PaintFitted(benchmark::State& state) {
    paints(state, {.fit = true});
}

void BM_PaintGreyOneToOne(benchmark::State& state) {
    paints(state, {.bits = 8});
}

void BM_PaintFittedIntoSmallerView(benchmark::State& state) {
    paints(state, {.fit = true, .viewSize = {1000, 800}});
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
BENCHMARK(BM_PaintGreyOneToOne)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PaintFittedIntoSmallerView)->Unit(benchmark::kMillisecond)->UseRealTime();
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
