// A program that loads one library of the camera stack with dlopen, as Python's ctypes or a plugin host
// does, and then ends the process in the way the arguments say:
//
//   unload_probe LIBRARY [stream] [close] [thread]
//
// stream: starts a callback stream on every camera the library serves and prints "streaming N" once
//         each of the N streams delivered two frames (the streams are still running when the process ends)
// close:  dlclose()s the library before the process ends
// thread: loads, streams and closes on a thread of its own, which then ends the process with exit()
//         while the main thread still waits for it
//
// It prints "loaded" once the library is loaded. Exit code 0: the process ended normally, whatever the
// library did at its unload; 2: the library could not be loaded.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <dlfcn.h>

#include "firewell/firewell.h"
#include "linkwell/linkwell.h"
#include "linkwell/streaming.h"
#include "optiport/optiport.h"

namespace {

constexpr std::uint32_t kFrameDelivered = 100;  // the stream callback's code for a frame in the destination
constexpr std::size_t kDestinationBytes = 2048u * 2048u * 3u;  // more than any simulated camera's frame
constexpr std::size_t kSaturationTableBytes = 16777216u * 3u;
constexpr int kMaxStreams = 16;
constexpr auto kFrameWait = std::chrono::seconds(30);

struct Options {
    std::string library;
    bool stream = false;
    bool close = false;
    bool thread = false;
};

// What the streams write into and count in. Plain objects that are never freed: the streams may outlive
// main and the library's unload is what must end them.
std::atomic<int> g_frames[kMaxStreams];
std::uint8_t* g_destinations[kMaxStreams];
std::uint32_t g_saturationValue = 100;
const std::uint8_t* g_saturationTable = nullptr;

int32_t countFrame(const void*, uint32_t* code, uint32_t*, uint32_t, uintptr_t user) {
    if (*code == kFrameDelivered) {
        ++*reinterpret_cast<std::atomic<int>*>(user);
    }
    return 0;
}

template <typename Function>
Function symbol(void* library, const char* name) {
    return reinterpret_cast<Function>(::dlsym(library, name));
}

// The destination buffer of stream `index`.
std::uint8_t* destination(int index) {
    g_destinations[index] = static_cast<std::uint8_t*>(std::calloc(1, kDestinationBytes));
    return g_destinations[index];
}

// The parameters of callback stream `index`.
LiveVideoParamEx streamParameters(int index) {
    LiveVideoParamEx param{};
    param.pDestination = destination(index);
    param.pSaturationValue = &g_saturationValue;
    param.pSaturationTable = g_saturationTable;
    return param;
}

StreamRequestEx streamRequest(int index) {
    StreamRequestEx request{};
    request.pDestination = destination(index);
    return request;
}

// Callback streams on every camera of the library; the number started.
int startOptiportStreams(void* library) {
    auto getCameraList = symbol<decltype(&::GetCameraList)>(library, "GetCameraList");
    auto initCamera = symbol<decltype(&::InitCamera)>(library, "InitCamera");
    auto start = symbol<decltype(&::VideoOnCallbackStart)>(library, "VideoOnCallbackStart");
    static CameraList list{};
    getCameraList(&list);
    int started = 0;
    for (std::uint32_t i = 0; i < list.uCount && started < kMaxStreams; ++i) {
        const StreamRequestEx request = streamRequest(started);
        if (initCamera(&list.Cameras[i]) != 0 &&
            start(&list.Cameras[i], &request, countFrame, reinterpret_cast<uintptr_t>(&g_frames[started])) !=
                0) {
            ++started;
        }
    }
    return started;
}

int startLinkwellStreams(void* library) {
    auto getList = symbol<decltype(&::USBGetSuppDeviceList)>(library, "USBGetSuppDeviceList");
    auto initDevice = symbol<decltype(&::USBInitDevice)>(library, "USBInitDevice");
    auto start = symbol<decltype(&::USBVideoOnCallbackStart)>(library, "USBVideoOnCallbackStart");
    static LinkwellDeviceList list{};
    getList(&list);
    int started = 0;
    for (std::uint32_t i = 0; i < list.uCount && i < LINKWELL_MAX_DEVICES && started < kMaxStreams; ++i) {
        const char* name = list.Devices[i].szName;
        const LiveVideoParamEx param = streamParameters(started);
        if (initDevice(name) == LINKWELL_INIT_DONE &&
            start(name, &param, countFrame, reinterpret_cast<uintptr_t>(&g_frames[started])) != 0) {
            ++started;
        }
    }
    return started;
}

int startFirewellStreams(void* library) {
    auto getList = symbol<decltype(&::GetSuppDeviceList)>(library, "GetSuppDeviceList");
    auto initDevice = symbol<decltype(&::InitDevice)>(library, "InitDevice");
    auto start = symbol<decltype(&::i1394_VideoOnCallbackStart)>(library, "i1394_VideoOnCallbackStart");
    static FirewellDeviceList list{};
    getList(&list);
    int started = 0;
    for (std::uint32_t i = 0; i < list.uCount && i < FIREWELL_MAX_CAMERAS && started < kMaxStreams; ++i) {
        const LiveVideoParamEx param = streamParameters(started);
        if (initDevice(list.Devices[i]) != 0 && start(list.Devices[i], &param, countFrame,
                                                      reinterpret_cast<uintptr_t>(&g_frames[started])) != 0) {
            ++started;
        }
    }
    return started;
}

// Starts the streams through whichever camera API the library exports (none for the platform layer);
// the number started.
int startStreams(void* library) {
    g_saturationTable = static_cast<const std::uint8_t*>(std::calloc(1, kSaturationTableBytes));
    if (::dlsym(library, "VideoOnCallbackStart") != nullptr) {
        return startOptiportStreams(library);
    }
    if (::dlsym(library, "USBVideoOnCallbackStart") != nullptr) {
        return startLinkwellStreams(library);
    }
    if (::dlsym(library, "i1394_VideoOnCallbackStart") != nullptr) {
        return startFirewellStreams(library);
    }
    return 0;
}

// The number of the first `started` streams that delivered two frames, waiting until all did.
int streamsDelivering(int started) {
    const auto deadline = std::chrono::steady_clock::now() + kFrameWait;
    int delivering = 0;
    for (;;) {
        delivering = 0;
        for (int i = 0; i < started; ++i) {
            delivering += g_frames[i] >= 2 ? 1 : 0;
        }
        if (delivering == started || std::chrono::steady_clock::now() > deadline) {
            return delivering;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void run(const Options& options) {
    void* library = ::dlopen(options.library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "unload_probe: %s\n", ::dlerror());
        std::exit(2);
    }
    std::printf("loaded\n");
    if (options.stream) {
        std::printf("streaming %d\n", streamsDelivering(startStreams(library)));
    }
    std::fflush(stdout);
    if (options.close) {
        ::dlclose(library);
    }
    if (options.thread) {
        std::exit(0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: unload_probe LIBRARY [stream] [close] [thread]\n");
        return 2;
    }
    Options options;
    options.library = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string word = argv[i];
        options.stream = options.stream || word == "stream";
        options.close = options.close || word == "close";
        options.thread = options.thread || word == "thread";
    }
    if (options.thread) {
        std::thread worker(run, options);
        worker.join();  // never returns: the worker ends the process
    } else {
        run(options);
    }
    return 0;
}
