/*
 * Checks a fixed-size stream request word by word and rejects shapes whose transfer would exceed
 * platform::kMaxFrameBytes; streamMarkers picks the pair of marker bytes for a firmware version
 * and pixel width.
 */
#include "camsim/stream_request.h"

#include <array>

#include "platform/device_wire.h"

namespace camsim {

namespace {

constexpr std::uint32_t kFirmwareWithWideMarkers = 4;  // above it, 2-byte pixels get markers of their own

}  // namespace

std::optional<StreamRequest> parseStreamRequest(std::span<const std::uint8_t> input) {
    if (input.size() != kStreamRequestSize) {
        return std::nullopt;
    }
    std::array<std::uint32_t, kStreamRequestSize / 4> words{};
    for (std::size_t i = 0; i < words.size(); ++i) {
        words[i] = platform::getU32(input.data() + 4 * i);
    }
    StreamRequest request{words[1], words[2], words[3], words[5], words[6]};
    // linesPerFrame must exceed kHeaderLines, so at least one line follows the header.
    if (words[0] != kVideoPipe || request.lineWidth == 0 || request.linesPerFrame <= kHeaderLines ||
        (request.bytesPerPixel != 1 && request.bytesPerPixel != 2) || request.framesPerTransfer == 0) {
        return std::nullopt;
    }
    // Divisions, so that no product of the words can wrap before it is compared.
    const std::uint64_t limit = platform::kMaxFrameBytes;
    const std::uint64_t line = std::uint64_t{request.lineWidth} * request.bytesPerPixel;
    if (line > limit / request.linesPerFrame ||
        line * request.linesPerFrame > limit / request.framesPerTransfer) {
        return std::nullopt;
    }
    return request;
}

StreamMarkers streamMarkers(std::uint32_t firmwareVersion, std::uint32_t bytesPerPixel) {
    // For example, firmware 4 with 2-byte pixels still gets 0x01, 0x02; firmware 5 gets 0xFF,
    // 0xFE.
    if (firmwareVersion > kFirmwareWithWideMarkers && bytesPerPixel == 2) {
        return {0xFF, 0xFE};
    }
    return {0x01, 0x02};
}

}  // namespace camsim
