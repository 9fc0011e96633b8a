// An application that links liboptiport.so like any other: at start it prints the camera list, one
// line "cameras N" and then one line per camera name, and ends.
// With the argument "stream-and-exit" it then initialises every camera, sets saturation 150 where the
// camera takes it, starts a callback stream on each, prints "streaming N" once every stream delivered
// two frames, and returns from main without stopping them: the libraries end the streams as they unload.
// With the argument "register" it first registers a message window, takes every message that reached it
// by then and prints "device changes N".
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

#include "optiport/optiport.h"

namespace {

constexpr std::uint32_t kSaturationFeature = 0x814;
constexpr std::uint32_t kFrameDelivered = 100;  // the stream callback's code for a frame in the destination
constexpr auto kFrameWait = std::chrono::seconds(20);

// The streams outlive main and this program's own static objects, so what they write into and count
// in is never freed; it stays reachable from here.
std::atomic<int> g_frames[OPTIPORT_MAX_CAMERAS];
std::uint8_t* g_destinations[OPTIPORT_MAX_CAMERAS];

int32_t countFrame(const void*, uint32_t* code, uint32_t*, uint32_t, uintptr_t user) {
    if (*code == kFrameDelivered) {
        ++*reinterpret_cast<std::atomic<int>*>(user);
    }
    return 0;
}

// Starts a callback stream on every camera and waits until each delivered two frames; the number of
// streams that did.
int streamEveryCamera(const CameraList& list) {
    // Every camera is set up before any stream starts: the saturation table that the setups rebuild is
    // one for all cameras of the process.
    for (uint32_t i = 0; i < list.uCount; ++i) {
        const CameraDescriptor* camera = &list.Cameras[i];
        CameraDataRecord* record = nullptr;
        if (InitCamera(camera) == 0 || GetCameraParams(camera, &record) == 0 || record == nullptr) {
            std::fprintf(stderr, "%s: no parameters\n", camera->szName);
            continue;
        }
        const FormatEntry& format = record->Formats[record->uCurrentFormat % 16];
        g_destinations[i] = new std::uint8_t[std::size_t{format.uWidth} * format.uHeight * 3];
        SetCameraFeature(camera, kSaturationFeature, 150);
    }
    for (uint32_t i = 0; i < list.uCount; ++i) {
        StreamRequestEx request{};
        request.pDestination = g_destinations[i];
        if (request.pDestination == nullptr ||
            VideoOnCallbackStart(&list.Cameras[i], &request, countFrame,
                                 reinterpret_cast<uintptr_t>(&g_frames[i])) == 0) {
            std::fprintf(stderr, "%s: no stream\n", list.Cameras[i].szName);
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + kFrameWait;
    int streaming = 0;
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        streaming = 0;
        for (uint32_t i = 0; i < list.uCount; ++i) {
            streaming += g_frames[i] >= 2 ? 1 : 0;
        }
    } while (streaming < static_cast<int>(list.uCount) && std::chrono::steady_clock::now() < deadline);
    return streaming;
}

// The device changes a window registered with the camera API hears of by the time the registration has
// returned and the messages already sent to it are handled.
int deviceChangesAtRegistration() {
    static int changes = 0;
    const OptiportWindow window = OptiportCreateWindow(
        [](OptiportWindow, uint32_t message, uintptr_t, intptr_t, void*) -> intptr_t {
            changes += message == OPTIPORT_WM_DEVICE_CHANGE ? 1 : 0;
            return 0;
        },
        nullptr);
    if (window == 0 || RegisterApp(window) == 0) {
        return -1;
    }
    // A message from another process may take two pumps: one to take the connection, one to read it.
    pollfd messages{OptiportMessageFd(), POLLIN, 0};
    while (::poll(&messages, 1, 0) == 1) {
        OptiportPumpMessages();
    }
    DeRegisterApp(window);
    OptiportDestroyWindow(window);
    return changes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "register") == 0) {
        std::printf("device changes %d\n", deviceChangesAtRegistration());
    }
    static CameraList list{};
    GetCameraList(&list);
    std::printf("cameras %u\n", list.uCount);
    for (uint32_t i = 0; i < list.uCount; ++i) {
        std::printf("%s\n", list.Cameras[i].szName);
    }
    if (argc > 1 && std::strcmp(argv[1], "stream-and-exit") == 0) {
        std::printf("streaming %d\n", streamEveryCamera(list));
    }
    std::fflush(stdout);
    return 0;
}
