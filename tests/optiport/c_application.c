/*
 * An application written in C that uses nothing but the public camera API and liboptiport.so. It
 * expects one IEEE 1394 camera and two USB cameras. It lists them, and for each camera in turn it
 * initialises it, reads its description, sets its gain and (where the camera has it) its saturation,
 * streams live frames announced to a message window, stops, and captures frames synchronously with
 * LockFrames. Every step is checked; the first failure is reported on standard error ("FAIL ...") and the
 * program ends with exit code 1. On success it prints one line per camera and "all cameras passed".
 */
#include <errno.h>
#include <poll.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "optiport/optiport.h"

enum {
    kExpectedCameras = 3,
    kExpectedUsbCameras = 2,
    kStreamFrames = 30,
    kCapturedFrames = 5,
    kFrameWaitMs = 10000,
    kSaturation = 150,
};

/* Bit 31 of an inquiry word: the camera has the feature; bits 12-23 its minimum, bits 0-11 its maximum. */
#define INQUIRY_PRESENT 0x80000000u

static int fail(const char* camera, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    fprintf(stderr, "FAIL %s: ", camera);
    vfprintf(stderr, format, arguments);
    fputc('\n', stderr);
    va_end(arguments);
    return 0;
}

static int isUsbName(const char* name) {
    return strncasecmp(name, "USB", 3) == 0;
}

static uint32_t inquiryOf(const CameraDataRecord* record, uint32_t feature) {
    return record->uFeatureInquiry[(feature - OPTIPORT_FEATURE_BRIGHTNESS) / 4];
}

/* The list holds the 1394 camera first, then the two USB cameras with their device index suffixes. */
static int checkList(const CameraList* list) {
    if (list->uCount != kExpectedCameras) {
        return fail("camera list", "%u cameras listed, expected %d", list->uCount, kExpectedCameras);
    }
    if (isUsbName(list->Cameras[0].szName)) {
        return fail("camera list", "entry 0 \"%.252s\" is not the IEEE 1394 camera", list->Cameras[0].szName);
    }
    for (int i = 0; i < kExpectedUsbCameras; ++i) {
        const char* name = list->Cameras[1 + i].szName;
        char suffix[4];
        snprintf(suffix, sizeof(suffix), "-%d", i);
        size_t length = strnlen(name, sizeof(list->Cameras[0].szName));
        if (!isUsbName(name) || length < 2 || strcmp(name + length - 2, suffix) != 0) {
            return fail("camera list", "entry %d \"%.252s\" is not USB camera %s", 1 + i, name, suffix);
        }
    }
    return 1;
}

/* The current format: its size, and the bytes of one delivered frame. */
typedef struct Picture {
    uint32_t width;
    uint32_t height;
    size_t bytes;
} Picture;

static int describe(const CameraDescriptor* camera, CameraDataRecord** record, Picture* picture) {
    const char* name = camera->szName;
    *record = NULL;
    if (GetCameraParams(camera, record) == 0 || *record == NULL) {
        return fail(name, "GetCameraParams failed");
    }
    const CameraDataRecord* params = *record;
    if (params->uFormatCount == 0 || params->uFormatCount > 16 ||
        params->uCurrentFormat >= params->uFormatCount) {
        return fail(name, "the description gives %u formats, current %u", params->uFormatCount,
                    params->uCurrentFormat);
    }
    const FormatEntry* format = &params->Formats[params->uCurrentFormat];
    if (format->uWidth == 0 || format->uHeight == 0 ||
        (format->uOutputBits != 8 && format->uOutputBits != 24)) {
        return fail(name, "current format \"%.52s\" is %u x %u with %u output bits", format->szName,
                    format->uWidth, format->uHeight, format->uOutputBits);
    }
    picture->width = format->uWidth;
    picture->height = format->uHeight;
    picture->bytes = (size_t)format->uWidth * format->uHeight * (format->uOutputBits / 8);
    CameraDataRecord* again = NULL;
    if (GetCameraParams(camera, &again) == 0 || again != params) {
        return fail(name, "a second GetCameraParams gave another record");
    }
    return 1;
}

/* Writes the feature and reads the same value back. */
static int setAndCheck(const CameraDescriptor* camera, uint32_t feature, uint32_t value) {
    if (SetCameraFeature(camera, feature, value) == 0) {
        return fail(camera->szName, "SetCameraFeature(0x%X, %u) failed", feature, value);
    }
    uint32_t read = value + 1;
    if (GetCameraFeature(camera, feature, &read) == 0) {
        return fail(camera->szName, "GetCameraFeature(0x%X) failed", feature);
    }
    if (read != value) {
        return fail(camera->szName, "feature 0x%X reads %u after setting %u", feature, read, value);
    }
    return 1;
}

/* Gain a third of the way into its range; saturation 150 when the camera has the feature. */
static int setGainAndSaturation(const CameraDescriptor* camera, const CameraDataRecord* record,
                                int* saturated) {
    const uint32_t gain = inquiryOf(record, OPTIPORT_FEATURE_GAIN);
    if ((gain & INQUIRY_PRESENT) == 0) {
        return fail(camera->szName, "the description has no gain feature");
    }
    const uint32_t minimum = (gain >> 12) & 0xFFF;
    const uint32_t maximum = gain & 0xFFF;
    if (!setAndCheck(camera, OPTIPORT_FEATURE_GAIN, minimum + (maximum - minimum) / 3)) {
        return 0;
    }
    *saturated = (inquiryOf(record, OPTIPORT_FEATURE_SATURATION) & INQUIRY_PRESENT) != 0;
    return !*saturated || setAndCheck(camera, OPTIPORT_FEATURE_SATURATION, kSaturation);
}

static int anyByteSet(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] != 0) {
            return 1;
        }
    }
    return 0;
}

/* What the stream's window has received. */
typedef struct FrameCount {
    int ready;  /* OPTIPORT_WM_FRAME_READY */
    int errors; /* OPTIPORT_WM_FRAME_ERROR */
} FrameCount;

static intptr_t countFrames(OptiportWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                            void* context) {
    (void)window;
    (void)wParam;
    (void)lParam;
    FrameCount* count = context;
    if (message == OPTIPORT_WM_FRAME_READY) {
        ++count->ready;
    } else if (message == OPTIPORT_WM_FRAME_ERROR) {
        ++count->errors;
    }
    return 0;
}

/* Runs the calling thread's windows until `count` has kStreamFrames frames; 0 when kFrameWaitMs pass
 * without a message. */
static int receiveFrames(const FrameCount* count) {
    struct pollfd ready = {.fd = OptiportMessageFd(), .events = POLLIN};
    while (count->ready < kStreamFrames) {
        const int polled = poll(&ready, 1, kFrameWaitMs);
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled != 1) {
            return 0;
        }
        OptiportPumpMessages();
    }
    return 1;
}

/* Live video announced to a message window: kStreamFrames frames into one image buffer. */
static int stream(const CameraDescriptor* camera, const Picture* picture, uint8_t* image) {
    const char* name = camera->szName;
    FrameCount count = {0, 0};
    const OptiportWindow window = OptiportCreateWindow(countFrames, &count);
    if (window == 0) {
        return fail(name, "no message window");
    }
    memset(image, 0, picture->bytes);
    StreamRequest request;
    memset(&request, 0, sizeof(request));
    request.uMode = 1;
    request.hNotifyWnd = window;
    request.pDestination = image;
    request.uRequest1[3] = 20000;
    request.uRequest2[1] = picture->height;
    request.uRequest2[2] = picture->width;
    if (StartVideoStream(camera, &request) != 1) {
        OptiportDestroyWindow(window);
        return fail(name, "StartVideoStream failed");
    }
    const int received = receiveFrames(&count);
    const int stopped = StopVideoStream(camera);
    /* Frames announced after the stop go nowhere once their window is gone. */
    OptiportDestroyWindow(window);
    if (!received) {
        return fail(name, "%d of %d frames announced (%d s without a message; %d frame errors)", count.ready,
                    kStreamFrames, kFrameWaitMs / 1000, count.errors);
    }
    if (stopped == 0) {
        return fail(name, "StopVideoStream failed");
    }
    if (!anyByteSet(image, picture->bytes)) {
        return fail(name, "%d frames announced but the image buffer stayed black", count.ready);
    }
    return 1;
}

/* Synchronous capture of kCapturedFrames frames; the scene moves, so successive frames differ. */
static int capture(const CameraDescriptor* camera, const Picture* picture, uint8_t* frames) {
    const char* name = camera->szName;
    uint8_t* destinations[kCapturedFrames];
    for (int i = 0; i < kCapturedFrames; ++i) {
        destinations[i] = frames + (size_t)i * picture->bytes;
    }
    memset(frames, 0, (size_t)kCapturedFrames * picture->bytes);
    FrameRequest request;
    memset(&request, 0, sizeof(request));
    request.uFrames = kCapturedFrames;
    request.pDestinations = destinations;
    const int32_t result = LockFrames(camera, &request);
    if (result == 0) {
        return fail(name, "LockFrames of %d frames failed", kCapturedFrames);
    }
    for (int i = 0; i < kCapturedFrames; ++i) {
        if (!anyByteSet(destinations[i], picture->bytes)) {
            return fail(name, "captured frame %d is black", i);
        }
        if (i > 0 && memcmp(destinations[i - 1], destinations[i], picture->bytes) == 0) {
            return fail(name, "captured frames %d and %d are the same picture", i - 1, i);
        }
    }
    return 1;
}

static int exercise(const CameraDescriptor* camera) {
    const char* name = camera->szName;
    const uint32_t initialised = InitCamera(camera);
    if (initialised == 0) {
        return fail(name, "InitCamera failed");
    }
    CameraDataRecord* record = NULL;
    Picture picture = {0, 0, 0};
    int saturated = 0;
    if (!describe(camera, &record, &picture) || !setGainAndSaturation(camera, record, &saturated)) {
        return 0;
    }
    /* One buffer holds the captured frames; the live stream uses the first frame's room. */
    uint8_t* frames = malloc((size_t)kCapturedFrames * picture.bytes);
    if (frames == NULL) {
        return fail(name, "no memory for %d frames of %zu bytes", kCapturedFrames, picture.bytes);
    }
    const int ok = stream(camera, &picture, frames) && capture(camera, &picture, frames);
    free(frames);
    if (ok) {
        printf("%s: %s camera, init %u, %u x %u, saturation %s, %d frames streamed, %d captured\n", name,
               isUsbName(name) ? "USB" : "IEEE 1394", initialised, picture.width, picture.height,
               saturated ? "set" : "absent", kStreamFrames, kCapturedFrames);
    }
    return ok;
}

int main(void) {
    CameraList* list = calloc(1, sizeof(CameraList));
    if (list == NULL) {
        fail("camera list", "no memory");
        return 1;
    }
    GetCameraList(list);
    int ok = checkList(list);
    for (uint32_t i = 0; ok && i < list->uCount; ++i) {
        ok = exercise(&list->Cameras[i]);
    }
    free(list);
    if (!ok) {
        return 1;
    }
    printf("all cameras passed\n");
    return 0;
}
