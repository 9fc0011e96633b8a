/*
 * These helpers turn BMP and PNG bytes back into pixel arrays, top row first, in R, G, B or grey
 * order, so tests can compare them with what the tool wrote. BMP headers are parsed field by
 * field, while PNG goes through libpng's simplified png_image API, which converts to the requested
 * layout. Any file that does not fit the expected shape yields a default Image with zero size and
 * no pixels.
 */
#include "image_reading.h"

#include <png.h>

#include <fstream>
#include <iterator>

namespace tooltest {

namespace {

// A 14-byte file header plus a 40-byte info header; the grey palette is read from this offset.
constexpr std::size_t kBmpInfoEnd = 54;  // file header and BITMAPINFOHEADER

std::uint32_t le32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    // The top byte is widened before the 24-bit shift so that 0xFF there does not overflow int.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

}  // namespace

Image readBmp(const std::vector<std::uint8_t>& file) {
    // The size stored at offset 2 must equal the actual byte count.
    if (file.size() < kBmpInfoEnd || file[0] != 'B' || file[1] != 'M' || le32(file, 2) != file.size()) {
        return {};
    }
    Image image;
    const std::uint32_t offset = le32(file, 10);
    image.width = le32(file, 18);
    image.height = le32(file, 22);  // positive: rows stored bottom-up
    image.channels = file[28] / 8u;
    // Rows are padded to four bytes: 3 pixels * 3 channels = 9 becomes 12.
    const std::size_t stride = (std::size_t{image.width} * image.channels + 3) / 4 * 4;
    if ((image.channels != 1 && image.channels != 3) || offset + stride * image.height > file.size()) {
        return {};
    }
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const std::uint8_t* row = file.data() + offset + (image.height - 1 - y) * stride;
        for (std::uint32_t x = 0; x < image.width; ++x) {
            if (image.channels == 3) {
                image.pixels.insert(image.pixels.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
            } else {
                // Grey pixels are palette indices, and each 4-byte entry's first (blue) byte is
                // taken as the grey.
                image.pixels.push_back(
                    file[kBmpInfoEnd + 4 * row[x]]);  // the palette entry's blue = its grey
            }
        }
    }
    return image;
}

Image readPng(const std::vector<std::uint8_t>& file, bool colour) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    // Failure to parse the header or to decode the pixels gives the empty Image; a row stride of 0
    // asks libpng for packed rows, top first.
    if (png_image_begin_read_from_memory(&png, file.data(), file.size()) == 0) {
        return {};
    }
    png.format = colour ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
    Image image{png.width, png.height, colour ? 3u : 1u, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(png))};
    if (png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) == 0) {
        return {};
    }
    return image;
}

// A file that cannot be opened gives equal iterators and so an empty vector.
std::vector<std::uint8_t> readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace tooltest
