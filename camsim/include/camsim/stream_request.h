// The stream request (control code 0x222078) as the camera takes it, and the sizes and marker bytes of
// the transfers it asks for. Pure, no I/O.
//
// The request is nine u32 little-endian words: 3 (the video pipe), the line width in pixels, the lines
// per frame (image rows + 4), the bytes per pixel (1 or 2), 0, the frames per transfer, the camera's
// firmware version, and two words that carry nothing. The camera checks the pipe, that every size is
// at least 1 (one image row at least), that a pixel is 1 or 2 bytes and that a whole transfer fits one
// reply of the device socket; it ignores words 4, 7 and 8.
//
// A transfer is `framesPerTransfer` frames back to back; a frame is `linesPerFrame` lines of
// `lineWidth` x `bytesPerPixel` bytes: two header lines, the image rows top first, two trailing lines.
// The firmware version of the request chooses the marker bytes that open and close each transfer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace camsim {

inline constexpr std::size_t kStreamRequestSize = 36;
inline constexpr std::uint32_t kVideoPipe = 3;
inline constexpr std::uint32_t kHeaderLines = 4;  // two before the image rows, two after

struct StreamRequest {
    std::uint32_t lineWidth = 0;      // pixels per line (the library doubles it for UYVY)
    std::uint32_t linesPerFrame = 0;  // image rows + 4
    std::uint32_t bytesPerPixel = 0;  // 1 or 2
    std::uint32_t framesPerTransfer = 0;
    std::uint32_t firmwareVersion = 0;

    std::size_t lineBytes() const { return std::size_t{lineWidth} * bytesPerPixel; }
    std::size_t imageRows() const { return linesPerFrame - kHeaderLines; }
    std::size_t frameBytes() const { return lineBytes() * linesPerFrame; }
    std::size_t transferBytes() const { return frameBytes() * framesPerTransfer; }

    bool operator==(const StreamRequest&) const = default;
};

// The request in `input`, or nullopt when the camera refuses it (see above).
std::optional<StreamRequest> parseStreamRequest(std::span<const std::uint8_t> input);

struct StreamMarkers {
    std::uint8_t start = 0;  // byte 0 of a transfer
    std::uint8_t end = 0;    // its last byte

    bool operator==(const StreamMarkers&) const = default;
};

// 0x01 and 0x02; 0xFF and 0xFE when the firmware version is above 4 and a pixel is 2 bytes.
StreamMarkers streamMarkers(std::uint32_t firmwareVersion, std::uint32_t bytesPerPixel);

}  // namespace camsim
