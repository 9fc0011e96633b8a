// BMP files: the pictures and frame series Orvista writes, in the exact uncompressed Windows layout
// (14-byte file header, 40-byte information header, colour table, bottom-up rows padded to 4 bytes),
// and BMP files read as pictures.
//
// Files are written under a temporary name in the destination folder and renamed only when complete, so
// a write that fails part-way (disk full, folder gone, no permission) leaves no file under the final
// name and says why.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "frame_set.h"
#include "picture.h"

namespace orvista {

inline constexpr std::size_t kFileHeaderBytes = 14;

// Colour-table entries a file holds for a bit count: 1 → 2, 4 → 16, 8 → 256, others none.
std::size_t colourEntriesFor(int bits);
// Bytes of one row in a file: width × bits rounded up to a multiple of 4 bytes.
std::size_t paddedRowBytes(int width, int bits);

// A BMP file's contents before the pixel rows: the file header and the header block.
std::vector<std::uint8_t> bmpHeaders(const BitmapInfoHeader& info, const std::vector<ColourEntry>& colours,
                                     std::size_t pixelDataBytes);

// The information header of a saved picture: the picture's size, planes and bit count, biClrUsed 0 for 24
// bits and 256 otherwise, biSizeImage the padded rows, every other field 0.
BitmapInfoHeader savedPictureInfo(const PictureHeader& picture);
// The information header of the files of a frame series, taken from the frames' picture header: bit
// count, size, planes, colours used and important and resolution copied, biSize 40, biCompression 0,
// biSizeImage the padded rows when the header gives one.
BitmapInfoHeader seriesInfo(const PictureHeader& frames);

struct WriteResult {
    bool ok = false;
    QString error;  // why it failed, for the operator
};

// Writes the picture to `path` (see the file comment).
WriteResult writePicture(const Picture& picture, const QString& path);

// The first file of a series is chosen by the operator; the series is named after it without the
// extension of its file name ("/a.b/shot.bmp" → "/a.b/shot"), and file i is "<base>_<i>.bmp".
QString seriesBaseName(const QString& chosenPath);
QString seriesFileName(const QString& baseName, unsigned index);

struct SeriesResult {
    QStringList written;
    QStringList failed;  // "<file>: <why>" for each frame that could not be written
};

// Writes every frame of the set (slots 0 to frames captured − 1 that hold a frame; deleted frames leave
// gaps in the numbers) in the frames' own format; 16-bit frames are written as the 8-bit grey picture
// they are shown as. A frame that cannot be written does not stop the others.
SeriesResult writeFrameSeries(const FrameSet& frames, const QString& chosenPath);

// Reads a BMP file as a picture: 8-bit files keep their colour table, every other bit count becomes a
// 24-bit picture. Nothing when the file is not a complete BMP file.
std::unique_ptr<Picture> readBmp(const QString& path);

}  // namespace orvista
