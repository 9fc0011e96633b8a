// The read thread's arithmetic and conversions for any format words: the sizes of a stream, the marker
// check of a transfer, and each frame of it through its plan into a destination of exactly the room the
// plan asks for. Nothing is read past the transfer nor written past the destination.
//
// Input: bytes per pixel, output bits, pixel code, width, height, frames per transfer, firmware version
// and saturation coefficient, then the transfer's bytes (repeated to fill it; zeros when none; its first
// and last byte become the markers).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "convert/pixel_convert.h"
#include "fuzz_input.h"
#include "stream_plan.h"
#include "transfers.h"

namespace {

// Larger transfers only slow the search down: the arithmetic is the same.
constexpr std::uint32_t kLargestTransfer = 256 * 1024;

std::uint32_t pixelCode(fuzz::FuzzInput& input) {
    constexpr std::uint32_t kCodes[] = {1, 2, 10, 12, 100, 110, 115, 200, 210, 255};
    const std::uint8_t choice = input.byte();
    return choice < std::size(kCodes) ? kCodes[choice] : input.u32();
}

const std::uint8_t* saturationTable() {
    static const std::unique_ptr<std::uint8_t[]> table(
        new std::uint8_t[linkwell::convert::kSaturationTableBytes]());
    return table.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace linkwell;
    fuzz::FuzzInput input(data, size);
    const std::uint32_t bytesPerPixel = input.byte() % 4;
    const std::uint32_t outputBits = input.byte() % 2 == 0 ? 8 : 24;
    const std::uint32_t code = pixelCode(input);
    const std::uint32_t width = input.u16();
    const std::uint32_t height = input.u16();
    const std::uint32_t frames = input.byte() % 4 + 1;
    const std::uint32_t firmware = input.byte();
    const std::uint32_t saturation = input.byte() < 128 ? convert::kSaturationUnchanged : input.u16();
    const auto content = input.rest();

    const auto sizes = streamSizes(width, height, bytesPerPixel, frames, code);
    if (!sizes || sizes->transfer > kLargestTransfer) {
        return 0;
    }
    std::vector<std::uint8_t> transfer(sizes->transfer);
    for (std::size_t i = 0; !content.empty() && i < transfer.size(); ++i) {
        transfer[i] = content[i % content.size()];
    }
    // The read thread converts only transfers that carry the markers: those the search reaches.
    const Markers markers = streamMarkers(firmware, bytesPerPixel);
    transfer.front() = markers.start;
    transfer.back() = markers.end;
    if (!transferMarked(transfer, markers)) {
        __builtin_trap();
    }
    const FramePlan plan = liveFramePlan(bytesPerPixel, outputBits, code, *sizes);
    if (!plan.delivered) {
        return 0;
    }
    std::vector<std::uint8_t> destination(plan.writableBytes);
    const FrameTarget target{destination.data(), width, height, code, saturationTable(), saturation};
    for (std::uint32_t k = 0; k < frames; ++k) {
        std::uint32_t component = 0;
        convertFrame(plan, transfer.data() + std::size_t{k} * sizes->stride, *sizes, target, &component);
    }
    return 0;
}
