// The GStreamer source element against the camera API it is built on, in one run: a simulated colour
// camera of 1280 x 1024 served in this process as fast as it can make transfers, streamed (a) by the
// camera API's callback stream alone, counting frames, and (b) through `optiportsrc ! fakesink`. For
// each: frames per second and the process's CPU time per frame (the camera's side included). The runs
// alternate, three of each, and each side's best counts. Target: the element delivers at least 90 % of
// the camera API's rate.
//
// Then the choice of how the element turns the library's bottom-up picture right side up: the copy it
// makes with the rows flipped, against the one memcpy a negative row stride would need instead.
//
//   gst_source_bench [SECONDS]   (default 3 per run)
#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "camsim/model.h"
#include "camsim/simulator.h"
#include "optiport/optiport.h"
#include "picture_rows.h"
#include "process_cpu.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kTargetShare = 0.9;
constexpr int kRounds = 3;
constexpr std::uint32_t kWidth = 1280;
constexpr std::uint32_t kHeight = 1024;
constexpr std::size_t kPictureBytes = std::size_t{kWidth} * kHeight * 3;
constexpr auto kWarmUp = std::chrono::milliseconds(500);

struct Rate {
    double framesPerSecond = 0;
    double cpuMsPerFrame = 0;
};

// Counts `frames` over `seconds` after the warm-up.
template <typename FrameCount>
Rate measure(double seconds, FrameCount frames) {
    std::this_thread::sleep_for(kWarmUp);
    const std::uint64_t firstFrames = frames();
    const double firstCpu = bench::processCpuSeconds();
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const auto counted = static_cast<double>(frames() - firstFrames);
    if (counted == 0) {
        return {};
    }
    return Rate{counted / elapsed, (bench::processCpuSeconds() - firstCpu) * 1000 / counted};
}

std::atomic<std::uint64_t> g_libraryFrames{0};

int32_t countFrame(const void*, uint32_t* code, uint32_t*, uint32_t, uintptr_t) {
    if (*code == 100) {
        ++g_libraryFrames;
    }
    return 0;
}

// The camera API's own callback stream into one picture buffer.
Rate libraryRate(double seconds) {
    static CameraList list{};
    GetCameraList(&list);
    std::vector<std::uint8_t> picture(kPictureBytes);
    if (list.uCount == 0 || InitCamera(&list.Cameras[0]) == 0) {
        std::fprintf(stderr, "gst_source_bench: the camera does not initialise\n");
        return {};
    }
    StreamRequestEx request{};
    request.pDestination = picture.data();
    if (VideoOnCallbackStart(&list.Cameras[0], &request, countFrame, 0) == 0) {
        std::fprintf(stderr, "gst_source_bench: the camera does not stream\n");
        return {};
    }
    const Rate rate = measure(seconds, [] { return g_libraryFrames.load(); });
    StopVideoStream(&list.Cameras[0]);
    return rate;
}

void countBuffer(GstElement*, GstBuffer*, GstPad*, gpointer frames) {
    ++*static_cast<std::atomic<std::uint64_t>*>(frames);
}

// optiportsrc ! fakesink, counting the buffers the sink receives.
Rate elementRate(double seconds, std::uint64_t& dropped) {
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(
        "optiportsrc name=source ! fakesink name=sink sync=false signal-handoffs=true", &error);
    if (pipeline == nullptr) {
        std::fprintf(stderr, "gst_source_bench: %s\n", error != nullptr ? error->message : "no pipeline");
        return {};
    }
    std::atomic<std::uint64_t> frames{0};
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    g_signal_connect(sink, "handoff", G_CALLBACK(countBuffer), &frames);
    gst_object_unref(sink);
    Rate rate;
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
        rate = measure(seconds, [&] { return frames.load(); });
        GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "source");
        GstStructure* stats = nullptr;
        g_object_get(source, "stats", &stats, nullptr);
        gst_structure_get_uint64(stats, "frames-dropped", &dropped);
        gst_structure_free(stats);
        gst_object_unref(source);
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return rate;
}

// Nanoseconds per picture of the copy.
template <typename Copy>
double copyNanoseconds(Copy copy) {
    constexpr int kCopies = 200;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kCopies; ++i) {
        copy();
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kCopies;
}

void compareCopies() {
    std::vector<std::uint8_t> source(kPictureBytes, 7);
    std::vector<std::uint8_t> destination(kPictureBytes);
    double flipped = 1e300;
    double straight = 1e300;
    for (int round = 0; round < 5; ++round) {
        flipped = std::min(flipped, copyNanoseconds([&] {
                               optiportgst::copyRowsFlipped(source.data(), kWidth * 3, kHeight,
                                                            destination.data(), kWidth * 3);
                           }));
        straight = std::min(straight, copyNanoseconds([&] {
                                std::memcpy(destination.data(), source.data(), kPictureBytes);
                                asm volatile("" : : "r"(destination.data()) : "memory");
                            }));
    }
    std::printf(
        "copy of a 1280 x 1024 BGR picture: rows flipped %.3f ms, one memcpy (negative stride) %.3f ms\n",
        flipped / 1e6, straight / 1e6);
}

// The camera libraries read their directories as they load, before main: the benchmark sets them for a
// private directory and starts itself again.
constexpr const char* kDirectoryVariable = "GST_SOURCE_BENCH_DIR";

}  // namespace

int main(int argc, char** argv) {
    const char* given = std::getenv(kDirectoryVariable);
    if (given == nullptr) {
        char base[] = "/tmp/gst-source-bench-XXXXXX";
        if (::mkdtemp(base) == nullptr) {
            std::perror("gst_source_bench: mkdtemp");
            return 1;
        }
        const std::string directory = base;
        ::setenv(kDirectoryVariable, base, 1);
        ::setenv("LINKWELL_RUNTIME_DIR", (directory + "/rt").c_str(), 1);
        ::setenv("LINKWELL_DEVICE_DIR", (directory + "/devices").c_str(), 1);
        ::setenv("FIREWELL_CAMERAS", "", 1);
        ::setenv("GST_PLUGIN_PATH", OPTIPORTSRC_PLUGIN_DIR, 1);
        ::setenv("GST_REGISTRY", (directory + "/registry.bin").c_str(), 1);
        std::filesystem::create_directory(directory + "/rt");
        std::filesystem::permissions(directory + "/rt", std::filesystem::perms::owner_all);
        ::execv("/proc/self/exe", argv);
        std::perror("gst_source_bench: exec");
        return 1;
    }
    const std::string directory = given;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    int status = 0;
    {
        camsim::Simulator simulator(directory + "/devices");
        simulator.setStreamAsFastAsPossible(true);
        camsim::ModelResult loaded = camsim::loadModelFile(std::string(CAMSIM_MODEL_DIR) + "/colour.json");
        if (!loaded.model) {
            std::fprintf(stderr, "gst_source_bench: %s\n", loaded.error.c_str());
            return 1;
        }
        simulator.plug(*loaded.model);
        gst_init(&argc, &argv);

        Rate library;
        Rate element;
        std::uint64_t dropped = 0;
        for (int round = 0; round < kRounds; ++round) {
            const Rate l = libraryRate(seconds);
            std::uint64_t droppedNow = 0;
            const Rate e = elementRate(seconds, droppedNow);
            std::printf(
                "round %d: camera API %.1f frames/s %.3f ms CPU/frame; optiportsrc ! fakesink %.1f frames/s "
                "%.3f ms CPU/frame, %llu dropped\n",
                round + 1, l.framesPerSecond, l.cpuMsPerFrame, e.framesPerSecond, e.cpuMsPerFrame,
                static_cast<unsigned long long>(droppedNow));
            if (l.framesPerSecond > library.framesPerSecond) {
                library = l;
            }
            if (e.framesPerSecond > element.framesPerSecond) {
                element = e;
                dropped = droppedNow;
            }
        }
        const double share =
            library.framesPerSecond > 0 ? element.framesPerSecond / library.framesPerSecond : 0;
        std::printf(
            "1280 x 1024 colour, best of %d: camera API %.1f frames/s (%.3f ms CPU/frame), optiportsrc ! "
            "fakesink %.1f frames/s (%.3f ms CPU/frame, %llu dropped): %.1f %% of the camera API's rate "
            "(target %.0f %%) %s\n",
            kRounds, library.framesPerSecond, library.cpuMsPerFrame, element.framesPerSecond,
            element.cpuMsPerFrame, static_cast<unsigned long long>(dropped), share * 100, kTargetShare * 100,
            share >= kTargetShare ? "met" : "MISSED");
        compareCopies();
        status = share >= kTargetShare ? 0 : 2;
    }
    std::filesystem::remove_all(directory);
    std::fflush(stdout);
    return status;
}
