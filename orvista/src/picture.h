// The picture as a device-independent bitmap: a bitmap information header with its colour table, and
// pixel memory of bottom-up rows (B, G, R per pixel, or one grey byte), one row after the other without
// padding, exactly as the camera library writes its image buffers. So the library's read thread can
// write frames straight into a picture's memory, and a 16-bit camera format is shown as 8-bit grey.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace orvista {

// The Windows bitmap information header (40 bytes in a file, little-endian).
struct BitmapInfoHeader {
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;  // positive: bottom-up rows
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
    bool operator==(const BitmapInfoHeader&) const = default;
};

inline constexpr std::size_t kInfoHeaderBytes = 40;

struct ColourEntry {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;
    bool operator==(const ColourEntry&) const = default;
};

// 256 entries, entry i = grey i.
std::vector<ColourEntry> greyColourTable();

// The information header and its colour table (the "bitmap information block").
struct PictureHeader {
    BitmapInfoHeader info;
    std::vector<ColourEntry> colours;

    int width() const { return info.biWidth; }
    int height() const { return info.biHeight < 0 ? -info.biHeight : info.biHeight; }
    int bits() const { return info.biBitCount; }
    // Header plus colour table, as the block is laid out in memory and in files.
    std::size_t blockBytes() const { return kInfoHeaderBytes + 4 * colours.size(); }
    // One row of the picture's memory: width × bytes per pixel, no padding.
    std::size_t rowBytes() const;
    std::size_t pixelBytes() const { return rowBytes() * static_cast<std::size_t>(height()); }
    bool isGrey() const { return info.biBitCount == 8 && colours == greyColourTable(); }
    bool operator==(const PictureHeader&) const = default;
};

// The header of a picture of width × height pixels for a camera format of `bitsAsked` output bits:
// 8 and 16 give an 8-bit header with the grey colour table (a 16-bit frame is shown as 8-bit), 24 a
// header without colour table. Nothing for other bit counts or a size that is not positive.
std::optional<PictureHeader> pictureHeaderFor(int width, int height, int bitsAsked);

// A picture: its header and the pixel memory it describes, zero-filled when made.
class Picture {
public:
    // Nothing when the header is not 8 or 24 bits or the memory cannot be had.
    static std::unique_ptr<Picture> create(const PictureHeader& header);

    const PictureHeader& header() const { return header_; }
    int width() const { return header_.width(); }
    int height() const { return header_.height(); }
    int bits() const { return header_.bits(); }
    std::uint8_t* pixels() { return pixels_.get(); }
    const std::uint8_t* pixels() const { return pixels_.get(); }
    std::size_t pixelBytes() const { return header_.pixelBytes(); }

    // The first row in memory is the picture's bottom row.
    std::uint8_t* bottomUpRow(int row) {
        return pixels_.get() + header_.rowBytes() * static_cast<std::size_t>(row);
    }
    const std::uint8_t* bottomUpRow(int row) const {
        return pixels_.get() + header_.rowBytes() * static_cast<std::size_t>(row);
    }

private:
    Picture(PictureHeader header, std::unique_ptr<std::uint8_t[]> pixels);

    PictureHeader header_;
    std::unique_ptr<std::uint8_t[]> pixels_;
};

// A 16-bit camera sample shown as 8 bits: read as a signed 16-bit number, 256 and above give 255, any
// other value its low byte.
std::uint8_t sixteenToEight(std::int16_t sample);

// Copies a frame of the frame set into the picture: samples of a 16-bit frame through sixteenToEight(),
// other frames byte for byte. At most the picture's memory and the frame's `frameBytes` are used.
void copyFrameIntoPicture(const std::uint8_t* frame, std::size_t frameBytes, int frameBits, Picture& picture);

}  // namespace orvista
