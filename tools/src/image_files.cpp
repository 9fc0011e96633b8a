/*
 * Turns a camera picture (bottom-up rows, B, G, R or grey bytes) into BMP or PNG file bytes in
 * memory. encodeBmp keeps the camera's row and byte order and writes the headers, a grey palette
 * when needed, and the padded rows straight from the picture. encodePng first has topDownRgb build
 * a reordered copy, then hands it to libpng's simplified writer twice: once for the size and once
 * to fill the buffer.
 */
#include "image_files.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace cameratool {

namespace {

// The 14-byte file header and the 40-byte info header; an 8-bit picture adds 256 palette entries
// of 4 bytes, 1024 bytes in all.
constexpr std::uint32_t kBmpHeaderBytes = 14;
constexpr std::uint32_t kBmpInfoBytes = 40;
constexpr std::uint32_t kGreyPaletteEntries = 256;

// Fields go out little-endian, as BMP stores them: 0x0102 is written as 02 01.
void putLe16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void putLe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

std::size_t rowBytes(const Picture& picture) {
    return std::size_t{picture.width} * picture.channels;
}

}  // namespace

std::vector<std::uint8_t> topDownRgb(const Picture& picture) {
    const std::size_t bytesPerRow = rowBytes(picture);
    std::vector<std::uint8_t> image(bytesPerRow * picture.height);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        // Output row y comes from stored row height-1-y: with height 3, output row 0 is copied
        // from stored row 2.
        const std::uint8_t* source = picture.bytes + (picture.height - 1 - y) * bytesPerRow;
        std::uint8_t* target = image.data() + y * bytesPerRow;
        if (picture.channels != 3) {
            std::memcpy(target, source, bytesPerRow);
            continue;
        }
        // Swaps the first and third byte of each pixel, turning B, G, R into R, G, B.
        for (std::size_t x = 0; x < bytesPerRow; x += 3) {
            target[x] = source[x + 2];
            target[x + 1] = source[x + 1];
            target[x + 2] = source[x];
        }
    }
    return image;
}

std::vector<std::uint8_t> encodeBmp(const Picture& picture) {
    const std::size_t bytesPerRow = rowBytes(picture);
    // Each BMP row is padded to a multiple of 4 bytes: a 3-pixel colour row of 9 bytes becomes 12.
    const std::size_t paddedRow = (bytesPerRow + 3) / 4 * 4;
    const std::uint32_t paletteBytes = picture.channels == 1 ? kGreyPaletteEntries * 4 : 0;
    const std::uint32_t pixelOffset = kBmpHeaderBytes + kBmpInfoBytes + paletteBytes;
    const auto pixelBytes = static_cast<std::uint32_t>(paddedRow * picture.height);

    std::vector<std::uint8_t> file;
    file.reserve(pixelOffset + pixelBytes);
    file.push_back('B');
    file.push_back('M');
    putLe32(file, pixelOffset + pixelBytes);
    putLe32(file, 0);
    putLe32(file, pixelOffset);
    putLe32(file, kBmpInfoBytes);
    putLe32(file, picture.width);
    putLe32(file, picture.height);  // positive: the rows are stored bottom-up, as the camera API gives them
    putLe16(file, 1);
    putLe16(file, static_cast<std::uint16_t>(picture.channels * 8));
    putLe32(file, 0);  // no compression
    putLe32(file, pixelBytes);
    putLe32(file, 2835);  // 72 dots per inch
    putLe32(file, 2835);
    putLe32(file, picture.channels == 1 ? kGreyPaletteEntries : 0);
    putLe32(file, 0);
    // Entry i holds i for blue, green and red, so pixel value i shows as that grey level.
    for (std::uint32_t i = 0; i < paletteBytes / 4; ++i) {
        const auto grey = static_cast<std::uint8_t>(i);
        file.insert(file.end(), {grey, grey, grey, 0});
    }
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = picture.bytes + y * bytesPerRow;
        file.insert(file.end(), row, row + bytesPerRow);
        file.insert(file.end(), paddedRow - bytesPerRow, 0);
    }
    return file;
}

std::optional<std::vector<std::uint8_t>> encodePng(const Picture& picture) {
    const std::vector<std::uint8_t> pixels = topDownRgb(picture);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width;
    image.height = picture.height;
    image.format = picture.channels == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
    // A positive stride tells libpng that the rows run top-down, which topDownRgb has arranged.
    const auto stride = static_cast<png_int_32>(rowBytes(picture));
    png_alloc_size_t size = 0;
    // With a null buffer libpng only stores the needed byte count in `size`; the second call
    // writes into a buffer of that size, and the resize keeps the count it reports.
    if (png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), stride, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    std::vector<std::uint8_t> file(size);
    if (png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), stride, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    file.resize(size);
    return file;
}

}  // namespace cameratool
