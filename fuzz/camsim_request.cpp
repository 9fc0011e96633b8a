// camsim answering any sequence of device-socket requests, as one connection sends them to a camera of a
// shipped model: each request through the camera's state machine, then the transfer the running stream
// (if any) would send next, composed as a video read composes it. A reply never exceeds the room its
// request gave.
//
// Input: a byte choosing the model, then requests, each a byte choosing the control code (one of the
// camera's, or any u32 that follows), u16 output capacity, u16 input length and the input bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "camsim/camera_state.h"
#include "camsim/model.h"
#include "camsim/test_scene.h"
#include "camsim/video_transfer.h"
#include "fuzz_input.h"
#include "platform/device_wire.h"

namespace {

// Transfers larger than this are not composed: composing is plain copying, and a big one only slows
// the search down.
constexpr std::size_t kLargestComposedTransfer = 1 << 20;

const std::vector<camsim::Model>& shippedModels() {
    static const std::vector<camsim::Model> models = [] {
        std::vector<camsim::Model> loaded;
        for (const char* file : {"colour.json", "mono.json", "colour-lc500.json", "mono-lm140.json"}) {
            auto result = camsim::loadModelFile(std::string(CAMSIM_MODEL_DIR) + "/" + file);
            if (!result.model) {
                std::abort();  // the shipped models always load
            }
            loaded.push_back(std::move(*result.model));
        }
        return loaded;
    }();
    return models;
}

std::uint32_t controlCode(fuzz::FuzzInput& input) {
    constexpr std::uint32_t kCodes[] = {platform::kIoctlWriteCommand, platform::kIoctlReadReply,
                                        platform::kIoctlStartStream, platform::kIoctlStopStream,
                                        platform::kIoctlReadVideo};
    const std::uint8_t choice = input.byte();
    return choice < std::size(kCodes) ? kCodes[choice] : input.u32();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& models = shippedModels();
    fuzz::FuzzInput input(data, size);
    const camsim::Model& model = models[input.byte() % models.size()];
    camsim::CameraState camera = camsim::initialCameraState(model);
    camsim::ConnectionState connection;
    while (!input.empty()) {
        const std::uint32_t code = controlCode(input);
        const std::uint32_t capacity = input.u16();
        const auto bytes = input.bytes(input.u16());
        const camsim::Response response = camsim::handleRequest(camera, connection, code, bytes, capacity);
        if (response.output.size() > capacity) {
            __builtin_trap();
        }
    }
    if (const auto content = camsim::transferContent(camera, model)) {
        if (content->request.transferBytes() <= kLargestComposedTransfer) {
            std::vector<std::uint8_t> transfer(content->request.transferBytes());
            camsim::SceneRenderer renderer;
            camsim::composeTransfer(*content, renderer, transfer);
        }
    }
    return 0;
}
