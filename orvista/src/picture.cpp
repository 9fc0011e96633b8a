/*
 * Makes picture headers for camera formats and zero-filled pictures from them, then copies camera
 * frames into a picture's memory. pictureHeaderFor() picks the header, create() allocates
 * pixelBytes() for it, and copyFrameIntoPicture() fills that memory.
 */
#include "picture.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace orvista {

std::vector<ColourEntry> greyColourTable() {
    std::vector<ColourEntry> table(256);
    for (int i = 0; i < 256; ++i) {
        auto grey = static_cast<std::uint8_t>(i);
        table[static_cast<std::size_t>(i)] = {grey, grey, grey, 0};
    }
    return table;
}

std::size_t PictureHeader::rowBytes() const {
    // No row padding: a width of 10 at 24 bits gives 30 bytes.
    return static_cast<std::size_t>(width()) * (static_cast<std::size_t>(bits()) / 8);
}

std::optional<PictureHeader> pictureHeaderFor(int width, int height, int bitsAsked) {
    if (width <= 0 || height <= 0) {
        return std::nullopt;
    }
    PictureHeader header;
    header.info.biWidth = width;
    header.info.biHeight = height;
    switch (bitsAsked) {
        case 8:
        case 16:
            header.info.biBitCount = 8;
            header.info.biClrUsed = 256;
            // One byte per pixel, so 640 × 480 gives 307200.
            header.info.biSizeImage = static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height);
            header.colours = greyColourTable();
            return header;
        case 24:
            header.info.biBitCount = 24;
            return header;
        default:
            return std::nullopt;
    }
}

Picture::Picture(PictureHeader header, std::unique_ptr<std::uint8_t[]> pixels)
    : header_(std::move(header)), pixels_(std::move(pixels)) {}

std::unique_ptr<Picture> Picture::create(const PictureHeader& header) {
    if ((header.bits() != 8 && header.bits() != 24) || header.width() <= 0 || header.height() <= 0) {
        return nullptr;
    }
    // The trailing () zero-fills the memory, and nothrow turns a failed allocation into nullptr.
    std::unique_ptr<std::uint8_t[]> pixels(new (std::nothrow) std::uint8_t[header.pixelBytes()]());
    if (!pixels) {
        return nullptr;
    }
    return std::unique_ptr<Picture>(new Picture(header, std::move(pixels)));
}

std::uint8_t sixteenToEight(std::int16_t sample) {
    // For example, 300 gives 255, 200 gives 200, and -1 gives its low byte 0xFF, which is 255.
    return sample >= 256 ? 255 : static_cast<std::uint8_t>(sample & 0xFF);
}

void copyFrameIntoPicture(const std::uint8_t* frame, std::size_t frameBytes, int frameBits,
                          Picture& picture) {
    if (frame == nullptr) {
        return;
    }
    if (frameBits == 16) {
        // The count is limited by both the picture's bytes and the frame's whole 2-byte samples,
        // so a short frame leaves the rest of the picture as it was.
        std::size_t samples = std::min(picture.pixelBytes(), frameBytes / 2);
        for (std::size_t i = 0; i < samples; ++i) {
            std::int16_t sample;
            // memcpy reads a sample at any alignment.
            std::memcpy(&sample, frame + 2 * i, sizeof sample);
            picture.pixels()[i] = sixteenToEight(sample);
        }
        return;
    }
    // Other bit counts copy the smaller of the two sizes.
    std::memcpy(picture.pixels(), frame, std::min(picture.pixelBytes(), frameBytes));
}

}  // namespace orvista
