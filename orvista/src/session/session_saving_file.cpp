/*
 * Builds a saved frame's BMP bytes in memory: the headers computed for the enlarged height, then
 * the band rows, which are already padded, then the frame's unpadded rows, each padded to the
 * file's row size.
 */
#include "session/session_saving_file.h"

#include <algorithm>

#include "bmp_file.h"

namespace orvista::session {

BitmapInfoHeader savedFrameInfo(const PictureHeader& picture, int bandRows) {
    BitmapInfoHeader info = picture.info;
    // For example, a 480-row picture with 50 band rows gets biHeight 530, and biSizeImage is 530
    // padded rows.
    info.biHeight = picture.height() + bandRows;
    info.biCompression = 0;
    info.biSizeImage = static_cast<std::uint32_t>(paddedRowBytes(picture.width(), picture.bits()) *
                                                  std::size_t(info.biHeight));
    return info;
}

std::vector<std::uint8_t> savedFrameFile(const PictureHeader& picture, const std::uint8_t* pixels,
                                         const std::vector<std::uint8_t>& informationBand,
                                         const std::vector<std::uint8_t>& rulerBand) {
    std::size_t fileRow = paddedRowBytes(picture.width(), picture.bits());
    // The number of band rows is derived from the bands' byte sizes, so each band must be a whole
    // number of padded rows.
    auto bandRows = static_cast<int>((informationBand.size() + rulerBand.size()) / fileRow);
    BitmapInfoHeader info = savedFrameInfo(picture, bandRows);
    std::vector<std::uint8_t> file = bmpHeaders(info, greyColourTable(), info.biSizeImage);
    file.reserve(file.size() + info.biSizeImage);
    file.insert(file.end(), informationBand.begin(), informationBand.end());
    file.insert(file.end(), rulerBand.begin(), rulerBand.end());
    std::size_t frameRow = picture.rowBytes();
    for (int row = 0; row < picture.height(); ++row) {
        const std::uint8_t* source = pixels + frameRow * static_cast<std::size_t>(row);
        file.insert(file.end(), source, source + frameRow);
        // Each frame row is followed by zero bytes up to the padded row length, e.g. 3 bytes for a
        // 101-byte row when rows pad to 104.
        file.insert(file.end(), fileRow - frameRow, 0);
    }
    return file;
}

}  // namespace orvista::session
