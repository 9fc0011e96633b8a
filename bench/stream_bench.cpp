// Live streaming through Linkwell's read thread, fed by simulated cameras served in this process as
// fast as they can make transfers, into a buffer of the caller: frames delivered per second, the share of
// transfers dropped, the process's CPU time per frame (the camera's side included), and how long
// USBLiveVideoStop takes while frames flow. The colour camera streams at saturation 100 (colours
// unchanged) and at 150 through the camera API front's own table of 150, which the conversion computes
// instead of reading; a 2448 x 2048 colour camera streams too. Targets: 1280 x 1024 colour at least 900
// frames a second at saturation 100 and 450 at 150, no transfer dropped anywhere; a stop within 100 ms.
//
//   stream_bench [SECONDS]   (default 3 per camera)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "camsim/model.h"
#include "camsim/simulator.h"
#include "linkwell/linkwell.h"
#include "linkwell/streaming.h"
#include "platform/saturation_declaration.h"
#include "process_attach.h"
#include "process_cpu.h"
#include "tables/table_builders.h"
#include "tables/table_memory.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kTargetStopMs = 100;
constexpr std::uint32_t kSaturationFeature = 0x814;
constexpr int kStopRounds = 5;
constexpr int kWarmUpFrames = 20;

struct Camera {
    const char* title;
    std::string modelFile;
    std::size_t destinationBytes;
    std::uint32_t saturation;
    double targetFramesPerSecond;  // 0: none
};

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

constexpr double kFrameWaitMs = 10000;  // a stream that announces nothing for this long has failed

// Frames the read thread announced on the event since the last call; waits up to `timeoutMs` for one.
std::uint64_t framesAnnounced(int event, int timeoutMs) {
    pollfd watch{event, POLLIN, 0};
    std::uint64_t count = 0;
    if (::poll(&watch, 1, timeoutMs) > 0 && ::read(event, &count, sizeof(count)) != sizeof(count)) {
        count = 0;
    }
    return count;
}

// Counts the frames announced on the event until there are `count` more; false when they stop coming.
bool awaitFrames(int event, std::uint64_t count, std::uint64_t& counted) {
    const std::uint64_t goal = counted + count;
    Clock::time_point last = Clock::now();
    while (counted < goal) {
        if (std::uint64_t frames = framesAnnounced(event, 100)) {
            counted += frames;
            last = Clock::now();
        } else if (millisecondsSince(last) > kFrameWaitMs) {
            return false;
        }
    }
    return true;
}

// The enumeration prints its lines on standard output; the benchmark's own lines are what counts here.
void listQuietly() {
    std::fflush(stdout);
    int saved = ::dup(STDOUT_FILENO);
    int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ::dup2(nothing, STDOUT_FILENO);
    LinkwellDeviceList list{};
    USBGetSuppDeviceList(&list);
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(nothing);
    ::close(saved);
}

class LiveStream {
public:
    LiveStream(const std::string& name, std::uint8_t* destination, const std::uint8_t* saturationTable,
               int event)
        : name_(name) {
        LiveVideoParamEx param{};
        param.pDestination = destination;
        param.pSaturationTable = saturationTable;
        param.hFrameEvent = event;
        started_ = USBLiveVideoStartEx(name.c_str(), &param) == 1;
    }
    ~LiveStream() { stop(); }
    bool started() const { return started_; }
    // The stop's duration in milliseconds.
    double stop() {
        if (!started_) {
            return 0;
        }
        started_ = false;
        Clock::time_point start = Clock::now();
        USBLiveVideoStop(name_.c_str());
        return millisecondsSince(start);
    }

private:
    std::string name_;
    bool started_ = false;
};

bool run(camsim::Simulator& simulator, const Camera& camera, double seconds,
         const std::uint8_t* saturationTable) {
    camsim::ModelResult loaded = camsim::loadModelFile(camera.modelFile);
    if (!loaded.model) {
        std::fprintf(stderr, "stream_bench: %s\n", loaded.error.c_str());
        return false;
    }
    camsim::SimulatedCamera& simulated = simulator.plug(*loaded.model);
    // Unplugged however the run ends, so that the next camera is the only one again, device 0.
    struct Unplug {
        camsim::Simulator& simulator;
        camsim::SimulatedCamera& camera;
        ~Unplug() { simulator.unplug(camera); }
    } unplug{simulator, simulated};
    const std::string name = loaded.model->name + "-0";
    listQuietly();
    if (USBInitDevice(name.c_str()) != LINKWELL_INIT_DONE) {
        std::fprintf(stderr, "stream_bench: %s does not initialise\n", name.c_str());
        return false;
    }
    if (camera.saturation != 100 &&
        USBSetCameraFeature(name.c_str(), kSaturationFeature, camera.saturation) == 0) {
        std::fprintf(stderr, "stream_bench: %s takes no saturation %u\n", name.c_str(), camera.saturation);
        return false;
    }
    std::vector<std::uint8_t> destination(camera.destinationBytes);
    int event = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (event < 0) {
        std::perror("stream_bench: eventfd");
        return false;
    }

    // Throughput: frames delivered and transfers sent over the whole stream, the rate and the CPU time
    // over a measured stretch after a warm-up.
    simulated.clearRequests();
    std::uint64_t delivered = 0;
    double stopMs = 0;
    double fps = 0;
    double cpuPerFrameMs = 0;
    {
        LiveStream stream(name, destination.data(), saturationTable, event);
        if (!stream.started() || !awaitFrames(event, kWarmUpFrames, delivered)) {
            std::fprintf(stderr, "stream_bench: %s does not stream\n", name.c_str());
            ::close(event);
            return false;
        }
        std::uint64_t measured = 0;
        const double cpuStart = bench::processCpuSeconds();
        const Clock::time_point start = Clock::now();
        while (millisecondsSince(start) < seconds * 1000) {
            measured += framesAnnounced(event, 100);
        }
        const double elapsed = millisecondsSince(start) / 1000;
        const double cpu = bench::processCpuSeconds() - cpuStart;
        delivered += measured;
        fps = static_cast<double>(measured) / elapsed;
        cpuPerFrameMs = measured == 0 ? 0 : cpu * 1000 / static_cast<double>(measured);
        stopMs = stream.stop();
    }
    delivered += framesAnnounced(event, 0);
    // The read that a stop request meets is discarded without a look: that transfer is not a drop.
    const std::uint64_t sent = simulated.transfersSent();
    const std::uint64_t dropped = sent > delivered + 1 ? sent - delivered - 1 : 0;

    // Stops while frames flow, each after a few frames.
    std::vector<double> stops = {stopMs};
    for (int round = 1; round < kStopRounds; ++round) {
        LiveStream stream(name, destination.data(), saturationTable, event);
        std::uint64_t frames = 0;
        if (stream.started() && awaitFrames(event, 5, frames)) {
            stops.push_back(stream.stop());
        }
    }
    framesAnnounced(event, 0);
    ::close(event);
    std::sort(stops.begin(), stops.end());

    std::printf("%s (%s), saturation %u:\n", camera.title, name.c_str(), camera.saturation);
    std::printf("  frames delivered    %.0f per second over %.1f s\n", fps, seconds);
    std::printf("  transfers dropped   %llu of %llu (%.3f %%)\n", static_cast<unsigned long long>(dropped),
                static_cast<unsigned long long>(sent),
                sent == 0 ? 0.0 : 100.0 * static_cast<double>(dropped) / static_cast<double>(sent));
    std::printf("  CPU time per frame  %.2f ms (the whole process: camera, read thread, conversion)\n",
                cpuPerFrameMs);
    std::printf("  USBLiveVideoStop    median %.2f ms, longest %.2f ms over %zu stops while frames flow\n",
                stops[stops.size() / 2], stops.back(), stops.size());
    const bool met = dropped == 0 && stops.back() < kTargetStopMs && fps >= camera.targetFramesPerSecond;
    std::printf("  targets             %s\n", met ? "met" : "MISSED");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: stream_bench [SECONDS]\n");
        return 2;
    }
    // Private runtime and device directories; no pauses, as with every simulated camera.
    char base[] = "/tmp/stream-bench-XXXXXX";
    if (::mkdtemp(base) == nullptr) {
        std::perror("stream_bench: mkdtemp");
        return 1;
    }
    const std::string devices = std::string(base) + "/devices";
    ::setenv("LINKWELL_PAUSE_SCALE", "0", 1);
    ::setenv("LINKWELL_RUNTIME_DIR", (std::string(base) + "/runtime").c_str(), 1);
    ::setenv("LINKWELL_DEVICE_DIR", devices.c_str(), 1);
    std::string error;
    if (!linkwell::attachProcess({}, 1, &error)) {
        std::fprintf(stderr, "stream_bench: %s\n", error.c_str());
        return 1;
    }
    // The front's table of 150, in the front's memory and declared as the front declares it, so that the
    // conversion computes its entries as it does behind the camera API. At saturation 100 it is not read.
    constexpr std::uint32_t kSaturated = 150;
    optiport::tables::TableMemory saturationTable =
        optiport::tables::allocateTableMemory(optiport::tables::kSaturationTableBytes);
    if (saturationTable == nullptr) {
        std::fprintf(stderr, "stream_bench: no memory for the saturation table\n");
        return 1;
    }
    optiport::tables::buildSaturationTable(
        kSaturated,
        optiport::tables::SaturationTable(saturationTable.get(), optiport::tables::kSaturationTableBytes));
    platform::declareSaturationTable(saturationTable.get(), kSaturated);

    std::printf(
        "stream_bench: simulated cameras streaming as fast as possible into Linkwell's read thread "
        "(event mode, internal buffers)\n");
    const std::string catalogue = CAMSIM_MODEL_DIR;
    const std::string ours = BENCH_MODEL_DIR;
    const Camera cameras[] = {
        {"1280 x 1024 colour mosaic, demosaiced to BGR", catalogue + "/colour.json",
         std::size_t{1280} * 1024 * 3, 100, 900},
        {"1280 x 1024 colour mosaic, demosaiced and saturated", catalogue + "/colour.json",
         std::size_t{1280} * 1024 * 3, kSaturated, 450},
        {"2448 x 2048 colour mosaic, demosaiced to BGR", ours + "/colour-2448.json",
         std::size_t{2448} * 2048 * 3, 100, 0},
        {"640 x 480 grey, copied bottom-up", catalogue + "/mono.json", std::size_t{640} * 480, 100, 0},
    };
    bool ok = true;
    {
        camsim::Simulator simulator(devices);
        simulator.setStreamAsFastAsPossible(true);
        for (const Camera& camera : cameras) {
            ok = run(simulator, camera, seconds, saturationTable.get()) && ok;
        }
    }
    linkwell::detachProcess();
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
    return ok ? 0 : 1;
}
