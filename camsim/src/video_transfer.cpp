#include "camsim/video_transfer.h"

#include <algorithm>
#include <cstring>

#include "platform/device_wire.h"

namespace camsim {

namespace {

constexpr std::size_t kBlockHead = 4;  // tag and count
constexpr std::size_t kWordBytes = 4;
constexpr std::size_t kMaxBlockWords = 0xFFFF;  // what the u16 count can say

// Writes frame `frame`'s information block at the start of header line 1, as much of it as fits in
// `room` bytes.
void putInformationBlock(std::uint8_t* line, std::size_t room, std::uint64_t frame,
                         const std::vector<std::uint32_t>& words) {
    if (room < kBlockHead) {
        return;
    }
    // The count includes the frame-number word and is capped by the room after the 4-byte head and
    // by the u16 field. For example, 3 words in a 20-byte room gives min(4, 4, 65535) = 4.
    const std::size_t count = std::min({1 + words.size(), (room - kBlockHead) / kWordBytes, kMaxBlockWords});
    line[0] = kInformationTag;
    line[1] = kInformationTag;
    line[2] = static_cast<std::uint8_t>(count);
    line[3] = static_cast<std::uint8_t>(count >> 8);
    for (std::size_t i = 0; i < count; ++i) {
        // Word 0 holds the frame number's low 32 bits.
        std::uint32_t word = i == 0 ? static_cast<std::uint32_t>(frame) : words[i - 1];
        platform::putU32(line + kBlockHead + kWordBytes * i, word);
    }
}

}  // namespace

void composeTransfer(const TransferContent& content, SceneRenderer& renderer,
                     std::span<std::uint8_t> transfer) {
    const StreamRequest& request = content.request;
    const std::size_t line = request.lineBytes();
    const std::size_t rows = request.imageRows();
    const bool planes = content.layout == PixelLayout::ColourPlanes;
    // In colour-plane streams the block must end before the component byte.
    const std::size_t blockRoom = planes ? std::min(line, kComponentByte) : line;
    for (std::size_t k = 0; k < request.framesPerTransfer; ++k) {
        // Frames lie back to back, frameBytes apart, so the span must hold framesPerTransfer of
        // them.
        std::uint8_t* frame = transfer.data() + k * request.frameBytes();
        const std::uint64_t number = content.firstFrame + k;
        // Both header lines are zeroed first, so any bytes the block does not reach stay 0.
        std::memset(frame, 0, 2 * line);
        if (content.information) {
            putInformationBlock(frame + line, blockRoom, number, *content.information);
        }
        if (planes && line > kComponentByte) {
            frame[line + kComponentByte] = planeOfFrame(number);
        }
        renderer.render(content.layout, line, rows, number, frame + 2 * line);
        std::memset(frame + (2 + rows) * line, 0, 2 * line);
    }
    StreamMarkers markers = streamMarkers(request.firmwareVersion, request.bytesPerPixel);
    // The markers are set after every frame is written, so the zeroing cannot clear them.
    // spoiltMarkers writes their bitwise inverses.
    transfer.front() = content.spoiltMarkers ? static_cast<std::uint8_t>(~markers.start) : markers.start;
    transfer.back() = content.spoiltMarkers ? static_cast<std::uint8_t>(~markers.end) : markers.end;
}

}  // namespace camsim
