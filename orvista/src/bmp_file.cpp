/*
 * Writes pictures and frame series as uncompressed BMP files. Each file goes through writeBmp. It
 * computes the padded row size, writes the file and info headers with the colour table from
 * bmpHeaders, then asks a row source for each row and writes it padded. Files go through
 * QSaveFile, so a failed write or commit leaves any existing file at the path unchanged, and the
 * result names the path and the error text. writePicture copies a picture's rows as they are;
 * writeFrameSeries writes each captured frame to its own numbered file.
 */
#include "bmp_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <functional>

namespace orvista {

namespace {

// Low byte first: 0x1234 is written as 0x34, then 0x12; any bits above 16 are dropped.
void putLe16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// The low half goes first, so 40 is written as 28 00 00 00 in hex.
void putLe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    putLe16(out, value & 0xFFFF);
    putLe16(out, value >> 16);
}

// A row source: fills `row` (the picture's row bytes, no padding) with bottom-up row `index`.
using RowSource = std::function<void(int index, std::uint8_t* row)>;

// A short write counts as a failure, as does a write error.
bool writeAll(QSaveFile& file, const std::uint8_t* data, std::size_t bytes) {
    return file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(bytes)) ==
           static_cast<qint64>(bytes);
}

// The message gives the file in the platform's separators, followed by the reason.
WriteResult failed(const QString& path, const QString& why) {
    return {false, QDir::toNativeSeparators(path) + QStringLiteral(": ") + why};
}

WriteResult writeBmp(const QString& path, const BitmapInfoHeader& info,
                     const std::vector<ColourEntry>& colours, const RowSource& rows) {
    int width = info.biWidth;
    // A negative height marks a top-down bitmap; the row count is its magnitude either way.
    int height = info.biHeight < 0 ? -info.biHeight : info.biHeight;
    std::size_t padded = paddedRowBytes(width, info.biBitCount);
    std::size_t pixelData = padded * static_cast<std::size_t>(height);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return failed(path, file.errorString());
    }
    std::vector<std::uint8_t> headers = bmpHeaders(info, colours, pixelData);
    bool written = writeAll(file, headers.data(), headers.size());
    // Zeroed once; bytes that a source leaves untouched stay zero, which keeps the padding zero in
    // every row.
    std::vector<std::uint8_t> row(padded, 0);
    // Stops at the first failed write; written carries the failure out of the loop.
    for (int index = 0; written && index < height; ++index) {
        rows(index, row.data());
        written = writeAll(file, row.data(), row.size());
    }
    if (!written) {
        // The error text is taken before cancelWriting, and the file is never committed, so the
        // target keeps its old contents.
        QString why = file.errorString();
        file.cancelWriting();
        return failed(path, why);
    }
    // Only the commit replaces the target; a failed commit is reported the same way.
    if (!file.commit()) {
        return failed(path, file.errorString());
    }
    return {true, {}};
}

}  // namespace

// Palette depths get 2, 16 or 256 entries; any other depth, such as 24, gets none.
std::size_t colourEntriesFor(int bits) {
    switch (bits) {
        case 1:
            return 2;
        case 4:
            return 16;
        case 8:
            return 256;
        default:
            return 0;
    }
}

// Rounds the row up to whole 32-bit units: 3 pixels at 24 bits are 72 bits, giving 3 units, so 12
// bytes (9 of pixels plus 3 of padding).
std::size_t paddedRowBytes(int width, int bits) {
    std::size_t rowBits = static_cast<std::size_t>(width) * static_cast<std::size_t>(bits);
    return (rowBits + 31) / 32 * 4;
}

std::vector<std::uint8_t> bmpHeaders(const BitmapInfoHeader& info, const std::vector<ColourEntry>& colours,
                                     std::size_t pixelDataBytes) {
    // The table always has the full count for the depth, whatever biClrUsed says: at 8 bits it
    // adds 1024 bytes after the info header.
    std::size_t entries = colourEntriesFor(info.biBitCount);
    auto headerBlock = static_cast<std::uint32_t>(kInfoHeaderBytes + 4 * entries);
    std::vector<std::uint8_t> out;
    out.reserve(kFileHeaderBytes + headerBlock);
    putLe16(out, 0x4D42);  // "BM"
    // The file size covers both headers, the colour table and the padded pixel data.
    putLe32(out, static_cast<std::uint32_t>(kFileHeaderBytes + headerBlock + pixelDataBytes));
    putLe16(out, 0);
    putLe16(out, 0);
    // The pixel data starts right after the headers and the colour table.
    putLe32(out, static_cast<std::uint32_t>(kFileHeaderBytes) + headerBlock);
    // The info header's own size is always written as 40, whatever info.biSize holds.
    putLe32(out, 40);
    putLe32(out, static_cast<std::uint32_t>(info.biWidth));
    putLe32(out, static_cast<std::uint32_t>(info.biHeight));
    putLe16(out, info.biPlanes);
    putLe16(out, info.biBitCount);
    putLe32(out, info.biCompression);
    putLe32(out, info.biSizeImage);
    putLe32(out, static_cast<std::uint32_t>(info.biXPelsPerMeter));
    putLe32(out, static_cast<std::uint32_t>(info.biYPelsPerMeter));
    putLe32(out, info.biClrUsed);
    putLe32(out, info.biClrImportant);
    for (std::size_t i = 0; i < entries; ++i) {
        // Entries the picture lacks are written as a default ColourEntry, so a short palette still
        // fills the table in blue, green, red, reserved order.
        ColourEntry entry = i < colours.size() ? colours[i] : ColourEntry{};
        out.insert(out.end(), {entry.blue, entry.green, entry.red, entry.reserved});
    }
    return out;
}

// Builds a new header from the picture's size and depth only, leaving other fields as a default
// BitmapInfoHeader has them. biClrUsed is 0 at 24 bits and 256 otherwise; biSizeImage is
// recomputed, so 640 by 480 at 8 bits gives 640 × 480 = 307200.
BitmapInfoHeader savedPictureInfo(const PictureHeader& picture) {
    BitmapInfoHeader info;
    info.biWidth = picture.info.biWidth;
    info.biHeight = picture.info.biHeight;
    info.biPlanes = picture.info.biPlanes;
    info.biBitCount = picture.info.biBitCount;
    info.biClrUsed = picture.bits() == 24 ? 0 : 256;
    info.biSizeImage =
        static_cast<std::uint32_t>(paddedRowBytes(picture.width(), picture.bits()) * picture.height());
    return info;
}

// Starts from the frames' own header and forces biSize 40 and no compression; biSizeImage is
// recomputed only when it was nonzero, so a zero stays zero.
BitmapInfoHeader seriesInfo(const PictureHeader& frames) {
    BitmapInfoHeader info = frames.info;
    info.biSize = 40;
    info.biCompression = 0;
    if (info.biSizeImage != 0) {
        info.biSizeImage =
            static_cast<std::uint32_t>(paddedRowBytes(frames.width(), frames.bits()) * frames.height());
    }
    return info;
}

WriteResult writePicture(const Picture& picture, const QString& path) {
    std::size_t rowBytes = picture.header().rowBytes();
    return writeBmp(
        path, savedPictureInfo(picture.header()), picture.header().colours,
        [&](int index, std::uint8_t* row) { std::memcpy(row, picture.bottomUpRow(index), rowBytes); });
}

// Cuts only the file name's last extension: "/data/run.1.bmp" gives "/data/run.1". A name with no
// dot is returned whole, so a dot in a directory name is never cut.
QString seriesBaseName(const QString& chosenPath) {
    QFileInfo chosen(chosenPath);
    QString fileName = chosen.fileName();
    qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    qsizetype cut = dot < 0 ? 0 : fileName.size() - dot;
    return chosenPath.left(chosenPath.size() - cut);
}

// Base "run" and index 3 give "run_3.bmp"; the index is not zero-padded.
QString seriesFileName(const QString& baseName, unsigned index) {
    return QStringLiteral("%1_%2.bmp").arg(baseName).arg(index);
}

SeriesResult writeFrameSeries(const FrameSet& frames, const QString& chosenPath) {
    SeriesResult result;
    std::optional<PictureHeader> header =
        pictureHeaderFor(frames.frameWidth(), frames.frameHeight(), frames.frameBits());
    if (!header) {
        return result;
    }
    BitmapInfoHeader info = seriesInfo(*header);
    QString baseName = seriesBaseName(chosenPath);
    int width = header->width();
    int frameBits = frames.frameBits();
    // Bytes in one unpadded source row; at 16 bits, 640 pixels are 1280 bytes read, which become
    // 640 bytes written.
    std::size_t frameRow = static_cast<std::size_t>(width) * static_cast<std::size_t>(frameBits) / 8;
    // Each slot gets a file named by its slot number. A slot without a frame is skipped, so
    // numbers can have gaps, and one failed file does not stop the rest.
    for (unsigned slot = 0; slot < frames.captured(); ++slot) {
        const std::uint8_t* frame = frames.frame(slot);
        if (frame == nullptr) {
            continue;
        }
        QString name = seriesFileName(baseName, slot);
        WriteResult written = writeBmp(name, info, header->colours, [&](int index, std::uint8_t* row) {
            // The frame's first stored row is written first, as the file's row 0.
            const std::uint8_t* source = frame + frameRow * static_cast<std::size_t>(index);
            if (frameBits != 16) {
                std::memcpy(row, source, frameRow);
                return;
            }
            for (int x = 0; x < width; ++x) {
                std::int16_t sample;
                // memcpy reads the sample without depending on the alignment of the frame data.
                std::memcpy(&sample, source + 2 * x, sizeof sample);
                // Each signed 16-bit sample becomes one byte through sixteenToEight.
                row[x] = sixteenToEight(sample);
            }
        });
        if (written.ok) {
            result.written << name;
        } else {
            result.failed << written.error;
        }
    }
    return result;
}

}  // namespace orvista
