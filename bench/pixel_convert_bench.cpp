// Throughput of the pixel conversions on the frame sizes of the cameras, single-threaded, each against
// its yardstick: OpenCV's bilinear demosaic and UYVY conversion, the plain demosaic for its saturated
// variants, a plain memcpy of the same output for the row copies and the 16-bit shift, and for the
// logarithmic conversions the floor loop of their table reads alone (one read per sample, nothing
// else). After the usual benchmark table it measures every pair again in interleaved repetitions (ours,
// then the yardstick, then the other way round), so that both meet the same cache state and the same
// load of the machine, and prints each one's fastest and median output rate in MB/s and their ratios.
// The first line names the instruction set the conversions run with.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench_frames.h"
#include "convert/pixel_convert.h"
#include "convert/row_kernels.h"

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

// A table read per 16-bit sample and nothing else: four samples loaded at once, their four entries
// stored at once, in address order (what a logarithmic conversion cannot do better than).
void tableReadsAlone(Frames& f, const std::uint8_t* table, std::uint32_t mask) {
    const std::uint8_t* samples = f.samples12.data();
    std::uint8_t* out = f.greyOut.data();
    const std::size_t count = f.width * f.height;
    for (std::size_t i = 0; i + 4 <= count; i += 4) {
        std::uint64_t four;
        std::memcpy(&four, samples + 2 * i, sizeof four);
        const std::uint32_t grey = table[four & mask] | table[(four >> 16) & mask] << 8 |
                                   table[(four >> 32) & mask] << 16 |
                                   static_cast<std::uint32_t>(table[(four >> 48) & mask]) << 24;
        std::memcpy(out + i, &grey, sizeof grey);
    }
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
        // The floor of a logarithmic conversion: its table read for every sample in address order.
        {"log10_floor", 1, [](Frames& f) { tableReadsAlone(f, lc::log10BitTable().data(), 0x3FF); }},
        {"log12_floor", 1, [](Frames& f) { tableReadsAlone(f, lc::log12BitTable().data(), 0xFFF); }},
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

struct Pair {
    const char* what;
    const char* ours;
    const char* yardstick;
    double minimumRatio;  // ours / yardstick, in output bytes per second; 0: no target, for comparison
};

const std::vector<Pair> kPairs{
    {"Bayer demosaic vs OpenCV BayerRG2BGR", "demosaic/linkwell", "demosaic/opencv", 1.0},
    {"UYVY vs OpenCV YUV2BGR_UYVY", "uyvy/linkwell", "uyvy/opencv", 1.0},
    {"saturation 50 (computed) vs plain", "demosaic_saturation_50/linkwell", "demosaic/linkwell", 0.5},
    {"saturation 150 (computed) vs plain", "demosaic_saturation_150/linkwell", "demosaic/linkwell", 0.3},
    {"saturation, a caller's table vs plain", "demosaic_saturated/linkwell", "demosaic/linkwell", 0},
    {"bottom-up copy vs memcpy", "bottom_up_copy/linkwell", "memcpy_grey", 1 / 1.5},
    {"two-field interleave vs memcpy", "two_field_interleave/linkwell", "memcpy_grey", 1 / 1.5},
    {"quasi-colour plane vs memcpy", "quasi_colour_plane/linkwell", "memcpy_bgr", 1 / 1.5},
    {"16-bit shift vs memcpy", "shift16to8/linkwell", "memcpy_grey", 1 / 2.0},
    {"10-bit log vs its floor loop", "log10/linkwell", "log10_floor", 1 / 1.15},
    {"12-bit log vs its floor loop", "log12/linkwell", "log12_floor", 1 / 1.15},
    {"12-bit log two-field vs its floor loop", "log12_two_fields/linkwell", "log12_floor", 1 / 1.15},
};

constexpr int kPairedRounds = 21;

const Measured* measuredNamed(const std::string& name) {
    for (const Measured& measured : measuredConversions()) {
        if (measured.name == name) {
            return &measured;
        }
    }
    return nullptr;
}

// Seconds of one frame's conversion.
double secondsOf(const Measured& measured, Frames& frames) {
    const auto start = std::chrono::steady_clock::now();
    measured.convertFrame(frames);
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Rates {
    double fastest;  // MB/s of output
    double median;
};

Rates ratesOf(std::vector<double> seconds, double frameBytes) {
    std::sort(seconds.begin(), seconds.end());
    return {frameBytes / seconds.front() / 1e6, frameBytes / seconds[seconds.size() / 2] / 1e6};
}

// Each pair in turns, the order swapped every round; the ratios of the fastest and of the median runs.
void printPairedRatios(const std::string& filter) {
    std::printf("\nInterleaved pairs, %d rounds each (MB/s of output: fastest / median)\n", kPairedRounds);
    std::printf("%-40s %-10s %17s %17s %13s %9s\n", "pair", "size", "ours", "yardstick", "ratio f / m",
                "required");
    for (const Pair& pair : kPairs) {
        const Measured* ours = measuredNamed(pair.ours);
        const Measured* yardstick = measuredNamed(pair.yardstick);
        if (ours == nullptr || yardstick == nullptr ||
            (!filter.empty() && std::string(pair.ours).find(filter) == std::string::npos)) {
            continue;
        }
        for (const Size size : kSizes) {
            Frames& frames = bench::framesOf(size.width, size.height);
            std::vector<double> oursSeconds;
            std::vector<double> yardstickSeconds;
            secondsOf(*ours, frames);  // warm-up: tables built, pages touched
            secondsOf(*yardstick, frames);
            for (int round = 0; round < kPairedRounds; ++round) {
                if (round % 2 == 0) {
                    oursSeconds.push_back(secondsOf(*ours, frames));
                    yardstickSeconds.push_back(secondsOf(*yardstick, frames));
                } else {
                    yardstickSeconds.push_back(secondsOf(*yardstick, frames));
                    oursSeconds.push_back(secondsOf(*ours, frames));
                }
            }
            const double pixels = static_cast<double>(size.width * size.height);
            const Rates o = ratesOf(oursSeconds, pixels * static_cast<double>(ours->outputBytesPerPixel));
            const Rates y =
                ratesOf(yardstickSeconds, pixels * static_cast<double>(yardstick->outputBytesPerPixel));
            const double ratio = o.fastest / y.fastest;
            std::printf("%-40s %-10s %8.0f / %6.0f %8.0f / %6.0f %6.2f / %4.2f", pair.what,
                        sizeName(size).c_str(), o.fastest, o.median, y.fastest, y.median, ratio,
                        o.median / y.median);
            if (pair.minimumRatio > 0) {
                std::printf("   >= %.2f%s", pair.minimumRatio, ratio >= pair.minimumRatio ? "" : "  MISSED");
            }
            std::printf("\n");
        }
    }
}

// The instruction set of the vector kernels the conversions run with on this processor.
void printInstructionSet() {
    const lc::detail::RowKernels* kernels = lc::detail::bestKernels();
    std::printf(
        "conversions run with the %s kernels (%s)", kernels != nullptr ? kernels->name : "scalar",
        kernels != nullptr ? "vector blocks, scalar borders and remainders" : "no SSSE3: scalar code");
    std::printf("; the 16-bit shift uses 16-byte vectors at every width; processor has AVX2 %s, SSSE3 %s\n",
                __builtin_cpu_supports("avx2") ? "yes" : "no",
                __builtin_cpu_supports("ssse3") ? "yes" : "no");
}

}  // namespace

int main(int argc, char** argv) {
    cv::setNumThreads(1);  // OpenCV converts on one thread, as ours do
    std::printf("OpenCV %s, threads %d, IPP %s\n", CV_VERSION, cv::getNumThreads(),
                cv::ipp::useIPP() ? "on" : "off");
    printInstructionSet();
    // --pairs=TEXT keeps only the pairs whose conversion's name contains TEXT.
    std::string pairFilter;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--pairs=", 8) == 0) {
            pairFilter = argv[i] + 8;
            argv[i--] = argv[--argc];
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    printPairedRatios(pairFilter);
    benchmark::Shutdown();
    return 0;
}
