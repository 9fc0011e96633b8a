/*
 * A small application against the installed Optiport SDK: it lists the cameras, opens one, streams a
 * few live frames from it and saves the last one as a BMP picture.
 *
 *   optiport-example [PICTURE.bmp [CAMERA]]
 *
 * PICTURE.bmp defaults to frame.bmp, CAMERA (its number in the list) to 0. Exit code 0 on success, 1
 * with a message on standard error otherwise.
 */
#include <errno.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <optiport/optiport.h>

enum { kFrames = 10, kFrameWaitMs = 10000 };

static int failed(const char* what) {
    fprintf(stderr, "optiport-example: %s\n", what);
    return 1;
}

static void printCameras(const CameraList* list) {
    printf("%u camera(s)\n", list->uCount);
    for (uint32_t i = 0; i < list->uCount; ++i) {
        const CameraDescriptor* camera = &list->Cameras[i];
        uint8_t id[128] = {0};
        if (GetCameraID(camera, id)) {
            /* model code in bytes 3-4, serial number in bytes 5-7, big-endian */
            const unsigned serial = (unsigned)id[5] << 16 | (unsigned)id[6] << 8 | id[7];
            printf("%u: %s (model code %02x%02x, serial number %08u)\n", i, camera->szName, id[3], id[4],
                   serial);
        } else {
            printf("%u: %s\n", i, camera->szName);
        }
    }
}

/* Waits for kFrames frames announced on the eventfd; 0 when one does not come in time. */
static int waitForFrames(int frameEvent) {
    struct pollfd ready = {.fd = frameEvent, .events = POLLIN};
    uint64_t frames = 0;
    while (frames < kFrames) {
        const int polled = poll(&ready, 1, kFrameWaitMs);
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        uint64_t announced = 0;
        if (polled != 1 || read(frameEvent, &announced, sizeof(announced)) != sizeof(announced)) {
            return 0;
        }
        frames += announced;
    }
    return 1;
}

static void putLittleEndian(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        at[i] = (uint8_t)(value >> (8 * i));
    }
}

/* A frame as a BMP file. Frames come bottom row first, 8-bit grey or 24-bit B, G, R, as BMP stores
 * them; BMP adds a grey palette for 8 bits and pads every row to four bytes. */
static int saveBmp(const char* path, const uint8_t* image, uint32_t width, uint32_t height, uint32_t bits) {
    const uint32_t paletteBytes = bits == 8 ? 256 * 4 : 0;
    const uint32_t headerBytes = 14 + 40 + paletteBytes;
    const size_t rowBytes = (size_t)width * bits / 8;
    const size_t paddedRowBytes = (rowBytes + 3) & ~(size_t)3;
    uint8_t header[14 + 40 + 256 * 4] = {0};
    header[0] = 'B';
    header[1] = 'M';
    putLittleEndian(header + 2, headerBytes + (uint32_t)(paddedRowBytes * height), 4);
    putLittleEndian(header + 10, headerBytes, 4);
    putLittleEndian(header + 14, 40, 4);
    putLittleEndian(header + 18, width, 4);
    putLittleEndian(header + 22, height, 4); /* positive: bottom row first */
    putLittleEndian(header + 26, 1, 2);
    putLittleEndian(header + 28, bits, 2);
    putLittleEndian(header + 46, bits == 8 ? 256 : 0, 4);
    for (uint32_t grey = 0; paletteBytes != 0 && grey < 256; ++grey) {
        memset(header + 54 + grey * 4, (int)grey, 3);
    }
    FILE* file = fopen(path, "wb");
    if (file == NULL) {
        return 0;
    }
    int ok = fwrite(header, 1, headerBytes, file) == headerBytes;
    const uint8_t padding[3] = {0, 0, 0};
    for (uint32_t row = 0; ok && row < height; ++row) {
        ok = fwrite(image + row * rowBytes, 1, rowBytes, file) == rowBytes &&
             fwrite(padding, 1, paddedRowBytes - rowBytes, file) == paddedRowBytes - rowBytes;
    }
    return fclose(file) == 0 && ok;
}

/* Opens the camera, streams kFrames live frames into one image buffer and saves the last. */
static int streamAndSave(const CameraDescriptor* camera, const char* path) {
    CameraDataRecord* record = NULL;
    if (InitCamera(camera) == 0 || !GetCameraParams(camera, &record)) {
        return failed("the camera cannot be opened");
    }
    const FormatEntry* format = &record->Formats[record->uCurrentFormat];
    const uint32_t width = format->uWidth, height = format->uHeight, bits = format->uOutputBits;
    printf("%s: %s, %u x %u, %u bits\n", camera->szName, format->szName, width, height, bits);
    uint8_t* image = calloc((size_t)width * height, bits / 8);
    const int frameEvent = eventfd(0, EFD_CLOEXEC);
    if (image == NULL || frameEvent < 0) {
        free(image);
        return failed("no memory for the picture");
    }
    StreamRequestEx request;
    memset(&request, 0, sizeof(request));
    request.pDestination = image;
    request.hFrameEvent = frameEvent;
    int result = 1;
    if (!StartVideoStreamEx(camera, &request)) {
        failed("the live stream does not start");
    } else {
        const int received = waitForFrames(frameEvent);
        /* Stopped before the picture is saved, so that no frame is written into it meanwhile. */
        StopVideoStream(camera);
        if (!received) {
            failed("the camera sent no frames");
        } else if (!saveBmp(path, image, width, height, bits)) {
            failed("the picture cannot be written");
        } else {
            printf("%d frames streamed, the last saved as %s\n", kFrames, path);
            result = 0;
        }
    }
    close(frameEvent);
    free(image);
    return result;
}

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "frame.bmp";
    const unsigned long chosen = argc > 2 ? strtoul(argv[2], NULL, 10) : 0;
    CameraList* list = calloc(1, sizeof(CameraList));
    if (list == NULL) {
        return failed("no memory for the camera list");
    }
    GetCameraList(list);
    printCameras(list);
    const int result =
        chosen < list->uCount ? streamAndSave(&list->Cameras[chosen], path) : failed("no such camera");
    free(list);
    return result;
}
