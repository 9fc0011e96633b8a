// The pictures a camera's video formats deliver, as the element describes them in its caps: the pixel
// format, the size and the camera's format index. Pure, no I/O and no GStreamer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "optiport/optiport.h"

namespace optiportgst {

enum class PixelFormat { Gray8, Bgr, Gray16Le };

// One picture a camera delivers: what one of its formats gives at its current size.
struct VideoMode {
    PixelFormat format = PixelFormat::Gray8;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t formatIndex = 0;  // the camera's format that delivers it

    bool operator==(const VideoMode&) const = default;
};

// The pixel format of a format's delivered pictures by its output bits: 8 grey, 24 B, G, R, 16 grey in
// little-endian 16-bit samples; nothing for any other depth.
std::optional<PixelFormat> pixelFormatOf(const FormatEntry& format);

// GStreamer's name of a pixel format ("GRAY8", "BGR", "GRAY16_LE"), and the format of such a name.
const char* pixelFormatName(PixelFormat format);
std::optional<PixelFormat> pixelFormatNamed(std::string_view name);

std::size_t bytesPerPixel(PixelFormat format);
// Bytes of one picture without padding between rows, as the camera API delivers it.
std::size_t pictureBytes(const VideoMode& mode);

// The pictures of the camera's formats: the current format first, then the others in the camera's
// order. A format of an unknown depth or without a size is left out, and so is one that delivers the
// same picture as a format listed before it (caps cannot tell them apart).
std::vector<VideoMode> videoModes(const CameraDataRecord& record);

// The mode of `modes` that delivers `format` at `width` x `height`; the first such, so the current
// format wins over another one of the same picture.
std::optional<VideoMode> modeFor(const std::vector<VideoMode>& modes, PixelFormat format, std::uint32_t width,
                                 std::uint32_t height);

}  // namespace optiportgst
