// The histogram window's work per live frame of a 1280 × 1024 colour camera (goal: well under the
// 16.7 ms between frames at 60 frames per second, 2 ms for the count): counting brightness, red, green
// and blue over the frame, for a frame of smooth gradients and fine detail, a flat frame (every pixel
// the same: the counters' worst case, each increment on the one before) and noise; the colour
// components alone, and a grey frame. Beside it what the GUI thread does per frame while the histogram
// window is shown (the feed's copy of the picture; the count itself runs on the feed's thread), and
// the background subtraction of a frame.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <random>

#include "background.h"
#include "histogram.h"
#include "histogram_feed.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;

enum class Content { Scene, Flat, Noise };

std::unique_ptr<orvista::Picture> frame(int bits, Content content) {
    auto picture = orvista::Picture::create(*orvista::pictureHeaderFor(kWidth, kHeight, bits));
    std::minstd_rand noise(7);
    const int bytesPerPixel = bits / 8;
    for (int row = 0; row < kHeight; ++row) {
        std::uint8_t* bytes = picture->bottomUpRow(row);
        for (int i = 0; i < kWidth * bytesPerPixel; ++i) {
            const int x = i / bytesPerPixel;
            switch (content) {
                case Content::Scene:
                    bytes[i] = static_cast<std::uint8_t>((x / 5 + row / 4 + 60 * (i % bytesPerPixel)) ^
                                                         ((x % 64 < 8) ? 0x55 : 0));
                    break;
                case Content::Flat:
                    bytes[i] = 100;
                    break;
                case Content::Noise:
                    bytes[i] = static_cast<std::uint8_t>(noise());
                    break;
            }
        }
    }
    return picture;
}

orvista::ChannelSet channels(bool brightness, bool colours) {
    orvista::ChannelSet set;
    set.set(orvista::HistogramChannel::Brightness, brightness);
    for (auto colour : {orvista::HistogramChannel::Red, orvista::HistogramChannel::Green,
                        orvista::HistogramChannel::Blue}) {
        set.set(colour, colours);
    }
    return set;
}

void count(benchmark::State& state, int bits, Content content, orvista::ChannelSet wanted) {
    const auto picture = frame(bits, content);
    for (auto _ : state) {
        std::optional<orvista::Histogram> histogram =
            orvista::computeHistogram({picture->pixels(), picture->pixelBytes()}, bits, wanted);
        benchmark::DoNotOptimize(histogram);
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The GUI thread's part: offering the picture to the feed (its copy), each offer once the count before
// it is in, as during live video.
void feedOffer(benchmark::State& state) {
    const auto picture = frame(24, Content::Scene);
    bool delivered = false;
    orvista::HistogramFeed feed([&](const orvista::PictureHistogram&) { delivered = true; }, {});
    for (auto _ : state) {
        feed.offer(*picture, channels(true, true));
        state.PauseTiming();
        while (!delivered) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        delivered = false;
        state.ResumeTiming();
    }
}

void subtract(benchmark::State& state) {
    auto picture = frame(24, Content::Scene);
    orvista::Background background;
    background.take(*frame(24, Content::Noise));
    for (auto _ : state) {
        background.subtractFrom(*picture);
        benchmark::DoNotOptimize(picture->pixels());
    }
}

}  // namespace

BENCHMARK_CAPTURE(count, colour_all_channels_scene, 24, Content::Scene, channels(true, true))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(count, colour_all_channels_flat, 24, Content::Flat, channels(true, true))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(count, colour_all_channels_noise, 24, Content::Noise, channels(true, true))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(count, colour_components_only_scene, 24, Content::Scene, channels(false, true))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(count, grey_scene, 8, Content::Scene, channels(true, false))->Unit(benchmark::kMillisecond);
BENCHMARK(feedOffer)->Unit(benchmark::kMillisecond);
BENCHMARK(subtract)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
