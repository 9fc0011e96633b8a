/*
 * Live video through the camera API, as an application written in C gets it: the first camera streams
 * with VideoOnCallbackStart into one image buffer and the callback counts the frames. Prints the frames
 * delivered per second over the measured stretch, after a warm-up. The yardstick of the Python
 * package's stream(), run against the same camera by bench/python_stream_bench.py.
 *
 *   optiport_stream_bench [SECONDS]   (default 3)
 */
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "optiport/optiport.h"

enum { kWarmUpFrames = 20 };

static atomic_uint_fast64_t frames;

static int32_t countFrame(const void* camera, uint32_t* eventCode, uint32_t* zero, uint32_t unused,
                          uintptr_t user) {
    (void)camera;
    (void)zero;
    (void)unused;
    (void)user;
    if (*eventCode == 100) {
        atomic_fetch_add(&frames, 1);
    }
    return 0;
}

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static void pause_briefly(void) {
    const struct timespec step = {0, 1000000};
    nanosleep(&step, NULL);
}

/* Waits until `count` frames have arrived; 0 when 10 seconds pass first. */
static int awaitFrames(uint_fast64_t count) {
    const double give_up = now() + 10;
    while (atomic_load(&frames) < count) {
        if (now() > give_up) {
            return 0;
        }
        pause_briefly();
    }
    return 1;
}

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? atof(argv[1]) : 3.0;
    CameraList* list = calloc(1, sizeof(CameraList));
    if (list == NULL || seconds <= 0) {
        fprintf(stderr, "usage: optiport_stream_bench [SECONDS]\n");
        return 2;
    }
    GetCameraList(list);
    const CameraDescriptor* camera = &list->Cameras[0];
    CameraDataRecord* record = NULL;
    if (list->uCount == 0 || InitCamera(camera) == 0 || GetCameraParams(camera, &record) == 0) {
        fprintf(stderr, "optiport_stream_bench: no camera to stream from\n");
        return 1;
    }
    const FormatEntry* format = &record->Formats[record->uCurrentFormat];
    uint8_t* image = malloc((size_t)format->uWidth * format->uHeight * (format->uOutputBits / 8));
    StreamRequestEx request = {0};
    request.pDestination = image;
    if (image == NULL || VideoOnCallbackStart(camera, &request, countFrame, 0) == 0) {
        fprintf(stderr, "optiport_stream_bench: %s does not stream\n", camera->szName);
        return 1;
    }
    int ok = awaitFrames(kWarmUpFrames);
    const uint_fast64_t first = atomic_load(&frames);
    const double start = now();
    while (ok && now() - start < seconds) {
        pause_briefly();
    }
    const double elapsed = now() - start;
    const uint_fast64_t measured = atomic_load(&frames) - first;
    StopVideoStream(camera);
    free(image);
    if (!ok) {
        fprintf(stderr, "optiport_stream_bench: %s delivered no frames\n", camera->szName);
        return 1;
    }
    printf("%s %u x %u: %.1f frames per second over %.1f s\n", camera->szName, format->uWidth,
           format->uHeight, (double)measured / elapsed, elapsed);
    free(list);
    return 0;
}
