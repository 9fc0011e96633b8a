/*
 * Maps a camera's format entries to pixel formats and picture sizes. The output bit depth picks
 * the pixel format, and the table gives its GStreamer name and bytes per pixel. videoModes orders
 * the record's formats current-first and uses modeFor to drop unusable or repeated pictures.
 */
#include "camera_formats.h"

#include <algorithm>
#include <array>

namespace optiportgst {

namespace {

struct FormatName {
    PixelFormat format;
    const char* name;
    std::size_t bytesPerPixel;
};

constexpr std::array kFormatNames = {
    FormatName{PixelFormat::Gray8, "GRAY8", 1},
    FormatName{PixelFormat::Bgr, "BGR", 3},
    FormatName{PixelFormat::Gray16Le, "GRAY16_LE", 2},
};

// The search result is dereferenced unchecked, so every PixelFormat value must have an entry in
// kFormatNames.
const FormatName& entryOf(PixelFormat format) {
    return *std::find_if(kFormatNames.begin(), kFormatNames.end(),
                         [format](const FormatName& entry) { return entry.format == format; });
}

// uFormatCount is clamped to this before Formats is indexed.
constexpr std::uint32_t kRecordFormats = 16;

}  // namespace

std::optional<PixelFormat> pixelFormatOf(const FormatEntry& format) {
    switch (format.uOutputBits) {
        case 8:
            return PixelFormat::Gray8;
        case 16:
            return PixelFormat::Gray16Le;
        case 24:
            return PixelFormat::Bgr;
        default:
            return std::nullopt;
    }
}

const char* pixelFormatName(PixelFormat format) {
    return entryOf(format).name;
}

std::optional<PixelFormat> pixelFormatNamed(std::string_view name) {
    for (const FormatName& entry : kFormatNames) {
        if (name == entry.name) {
            return entry.format;
        }
    }
    return std::nullopt;
}

std::size_t bytesPerPixel(PixelFormat format) {
    return entryOf(format).bytesPerPixel;
}

std::size_t pictureBytes(const VideoMode& mode) {
    // Widened to size_t before multiplying so the product does not wrap in 32 bits; 640 x 480 BGR
    // gives 921600.
    return std::size_t{mode.width} * mode.height * bytesPerPixel(mode.format);
}

std::vector<VideoMode> videoModes(const CameraDataRecord& record) {
    const std::uint32_t count = std::min(record.uFormatCount, kRecordFormats);
    std::vector<std::uint32_t> order;
    // A current index outside the clamped count is not listed first, and the loop below then takes
    // every index in order.
    if (record.uCurrentFormat < count) {
        order.push_back(record.uCurrentFormat);
    }
    for (std::uint32_t index = 0; index < count; ++index) {
        if (index != record.uCurrentFormat) {
            order.push_back(index);
        }
    }
    std::vector<VideoMode> modes;
    for (std::uint32_t index : order) {
        // Copied out of the packed record before use.
        const FormatEntry entry = record.Formats[index];
        const std::optional<PixelFormat> format = pixelFormatOf(entry);
        // modeFor over the modes kept so far drops a later format with the same picture, so the
        // earlier one, the current format when valid, keeps it.
        if (!format || entry.uWidth == 0 || entry.uHeight == 0 ||
            modeFor(modes, *format, entry.uWidth, entry.uHeight)) {
            continue;
        }
        modes.push_back(VideoMode{*format, entry.uWidth, entry.uHeight, index});
    }
    return modes;
}

std::optional<VideoMode> modeFor(const std::vector<VideoMode>& modes, PixelFormat format, std::uint32_t width,
                                 std::uint32_t height) {
    for (const VideoMode& mode : modes) {
        if (mode.format == format && mode.width == width && mode.height == height) {
            return mode;
        }
    }
    return std::nullopt;
}

}  // namespace optiportgst
