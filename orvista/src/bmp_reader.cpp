// Reading BMP files with Qt's image reader, into the picture memory layout.
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cstring>

#include "bmp_file.h"

namespace orvista {

namespace {

// Reads four bytes as a little-endian number: the loop starts at the last byte and shifts each
// earlier one in below it, so bytes 36 00 00 00 give 54.
std::uint32_t le32(const char* bytes) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    }
    return value;
}

// An uncompressed BMP file must hold every row its headers announce; Qt's reader would show the
// missing rows as black.
bool holdsItsRows(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Both headers must be present in full and the file must start with "BM"; a shorter file is
    // rejected before any field is read.
    QByteArray headers = file.read(kFileHeaderBytes + kInfoHeaderBytes);
    if (headers.size() < static_cast<qsizetype>(kFileHeaderBytes + kInfoHeaderBytes) ||
        !headers.startsWith("BM")) {
        return false;
    }
    const char* data = headers.constData();
    // Fields sit at their standard BMP offsets: pixel-data offset at 10, width at 18, height at
    // 22, bit count at 28 and compression at 30.
    std::uint32_t offBits = le32(data + 10);
    auto width = static_cast<std::int32_t>(le32(data + 18));
    auto height = static_cast<std::int32_t>(le32(data + 22));
    std::uint16_t bits = static_cast<std::uint16_t>(static_cast<unsigned char>(data[28]) |
                                                    (static_cast<unsigned char>(data[29]) << 8));
    std::uint32_t compression = le32(data + 30);
    if (compression != 0) {
        return true;  // compressed rows: the reader checks them
    }
    if (width <= 0 || height == 0) {
        return false;
    }
    // A negative height marks top-down rows, so its magnitude is the row count. For example, width
    // 10 at 24 bits pads to 32 bytes and height −5 gives 5 rows, so with offset 54 the file needs
    // at least 54 + 160 = 214 bytes.
    long long rows = height < 0 ? -static_cast<long long>(height) : height;
    long long needed =
        static_cast<long long>(offBits) + static_cast<long long>(paddedRowBytes(width, bits)) * rows;
    return file.size() >= needed;
}

}  // namespace

std::unique_ptr<Picture> readBmp(const QString& path) {
    if (!holdsItsRows(path)) {
        return nullptr;
    }
    // Auto-detection is off, so only the BMP handler decodes the file, whatever its content looks
    // like.
    QImageReader reader(path, "bmp");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull()) {
        return nullptr;
    }
    // Qt returns 1-bit files as mono images. These are widened to 8-bit indexed, so every paletted
    // result becomes an 8-bit picture with its table, and the rest become 24-bit in blue-green-red
    // byte order.
    bool paletted = image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono ||
                    image.format() == QImage::Format_MonoLSB;
    if (paletted) {
        image = image.convertToFormat(QImage::Format_Indexed8);
    } else {
        image = image.convertToFormat(QImage::Format_BGR888);
    }
    std::optional<PictureHeader> header = pictureHeaderFor(image.width(), image.height(), paletted ? 8 : 24);
    if (!header) {
        return nullptr;
    }
    if (paletted) {
        QList<QRgb> table = image.colorTable();
        // At most 256 entries are copied, each in the file's blue, green, red, zero order. Entries
        // beyond the image's table keep what pictureHeaderFor put there.
        for (qsizetype i = 0; i < std::min<qsizetype>(table.size(), 256); ++i) {
            QRgb colour = table[i];
            header->colours[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(qBlue(colour)),
                                                            static_cast<std::uint8_t>(qGreen(colour)),
                                                            static_cast<std::uint8_t>(qRed(colour)), 0};
        }
    }
    std::unique_ptr<Picture> picture = Picture::create(*header);
    if (!picture) {
        return nullptr;
    }
    std::size_t rowBytes = header->rowBytes();
    // The picture keeps its rows bottom-up while the image's scanline 0 is the top row, so picture
    // row r comes from image row height − 1 − r; each copy moves rowBytes bytes.
    for (int row = 0; row < picture->height(); ++row) {
        std::memcpy(picture->bottomUpRow(row), image.constScanLine(picture->height() - 1 - row), rowBytes);
    }
    return picture;
}

}  // namespace orvista
