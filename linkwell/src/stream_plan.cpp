/*
 * Computes a stream's byte sizes, picks the marker bytes a transfer must begin and end with, maps
 * each format (bytes per pixel, output bits, pixel code) to a conversion and the room its output
 * needs, and builds the conversion input of one frame. liveFramePlan and frameConversion take
 * streamSizes' result and rely on the bounds it checked, so streamSizes must succeed first.
 */
#include "stream_plan.h"

#include <limits>

namespace linkwell {

namespace {

// The pixel code for which the image size and the conversion width are halved.
constexpr std::uint32_t kUyvyCode = 10;

}  // namespace

std::optional<StreamSizes> streamSizes(std::uint32_t width, std::uint32_t height, std::uint32_t bytesPerPixel,
                                       std::uint32_t framesPerTransfer, std::uint32_t pixelCode) {
    // In 64 bits, where none of these products can wrap.
    const std::uint64_t line = std::uint64_t{width} * bytesPerPixel;
    const std::uint64_t stride = (std::uint64_t{height} + kHeaderLines) * line;
    const std::uint64_t transfer = std::uint64_t{framesPerTransfer} * stride;
    const std::uint64_t image = std::uint64_t{height} * line / (pixelCode == kUyvyCode ? 2 : 1);
    constexpr std::uint64_t kLargest = std::numeric_limits<std::uint32_t>::max();
    // 3 × image is the colour room the 24-bit plans check, so that product must fit 32 bits too.
    if (transfer > kLargest || 3 * image > kLargest) {
        return std::nullopt;
    }
    if (stride <= line + kComponentByte) {
        return std::nullopt;  // the frame ends before the component byte the plan reads
    }
    return StreamSizes{static_cast<std::uint32_t>(line), static_cast<std::uint32_t>(stride),
                       static_cast<std::uint32_t>(transfer), static_cast<std::uint32_t>(image)};
}

Markers streamMarkers(std::uint32_t firmwareVersion, std::uint32_t bytesPerPixel) {
    // Firmware above 4 streaming 2 bytes per pixel uses 0xFF/0xFE. Any other combination, firmware
    // 4 included, uses 0x01/0x02.
    if (firmwareVersion > 4 && bytesPerPixel == 2) {
        return {0xFF, 0xFE};
    }
    return {0x01, 0x02};
}

bool transferMarked(std::span<const std::uint8_t> transfer, Markers markers) {
    // An empty transfer is never marked; a one-byte transfer must equal both markers.
    return !transfer.empty() && transfer.front() == markers.start && transfer.back() == markers.end;
}

// Only four (bytes per pixel, output bits) pairs have plans. Any other pair, and any code not
// listed under a pair, gets the default: no conversion, no room check, not delivered, not
// advancing.
FramePlan liveFramePlan(std::uint32_t bytesPerPixel, std::uint32_t outputBits, std::uint32_t pixelCode,
                        const StreamSizes& sizes) {
    using C = convert::Conversion;
    // Room for each format: three bytes per image byte for 24-bit output, one for 8-bit from
    // 1-byte pixels, and half for 8-bit from 2-byte pixels. Image 307200 needs 921600, 307200 or
    // 153600.
    const std::uint32_t colour = 3 * sizes.image;
    const std::uint32_t grey = sizes.image;
    const std::uint32_t wideGrey = sizes.image / 2;
    if (bytesPerPixel == 1 && outputBits == 24) {
        switch (pixelCode) {
            case 1:
                return {C::bayerDemosaic, colour, true, true};
            case 10:
                return {C::uyvyToBgr, colour, true, true};
            case 255:
                // Each frame is one plane; onlyLastPlane makes only the final plane deliver and
                // advance.
                return {C::quasiColourPlane, colour, true, true, true};
            default:
                // Other codes are delivered unconverted, with the full colour room still checked.
                return {C::none, colour, true, true};
        }
    }
    if (bytesPerPixel == 1 && outputBits == 8) {
        switch (pixelCode) {
            case 1:
                return {C::bottomUpCopy, grey, true, true};
            case 2:
                return {C::twoFieldInterleave, grey, true, true};
            default:
                return {};
        }
    }
    if (bytesPerPixel == 2 && outputBits == 24) {
        // Codes 200 and 210 are delivered as read, with writableBytes 0, so no room is checked.
        return pixelCode == 200 || pixelCode == 210 ? FramePlan{C::none, 0, true, true} : FramePlan{};
    }
    if (bytesPerPixel == 2 && outputBits == 8) {
        switch (pixelCode) {
            case 12:
                // Delivered, but the buffer does not move on after it.
                return {C::shift16To8, wideGrey, true, false};
            case 100:
                return {C::log10Bit, wideGrey, true, true};
            case 110:
                return {C::log12Bit, wideGrey, true, true};
            case 115:
                return {C::log12BitTwoFields, wideGrey, true, true};
            default:
                return {};
        }
    }
    return {};
}

convert::FrameConversion frameConversion(const std::uint8_t* frame, std::uint8_t* destination,
                                         std::uint32_t width, std::uint32_t height, const StreamSizes& sizes,
                                         std::uint32_t pixelCode) {
    convert::FrameConversion conversion;
    // streamSizes ensured that the frame extends past line + 21, so both this offset and the
    // component byte lie within it.
    conversion.source = frame + 2 * sizes.line;  // the image rows follow the two header lines
    conversion.destination = destination;
    // Width 1280 becomes 640 for code 10.
    conversion.width = pixelCode == kUyvyCode ? width / 2 : width;
    conversion.height = height;
    // Read from every frame, whatever its format.
    conversion.component = frame[sizes.line + kComponentByte];
    return conversion;
}

}  // namespace linkwell
