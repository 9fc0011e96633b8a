// Throughput of the pixel conversions on the frame sizes of the cameras, single-threaded, each against
// its yardstick: OpenCV's bilinear demosaic and UYVY conversion, the plain demosaic for its saturated
// variant, and a plain memcpy of the same output for the row copies and table conversions. After the
// usual benchmark table it prints every pair's best output rate in MB/s, their ratio and the ratio
// required.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench_frames.h"
#include "convert/pixel_convert.h"

namespace {

namespace lc = linkwell::convert;
using bench::Frames;

struct Size {
    std::size_t width;
    std::size_t height;
};

const std::vector<Size> kSizes{{1280, 1024}, {2448, 2048}};

std::string sizeName(Size size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

std::uint32_t u32(std::size_t value) {
    return static_cast<std::uint32_t>(value);
}

// One measured conversion: its name, output bytes per pixel and the work of one frame.
struct Measured {
    std::string name;
    std::size_t outputBytesPerPixel;
    std::function<void(Frames&)> convertFrame;
};

cv::Mat matOf(std::vector<std::uint8_t>& bytes, const Frames& f, int type) {
    return cv::Mat(static_cast<int>(f.height), static_cast<int>(f.width), type, bytes.data());
}

const std::vector<Measured>& measuredConversions() {
    static const std::vector<Measured> all{
        {"demosaic/linkwell", 3,
         [](Frames& f) { lc::demosaicBayer(f.bayer.data(), f.bgrOut.data(), u32(f.width), u32(f.height)); }},
        {"demosaic/opencv", 3,
         [](Frames& f) {
             cv::Mat out = matOf(f.bgrOut, f, CV_8UC3);
             cv::cvtColor(matOf(f.bayer, f, CV_8UC1), out, cv::COLOR_BayerRG2BGR);
         }},
        {"demosaic_saturated/linkwell", 3,
         [](Frames& f) {
             lc::demosaicBayerSaturated(f.bayer.data(), f.bgrOut.data(), u32(f.width), u32(f.height),
                                        bench::saturationTable());
         }},
        // The front's own table of the value: its entries computed, below 100 (scaled colours only) and
        // above it (stretched colours too).
        {"demosaic_saturation_50/linkwell", 3,
         [](Frames& f) {
             lc::demosaicBayerSaturationComputed(f.bayer.data(), f.bgrOut.data(), u32(f.width), u32(f.height),
                                                 50);
         }},
        {"demosaic_saturation_150/linkwell", 3,
         [](Frames& f) {
             lc::demosaicBayerSaturationComputed(f.bayer.data(), f.bgrOut.data(), u32(f.width), u32(f.height),
                                                 150);
         }},
        {"uyvy/linkwell", 3,
         [](Frames& f) {
             lc::convertUyvyToBgr(f.uyvy.data(), f.bgrOut.data(), u32(f.width), u32(f.height));
         }},
        {"uyvy/opencv", 3,
         [](Frames& f) {
             cv::Mat out = matOf(f.bgrOut, f, CV_8UC3);
             cv::cvtColor(matOf(f.uyvy, f, CV_8UC2), out, cv::COLOR_YUV2BGR_UYVY);
         }},
        {"quasi_colour_plane/linkwell", 3,
         [](Frames& f) {
             lc::putQuasiColourPlane(f.grey.data(), f.bgrOut.data(), u32(f.width), u32(f.height), 1);
         }},
        {"memcpy_bgr", 3, [](Frames& f) { std::memcpy(f.bgrOut.data(), f.bgr.data(), f.bgr.size()); }},
        {"bottom_up_copy/linkwell", 1,
         [](Frames& f) { lc::copyBottomUp(f.grey.data(), f.greyOut.data(), u32(f.width), u32(f.height)); }},
        {"two_field_interleave/linkwell", 1,
         [](Frames& f) {
             lc::interleaveTwoFields(f.grey.data(), f.greyOut.data(), u32(f.width), u32(f.height));
         }},
        {"shift16to8/linkwell", 1,
         [](Frames& f) {
             lc::shift16To8(f.samples12.data(), f.greyOut.data(), u32(f.width), u32(f.height));
         }},
        {"log10/linkwell", 1,
         [](Frames& f) {
             lc::convertLog10Bit(f.samples12.data(), f.greyOut.data(), u32(f.width), u32(f.height));
         }},
        {"log12/linkwell", 1,
         [](Frames& f) {
             lc::convertLog12Bit(f.samples12.data(), f.greyOut.data(), u32(f.width), u32(f.height));
         }},
        {"log12_two_fields/linkwell", 1,
         [](Frames& f) {
             lc::convertLog12BitTwoFields(f.samples12.data(), f.greyOut.data(), u32(f.width), u32(f.height));
         }},
        {"memcpy_grey", 1, [](Frames& f) { std::memcpy(f.greyOut.data(), f.grey.data(), f.grey.size()); }},
    };
    return all;
}

constexpr const char* kFrameBytes = "frame_bytes";  // output bytes of one frame
constexpr const char* kFastest = "fastest";

void registerBenchmarks() {
    for (const Measured& measured : measuredConversions()) {
        for (const Size size : kSizes) {
            benchmark::RegisterBenchmark((measured.name + "/" + sizeName(size)).c_str(),
                                         [&measured, size](benchmark::State& state) {
                                             Frames& frames = bench::framesOf(size.width, size.height);
                                             for (auto _ : state) {
                                                 measured.convertFrame(frames);
                                                 benchmark::ClobberMemory();
                                             }
                                             state.counters[kFrameBytes] = static_cast<double>(
                                                 measured.outputBytesPerPixel * size.width * size.height);
                                         })
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond)
                ->ComputeStatistics(kFastest, [](const std::vector<double>& values) {
                    return *std::min_element(values.begin(), values.end());
                });
        }
    }
}

// Keeps the best output rate of every case while printing as usual: the fastest of its repetitions,
// which is what the code can do when nothing else on the machine gets in the way.
class RateCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool timed = run.run_type == Run::RT_Iteration || run.aggregate_name == kFastest;
            const auto frameBytes = run.counters.find(kFrameBytes);
            if (run.error_occurred || !timed || frameBytes == run.counters.end()) {
                continue;
            }
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            double& best = megabytesPerSecond[run.run_name.function_name];
            best = std::max(best, frameBytes->second.value / seconds / 1e6);
        }
    }
    std::map<std::string, double> megabytesPerSecond;
};

struct Pair {
    const char* what;
    const char* ours;
    const char* yardstick;
    double minimumRatio;  // ours / yardstick, in output bytes per second
};

const std::vector<Pair> kPairs{
    {"Bayer demosaic vs OpenCV BayerRG2BGR", "demosaic/linkwell", "demosaic/opencv", 1.0},
    {"UYVY vs OpenCV YUV2BGR_UYVY", "uyvy/linkwell", "uyvy/opencv", 1.0},
    {"saturation 50 (computed) vs plain", "demosaic_saturation_50/linkwell", "demosaic/linkwell", 0.5},
    {"saturation 150 (computed) vs plain", "demosaic_saturation_150/linkwell", "demosaic/linkwell", 0.3},
    {"saturated demosaic, caller's table", "demosaic_saturated/linkwell", "demosaic/linkwell", 0.14},
    {"bottom-up copy vs memcpy", "bottom_up_copy/linkwell", "memcpy_grey", 1 / 1.5},
    {"two-field interleave vs memcpy", "two_field_interleave/linkwell", "memcpy_grey", 1 / 1.5},
    {"quasi-colour plane vs memcpy", "quasi_colour_plane/linkwell", "memcpy_bgr", 1 / 1.5},
    {"16-bit shift vs memcpy", "shift16to8/linkwell", "memcpy_grey", 1 / 2.0},
    {"10-bit log vs memcpy", "log10/linkwell", "memcpy_grey", 1 / 4.0},
    {"12-bit log vs memcpy", "log12/linkwell", "memcpy_grey", 1 / 4.0},
    {"12-bit log two-field vs memcpy", "log12_two_fields/linkwell", "memcpy_grey", 1 / 4.0},
};

void printRatios(const std::map<std::string, double>& rates) {
    std::printf("\n%-38s %-10s %12s %14s %7s %9s\n", "pair (MB/s of output)", "size", "ours", "yardstick",
                "ratio", "required");
    for (const Pair& pair : kPairs) {
        for (const Size size : kSizes) {
            const auto ours = rates.find(std::string(pair.ours) + "/" + sizeName(size));
            const auto yardstick = rates.find(std::string(pair.yardstick) + "/" + sizeName(size));
            if (ours == rates.end() || yardstick == rates.end()) {
                continue;  // filtered out of this run
            }
            const double ratio = ours->second / yardstick->second;
            std::printf("%-38s %-10s %12.0f %14.0f %7.2f %6s%.2f%s\n", pair.what, sizeName(size).c_str(),
                        ours->second, yardstick->second, ratio, ">= ", pair.minimumRatio,
                        ratio >= pair.minimumRatio ? "" : "  MISSED");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    cv::setNumThreads(1);  // OpenCV converts on one thread, as ours do
    std::printf("OpenCV %s, threads %d, IPP %s\n", CV_VERSION, cv::getNumThreads(),
                cv::ipp::useIPP() ? "on" : "off");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    registerBenchmarks();
    RateCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    printRatios(collector.megabytesPerSecond);
    benchmark::Shutdown();
    return 0;
}
