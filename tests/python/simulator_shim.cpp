// The camera simulator for the Python tests, as plain C calls that ctypes can reach: a Simulator served
// in the test process, its cameras plugged from the catalogue and unplugged, their request logs, and the
// scene they film. Nothing throws across these calls.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "camsim/model.h"
#include "camsim/simulator.h"
#include "camsim/test_scene.h"

namespace {

using camsim::SimulatedCamera;
using camsim::Simulator;

void putWord(std::vector<std::uint8_t>& bytes, std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<std::uint8_t>(word >> shift));
    }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) Simulator* pysim_start(const char* deviceDirectory) {
    try {
        return new Simulator(deviceDirectory);
    } catch (const std::exception&) {
        return nullptr;
    }
}

__attribute__((visibility("default"))) void pysim_stop(Simulator* simulator) {
    delete simulator;
}

// Plugs a camera of the model file; streaming as fast as the reader reads when `fast` is non-zero.
__attribute__((visibility("default"))) SimulatedCamera* pysim_plug(Simulator* simulator,
                                                                   const char* modelFile, int fast) {
    try {
        camsim::ModelResult loaded = camsim::loadModelFile(modelFile);
        if (!loaded.model) {
            return nullptr;
        }
        std::string error;
        SimulatedCamera* camera = simulator->tryPlug(*loaded.model, error);
        if (camera != nullptr) {
            camera->setStreamAsFastAsPossible(fast != 0);
        }
        return camera;
    } catch (const std::exception&) {
        return nullptr;
    }
}

__attribute__((visibility("default"))) int pysim_unplug(Simulator* simulator, SimulatedCamera* camera) {
    return simulator->unplug(*camera) ? 1 : 0;
}

__attribute__((visibility("default"))) void pysim_clear_requests(SimulatedCamera* camera) {
    camera->clearRequests();
}

__attribute__((visibility("default"))) std::uint64_t pysim_transfers_sent(SimulatedCamera* camera) {
    return camera->transfersSent();
}

// The request log, each request as its control code and input length (little-endian words) followed by
// its input bytes. Writes at most `capacity` bytes; returns the log's whole length.
__attribute__((visibility("default"))) std::size_t pysim_requests(SimulatedCamera* camera, std::uint8_t* out,
                                                                  std::size_t capacity) {
    std::vector<std::uint8_t> bytes;
    for (const camsim::RecordedRequest& request : camera->requests()) {
        putWord(bytes, request.code);
        putWord(bytes, static_cast<std::uint32_t>(request.input.size()));
        bytes.insert(bytes.end(), request.input.begin(), request.input.end());
    }
    if (out != nullptr && !bytes.empty()) {
        std::memcpy(out, bytes.data(), std::min(capacity, bytes.size()));
    }
    return bytes.size();
}

// Picture `picture` of the scene as the camera films it, `width` x `height` pixels, top row first:
// R, G, B for 3 channels, the camera's grey for 1.
__attribute__((visibility("default"))) void pysim_scene(std::uint64_t picture, std::uint32_t width,
                                                        std::uint32_t height, std::uint32_t channels,
                                                        std::uint8_t* pixels) {
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const camsim::Rgb colour = camsim::sceneColour(picture, x, y);
            std::uint8_t* pixel = pixels + (static_cast<std::size_t>(y) * width + x) * channels;
            if (channels == 3) {
                pixel[0] = colour.r;
                pixel[1] = colour.g;
                pixel[2] = colour.b;
            } else {
                pixel[0] = camsim::greyOf(colour);
            }
        }
    }
}

}  // extern "C"
