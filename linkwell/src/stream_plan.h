// The arithmetic of a stream, apart from any I/O: transfer sizes, the marker bytes, and what happens
// to each frame of each kind of format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "convert/pixel_convert.h"

namespace linkwell {

inline constexpr std::uint32_t kHeaderLines = 4;  // two header lines before the image, two after

// The colour component of a quasi-colour frame: byte 21 of its header line 1.
inline constexpr std::size_t kComponentByte = 21;
inline constexpr std::uint32_t kLastPlane = 2;

// Sizes of one stream, in bytes: line L, frame stride S, transfer T, image F.
struct StreamSizes {
    std::uint32_t line = 0;
    std::uint32_t stride = 0;
    std::uint32_t transfer = 0;
    std::uint32_t image = 0;
};

// `width` is the transferred line width in pixels (already doubled for UYVY by the live starts).
// Nothing when the transfer or a converted colour picture (3 × F) would not fit 32 bits (no buffer can
// hold such a stream, and its sizes would wrap round), or when a frame is too small to hold the header
// byte every frame's plan reads (kComponentByte of header line 1: lines under 8 bytes).
std::optional<StreamSizes> streamSizes(std::uint32_t width, std::uint32_t height, std::uint32_t bytesPerPixel,
                                       std::uint32_t framesPerTransfer, std::uint32_t pixelCode);

// Frames per transfer: enough that one bulk read carries at least 64 KiB.
inline std::uint32_t framesPerTransfer(std::uint64_t bytesPerFrame) {
    return bytesPerFrame == 0 ? 1 : static_cast<std::uint32_t>(65536 / bytesPerFrame + 1);
}

struct Markers {
    std::uint8_t start;
    std::uint8_t end;
};
Markers streamMarkers(std::uint32_t firmwareVersion, std::uint32_t bytesPerPixel);

// A transfer is good when its first byte is the start marker and its last the end marker.
bool transferMarked(std::span<const std::uint8_t> transfer, Markers markers);

// What the read thread does with one frame of a format.
struct FramePlan {
    convert::Conversion conversion = convert::Conversion::none;
    std::uint32_t writableBytes = 0;  // room the destination must have (0: not checked)
    bool delivered = false;           // announced to the caller
    bool advances = false;            // the buffer moves on after it
    bool onlyLastPlane = false;       // quasi-colour: delivered and advancing only for component 2
};
FramePlan liveFramePlan(std::uint32_t bytesPerPixel, std::uint32_t outputBits, std::uint32_t pixelCode,
                        const StreamSizes& sizes);

// The conversion input of one frame whose raw data starts at `frame`.
convert::FrameConversion frameConversion(const std::uint8_t* frame, std::uint8_t* destination,
                                         std::uint32_t width, std::uint32_t height, const StreamSizes& sizes,
                                         std::uint32_t pixelCode);

}  // namespace linkwell
