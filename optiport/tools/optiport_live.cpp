// optiport-live: lists the cameras through the camera API (name, bus, model code and serial number) and
// runs a short live stream from each, announced by frame messages to a window, printing the frames
// received and the frame rate measured between the first and the last of them.
//
// usage: optiport-live [SECONDS]   (stream length per camera, default 2)
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include <strings.h>

#include "optiport/optiport.h"
#include "platform/ipc/message_window.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kDefaultSeconds = 2.0;
constexpr std::uintptr_t kStreamTimer = 1;

bool isUsb(const CameraDescriptor& camera) {
    return ::strncasecmp(camera.szName, "USB", 3) == 0;
}

void printIdentity(const CameraDescriptor& camera) {
    std::printf("%.252s: %s", camera.szName, isUsb(camera) ? "USB" : "IEEE 1394");
    std::uint8_t block[128] = {};
    if (GetCameraID(&camera, block) == 0) {
        std::printf(", identification block unreadable\n");
        return;
    }
    const unsigned modelCode = static_cast<unsigned>(block[3] << 8 | block[4]);
    const unsigned serial = static_cast<unsigned>(block[5] << 16 | block[6] << 8 | block[7]);
    std::printf(", model code %04x, serial number %08u\n", modelCode, serial);
}

// Bytes of the largest frame the current format can deliver: its scan area may grow to the maximum size.
std::size_t frameBytes(const FormatEntry& format) {
    const std::size_t width =
        std::max<std::size_t>(format.uWidth, format.uPartial != 0 ? format.uMaxSize >> 16 : 0);
    const std::size_t height =
        std::max<std::size_t>(format.uHeight, format.uPartial != 0 ? format.uMaxSize & 0xFFFF : 0);
    return width * height * (format.uOutputBits == 8 ? 1 : 3);
}

struct StreamCount {
    int frames = 0;
    int errors = 0;
    Clock::time_point first;
    Clock::time_point last;
};

// Streams from the camera for `seconds`, counting the frame messages a window of this thread receives.
std::optional<StreamCount> countFrames(const CameraDescriptor& camera, std::uint8_t* image, double seconds) {
    StreamCount count;
    auto procedure = [&count](platform::WindowHandle w, std::uint32_t message, std::uintptr_t wParam,
                              std::intptr_t lParam) {
        if (message == OPTIPORT_WM_FRAME_READY) {
            const Clock::time_point now = Clock::now();
            if (count.frames++ == 0) {
                count.first = now;
            }
            count.last = now;
        } else if (message == OPTIPORT_WM_FRAME_ERROR) {
            ++count.errors;
        } else if (message == platform::WM_TIMER && wParam == kStreamTimer) {
            platform::postQuitMessage(0);
        }
        return platform::defaultWindowProcedure(w, message, wParam, lParam);
    };
    const platform::WindowHandle window = platform::createWindow("OptiportLive", camera.szName, procedure);
    if (window == 0) {
        std::printf("%.252s: no window for the frame messages\n", camera.szName);
        return std::nullopt;
    }
    StreamRequest request{};
    request.uMode = 1;
    request.hNotifyWnd = window;
    request.pDestination = image;
    request.uRequest1[3] = 20000;
    if (StartVideoStream(&camera, &request) == 0) {
        std::printf("%.252s: the live stream did not start\n", camera.szName);
        platform::destroyWindow(window);
        return std::nullopt;
    }
    platform::setTimer(window, kStreamTimer, static_cast<unsigned>(seconds * 1000));
    platform::Message message;
    while (platform::getMessage(message) == platform::Fetch::Message) {
        platform::dispatchMessage(message);
    }
    StopVideoStream(&camera);
    // Frames announced after the stop go nowhere with their window.
    platform::destroyWindow(window);
    return count;
}

// Opens the camera, streams from it and prints what arrived. False when it could not stream.
bool runLive(const CameraDescriptor& camera, double seconds) {
    if (InitCamera(&camera) == 0) {
        std::printf("%.252s: initialisation failed\n", camera.szName);
        return false;
    }
    CameraDataRecord* record = nullptr;
    if (GetCameraParams(&camera, &record) == 0 || record->uCurrentFormat >= record->uFormatCount) {
        std::printf("%.252s: no description of the current format\n", camera.szName);
        return false;
    }
    const FormatEntry& format = record->Formats[record->uCurrentFormat];
    std::vector<std::uint8_t> image(frameBytes(format));
    const std::optional<StreamCount> count = countFrames(camera, image.data(), seconds);
    if (!count) {
        return false;
    }
    std::printf("%.252s: %.52s, %d frames in %.1f s", camera.szName, format.szName, count->frames, seconds);
    if (count->frames >= 2) {
        const double span = std::chrono::duration<double>(count->last - count->first).count();
        std::printf(", %.1f frames/s", (count->frames - 1) / span);
    }
    if (count->errors != 0) {
        std::printf(", %d frame errors", count->errors);
    }
    std::printf("\n");
    return count->frames > 0;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = kDefaultSeconds;
    if (argc > 2 || (argc == 2 && ((seconds = std::atof(argv[1])) <= 0 || seconds > 3600))) {
        std::fprintf(stderr,
                     "usage: optiport-live [SECONDS]   (stream length per camera, 0 < SECONDS <= 3600)\n");
        return 2;
    }
    auto list = std::make_unique<CameraList>();
    GetCameraList(list.get());
    std::printf("%u camera(s) listed\n", list->uCount);
    for (std::uint32_t i = 0; i < list->uCount; ++i) {
        printIdentity(list->Cameras[i]);
    }
    bool allStreamed = true;
    for (std::uint32_t i = 0; i < list->uCount; ++i) {
        allStreamed = runLive(list->Cameras[i], seconds) && allStreamed;
    }
    return allStreamed ? 0 : 1;
}
