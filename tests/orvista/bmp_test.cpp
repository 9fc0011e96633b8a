// BMP files: the exact layouts written for 8-bit and 24-bit pictures, frame series with gaps, names in
// folders with dots, writes that fail part-way, files read back by Qt, by ImageMagick and by our reader,
// and files that are not (complete) BMP files.
#include <QtTest>

#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>

#include "bmp_file.h"
#include "document.h"
#include "file_size_limit.h"

using orvista::Picture;

namespace {

// Copies the raw bytes of a 32-bit header field, which reads the file's little-endian order on a
// little-endian host.
std::uint32_t le32(const QByteArray& bytes, int offset) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.constData() + offset, 4);
    return value;
}

std::uint16_t le16(const QByteArray& bytes, int offset) {
    std::uint16_t value = 0;
    std::memcpy(&value, bytes.constData() + offset, 2);
    return value;
}

// A file that cannot be opened gives an empty array.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A picture whose every byte differs from its neighbours, so a row out of place shows.
std::unique_ptr<Picture> patternPicture(int width, int height, int bits) {
    // Each byte is i · 7 + i / 13 truncated to 8 bits. The division term breaks the plain period
    // of 256 that i · 7 alone would have.
    std::unique_ptr<Picture> picture = Picture::create(*orvista::pictureHeaderFor(width, height, bits));
    for (std::size_t i = 0; i < picture->pixelBytes(); ++i) {
        picture->pixels()[i] = static_cast<std::uint8_t>(i * 7 + i / 13);
    }
    return picture;
}

// The pixel at (x, y) counted from the top, as R, G, B.
QRgb pixelOf(const Picture& picture, int x, int y) {
    // bottomUpRow(0) is the bottom row, so a row y counted from the top is row height − 1 − y.
    // 8-bit pixels are looked up in the header's colour table; 24-bit pixels are stored as blue,
    // green, red.
    const std::uint8_t* row = picture.bottomUpRow(picture.height() - 1 - y);
    if (picture.bits() == 8) {
        orvista::ColourEntry entry = picture.header().colours[row[x]];
        return qRgb(entry.red, entry.green, entry.blue);
    }
    const std::uint8_t* bgr = row + 3 * x;
    return qRgb(bgr[2], bgr[1], bgr[0]);
}

// The picture's pixels, top row first, as R, G, B bytes.
QByteArray rgbOf(const Picture& picture) {
    QByteArray rgb;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            QRgb colour = pixelOf(picture, x, y);
            rgb.append(static_cast<char>(qRed(colour)));
            rgb.append(static_cast<char>(qGreen(colour)));
            rgb.append(static_cast<char>(qBlue(colour)));
        }
    }
    return rgb;
}

QByteArray rgbOf(const QImage& image) {
    // Only width · 3 bytes of each scanline are copied, which drops any padding Qt keeps at the
    // end of a line.
    QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    for (int y = 0; y < rgb.height(); ++y) {
        bytes.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
    }
    return bytes;
}

QStringList filesIn(const QString& folder) {
    // Hidden files are listed too, so a leftover dot-named temporary file would show; sorting by
    // name makes the lists comparable.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

}  // namespace

class BmpTest : public QObject {
    Q_OBJECT

private slots:
    void eightBitLayout();
    void twentyFourBitLayout();
    void readersSeeTheSamePixels_data();
    void readersSeeTheSamePixels();
    void seriesSkipsDeletedFrames();
    void sixteenBitFramesAreWrittenAsShown();
    void seriesNames_data();
    void seriesNames();
    void seriesInAFolderWithADot();
    void failedWriteLeavesNoFile();
    void failedSeriesSaysWhichFiles();
    void filesOfOtherWriters_data();
    void filesOfOtherWriters();
    void unreadableFiles_data();
    void unreadableFiles();
    void openedPictureBecomesTheDocumentsPicture();
};

void BmpTest::eightBitLayout() {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("grey.bmp"));
    QVERIFY(orvista::writePicture(*patternPicture(1280, 3, 8), path).ok);
    QByteArray file = contents(path);
    // 14 bytes of file header, then 40 of info header plus 256 colour entries of 4 bytes each
    // (1064), then 3 rows. 1280 bytes is a multiple of 4, so the rows need no padding.
    QCOMPARE(file.size(), 14 + 1064 + 1280 * 3);
    QCOMPARE(le16(file, 0), 0x4D42);
    QCOMPARE(le32(file, 2), static_cast<std::uint32_t>(file.size()));
    QCOMPARE(le32(file, 6), 0u);      // both reserved words
    QCOMPARE(le32(file, 10), 1078u);  // 14 + 1064
    QCOMPARE(le32(file, 14), 40u);
    QCOMPARE(le32(file, 18), 1280u);
    // A positive height: rows are stored bottom-up.
    QCOMPARE(le32(file, 22), 3u);
    QCOMPARE(le16(file, 26), 1);
    QCOMPARE(le16(file, 28), 8);
    QCOMPARE(le32(file, 30), 0u);
    QCOMPARE(le32(file, 34), 1280u * 3);
    QCOMPARE(le32(file, 46), 256u);
    QCOMPARE(le32(file, 50), 0u);
    for (int i = 0; i < 256; ++i) {
        // A grey ramp: entry i holds i in its blue, green and red bytes and a zero fourth byte.
        QCOMPARE(le32(file, 54 + 4 * i), static_cast<std::uint32_t>(i | i << 8 | i << 16));
    }
}

void BmpTest::twentyFourBitLayout() {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("colour.bmp"));
    std::unique_ptr<Picture> picture = patternPicture(5, 2, 24);  // rows of 15 bytes, 16 in the file
    QVERIFY(orvista::writePicture(*picture, path).ok);
    QByteArray file = contents(path);
    // With no colour table, the pixels start right after the 14 + 40 header bytes.
    QCOMPARE(le32(file, 10), 54u);
    QCOMPARE(le16(file, 28), 24);
    QCOMPARE(le32(file, 46), 0u);  // no colours used, no colour table
    // Two rows of 15 bytes, each padded to 16; the file is 54 + 32 = 86 bytes.
    QCOMPARE(le32(file, 34), 32u);
    QCOMPARE(file.size(), 54 + 32);
    QCOMPARE(le32(file, 2), 86u);
    // Bottom row first, each padded with a zero byte.
    QCOMPARE(file.mid(54, 15), QByteArray(reinterpret_cast<const char*>(picture->bottomUpRow(0)), 15));
    QCOMPARE(file.at(69), '\0');
    QCOMPARE(file.mid(70, 15), QByteArray(reinterpret_cast<const char*>(picture->bottomUpRow(1)), 15));
}

void BmpTest::readersSeeTheSamePixels_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("bits");
    QTest::newRow("8 bits, width 1280") << 1280 << 8;
    // A width of 37 needs padding: 37 bytes round up to 40 in 8 bits, and 111 bytes round up to
    // 112 in 24 bits.
    QTest::newRow("8 bits, padded rows") << 37 << 8;
    QTest::newRow("24 bits, width 640") << 640 << 24;
    QTest::newRow("24 bits, padded rows") << 37 << 24;
}

void BmpTest::readersSeeTheSamePixels() {
    QFETCH(int, width);
    QFETCH(int, bits);
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("picture.bmp"));
    std::unique_ptr<Picture> picture = patternPicture(width, 9, bits);
    QVERIFY(orvista::writePicture(*picture, path).ok);
    QByteArray expected = rgbOf(*picture);

    // Three readers must agree. Qt's reader and ImageMagick must give the picture's R, G, B bytes,
    // and readBmp must give back the same bits and the same stored pixel bytes.
    QImage byQt = QImageReader(path).read();
    QCOMPARE(byQt.size(), QSize(width, 9));
    QCOMPARE(rgbOf(byQt), expected);

    std::unique_ptr<Picture> byUs = orvista::readBmp(path);
    QVERIFY(byUs);
    QCOMPARE(byUs->bits(), bits);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(byUs->pixels()), static_cast<int>(byUs->pixelBytes())),
             QByteArray(reinterpret_cast<const char*>(picture->pixels()),
                        static_cast<int>(picture->pixelBytes())));

    QProcess magick;
    // ImageMagick writes the picture as raw 8-bit R, G, B samples to standard output, ready to
    // compare with rgbOf.
    magick.start(QStringLiteral(IMAGEMAGICK_CONVERT),
                 {path, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("rgb:-")});
    QVERIFY2(magick.waitForFinished(60000), "ImageMagick's convert did not finish");
    QCOMPARE(magick.exitCode(), 0);
    QCOMPARE(magick.readAllStandardOutput(), expected);
}

void BmpTest::seriesSkipsDeletedFrames() {
    QTemporaryDir folder;
    orvista::FrameSet frames;
    QVERIFY(frames.allocate(5, 6, 4, 24));
    for (unsigned slot = 0; slot < 5; ++slot) {
        // Slots 0 to 4 are filled with 1, 11, 21, 31 and 41.
        std::memset(frames.slotTable()[slot], static_cast<int>(10 * slot + 1), frames.frameBytes());
    }
    frames.setCaptured(5);
    // next() moves to the second frame, so deleteCurrent removes slot 1.
    frames.next();
    QVERIFY(frames.deleteCurrent() == orvista::FrameSet::Deletion::Deleted);  // the second frame

    orvista::SeriesResult result =
        orvista::writeFrameSeries(frames, folder.filePath(QStringLiteral("set.bmp")));
    QVERIFY(result.failed.isEmpty());
    // Files keep their slot numbers, leaving a gap at 1 instead of renumbering.
    QCOMPARE(filesIn(folder.path()), (QStringList{"set_0.bmp", "set_2.bmp", "set_3.bmp", "set_4.bmp"}));
    for (unsigned slot : {0u, 2u, 3u, 4u}) {
        QImage image = QImageReader(folder.filePath(QStringLiteral("set_%1.bmp").arg(slot))).read();
        QCOMPARE(image.size(), QSize(6, 4));
        auto value = static_cast<int>(10 * slot + 1);
        // Pixel (5, 3) is the bottom-right corner.
        QCOMPARE(image.pixel(5, 3), qRgb(value, value, value));
    }
    QByteArray file = contents(folder.filePath(QStringLiteral("set_0.bmp")));
    // Rows of 6 · 3 = 18 bytes are padded to 20, over 4 rows.
    QCOMPARE(file.size(), 54 + 4 * 20);  // 24-bit rows of 18 bytes padded to 20
}

void BmpTest::sixteenBitFramesAreWrittenAsShown() {
    QTemporaryDir folder;
    orvista::FrameSet frames;
    QVERIFY(frames.allocate(1, 4, 1, 16));
    // 16-bit samples become 8-bit: 5 stays 5, and 255, 256 and 1000 are each written as 255.
    const std::int16_t samples[4] = {5, 255, 256, 1000};
    std::memcpy(frames.slotTable()[0], samples, sizeof samples);
    frames.setCaptured(1);
    // A chosen name without an extension still gives deep_0.bmp.
    QVERIFY(orvista::writeFrameSeries(frames, folder.filePath(QStringLiteral("deep"))).failed.isEmpty());
    QByteArray file = contents(folder.filePath(QStringLiteral("deep_0.bmp")));
    QCOMPARE(le16(file, 28), 8);
    // A 4-byte row needs no padding.
    QCOMPARE(file.size(), 14 + 1064 + 4);
    QCOMPARE(file.right(4), QByteArray::fromHex("05ffffff"));
}

void BmpTest::seriesNames_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("third");
    QTest::newRow("extension dropped") << "/data/shot.bmp"
                                       << "/data/shot_2.bmp";
    QTest::newRow("no extension") << "/data/shot"
                                  << "/data/shot_2.bmp";
    QTest::newRow("last dot only") << "/data/shot.v1.bmp"
                                   << "/data/shot.v1_2.bmp";
    QTest::newRow("dot in the folder name") << "/data/run.7/shot"
                                            << "/data/run.7/shot_2.bmp";
}

void BmpTest::seriesNames() {
    QFETCH(QString, chosen);
    QFETCH(QString, third);
    // Only the last dot of the file name starts an extension; dots in folder names stay. The slot
    // is appended as _N before .bmp.
    QCOMPARE(orvista::seriesFileName(orvista::seriesBaseName(chosen), 2), third);
}

void BmpTest::seriesInAFolderWithADot() {
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("run.7")));
    orvista::FrameSet frames;
    QVERIFY(frames.allocate(2, 4, 4, 8));
    frames.setCaptured(2);
    QString chosen = root.filePath(QStringLiteral("run.7/shot"));
    QCOMPARE(orvista::writeFrameSeries(frames, chosen).written.size(), 2);
    // Both files land inside run.7 and nothing is written beside it.
    QCOMPARE(filesIn(root.filePath(QStringLiteral("run.7"))), (QStringList{"shot_0.bmp", "shot_1.bmp"}));
    QCOMPARE(filesIn(root.path()), QStringList());
}

void BmpTest::failedWriteLeavesNoFile() {
    QTemporaryDir folder;
    std::unique_ptr<Picture> picture = patternPicture(640, 480, 24);

    // The folder "gone" does not exist, so the write fails, and the error names the file.
    orvista::WriteResult gone =
        orvista::writePicture(*picture, folder.filePath(QStringLiteral("gone/picture.bmp")));
    QVERIFY(!gone.ok);
    QVERIFY(gone.error.contains(QStringLiteral("picture.bmp")));

    QString path = folder.filePath(QStringLiteral("full.bmp"));
    {
        // The limit is set below the 54 + 640 · 480 · 3 = 921,654 bytes the picture needs, so the
        // write stops part-way.
        orvista_test::FileSizeLimit diskFull(100000);  // the picture needs 921,654 bytes
        orvista::WriteResult partWay = orvista::writePicture(*picture, path);
        QVERIFY(!partWay.ok);
        QVERIFY(!partWay.error.isEmpty());
    }
    // Neither the partial file nor any temporary file may remain after the failure.
    QCOMPARE(filesIn(folder.path()), QStringList());  // neither the file nor a temporary one

    // An older file of that name stays as it was.
    QFile old(path);
    // A failed write over an existing name must leave that file's contents and name untouched.
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();
    {
        orvista_test::FileSizeLimit diskFull(100000);
        QVERIFY(!orvista::writePicture(*picture, path).ok);
    }
    QCOMPARE(contents(path), QByteArray("old contents"));
    QCOMPARE(filesIn(folder.path()), QStringList{"full.bmp"});
}

void BmpTest::failedSeriesSaysWhichFiles() {
    QTemporaryDir folder;
    orvista::FrameSet frames;
    QVERIFY(frames.allocate(3, 200, 200, 24));
    frames.setCaptured(3);
    orvista::SeriesResult result;
    {
        // Each frame needs 54 + 200 · 200 · 3 = 120,054 bytes, above the limit, so all three files
        // fail.
        orvista_test::FileSizeLimit diskFull(50000);  // each file needs 120,054 bytes
        result = orvista::writeFrameSeries(frames, folder.filePath(QStringLiteral("set.bmp")));
    }
    QCOMPARE(result.written.size(), 0);
    QCOMPARE(result.failed.size(), 3);
    // Failures are listed in slot order, each naming its file.
    QVERIFY(result.failed[1].contains(QStringLiteral("set_1.bmp")));
    QCOMPARE(filesIn(folder.path()), QStringList());
}

void BmpTest::filesOfOtherWriters_data() {
    // fileBits is the depth ImageMagick writes into the file; bits is the depth readBmp gives
    // back. 1 bit becomes 8 bits, and 32 bits become 24.
    QTest::addColumn<QStringList>("magickArguments");
    QTest::addColumn<int>("fileBits");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QRgb>("bottomRight");
    // A 7 × 5 picture: white with a red pixel at the bottom right.
    const QStringList picture{"-size", "7x5", "xc:white", "-fill", "red", "-draw", "point 6,4"};
    // Two colours: a 1-bit file with a colour table of two entries, shown as an 8-bit picture.
    QTest::newRow("1-bit colour table")
        << (picture + QStringList{"-type", "Palette", "BMP3:"}) << 1 << 8 << qRgb(255, 0, 0);
    QTest::newRow("24 bits") << (picture + QStringList{"-type", "TrueColor", "BMP3:"}) << 24 << 24
                             << qRgb(255, 0, 0);
    QTest::newRow("32 bits become 24")
        << (picture + QStringList{"-define", "bmp3:alpha=true", "-type", "TrueColorAlpha", "BMP3:"}) << 32
        << 24 << qRgb(255, 0, 0);
}

void BmpTest::filesOfOtherWriters() {
    QFETCH(QStringList, magickArguments);
    QFETCH(int, fileBits);
    QFETCH(int, bits);
    QFETCH(QRgb, bottomRight);
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("other.bmp"));
    // The path is appended to the last argument, BMP3:, so the output format is forced whatever
    // the name.
    magickArguments.last() += path;
    QProcess magick;
    magick.start(QStringLiteral(IMAGEMAGICK_CONVERT), magickArguments);
    QVERIFY2(magick.waitForFinished(60000), "ImageMagick's convert did not finish");
    QCOMPARE(magick.exitCode(), 0);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray written = file.readAll();
    // First confirms the file really has the intended depth, so the reader is tested on that
    // depth.
    QCOMPARE(static_cast<int>(le16(written, 28)), fileBits);

    std::unique_ptr<Picture> picture = orvista::readBmp(path);
    QVERIFY(picture);
    QCOMPARE(picture->bits(), bits);
    QCOMPARE(picture->width(), 7);
    QCOMPARE(picture->height(), 5);
    // pixelOf counts from the top, so (6, 4) is the red pixel at the bottom right. (6, 3) just
    // above it must be white, which catches rows read in the wrong order.
    QCOMPARE(pixelOf(*picture, 6, 4), bottomRight);
    QCOMPARE(pixelOf(*picture, 0, 0), qRgb(255, 255, 255));
    QCOMPARE(pixelOf(*picture, 6, 3), qRgb(255, 255, 255));
}

void BmpTest::unreadableFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QByteArray whole;
    {
        // The folder is removed at the end of this block, so only the bytes are kept.
        QTemporaryDir folder;
        QString path = folder.filePath(QStringLiteral("whole.bmp"));
        QVERIFY(orvista::writePicture(*patternPicture(16, 16, 24), path).ok);
        whole = contents(path);
    }
    // A 16 × 16 24-bit file has rows of 48 bytes and is 54 + 768 bytes long. Cutting 10 bytes
    // shortens the last row; keeping 30 bytes cuts into the info header.
    QTest::newRow("truncated rows") << whole.left(whole.size() - 10);
    QTest::newRow("truncated header") << whole.left(30);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("this is not a picture\n");
    QByteArray png;
    // The PNG is written to memory and given a .bmp name, so only its contents can reveal what it
    // is.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(8, 8, QImage::Format_RGB32).save(&buffer, "PNG");
    QTest::newRow("a PNG named .bmp") << png;
}

void BmpTest::unreadableFiles() {
    QFETCH(QByteArray, bytes);
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("bad.bmp"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QVERIFY(!orvista::readBmp(path));

    orvista::Document document;
    // The document first holds a 320 × 200 8-bit picture. The failed open must keep that picture
    // and header, and the title is checked against a fixed string.
    QVERIFY(document.setPictureFormat(320, 200, 8));
    QVERIFY(document.createPicture());
    Picture* before = document.picture();
    QVERIFY(!document.openBmp(path));
    QCOMPARE(document.picture(), before);  // the current picture stays
    QCOMPARE(document.header()->width(), 320);
    QCOMPARE(document.title(), QStringLiteral("Поток остановлен"));
}

void BmpTest::openedPictureBecomesTheDocumentsPicture() {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("opened.bmp"));
    QVERIFY(orvista::writePicture(*patternPicture(33, 7, 8), path).ok);
    orvista::Document document;
    // The opened file's 33 × 7 8-bit picture replaces the document's picture and header, and the
    // caption becomes the path followed by " - Orvista".
    QVERIFY(document.openBmp(path));
    QCOMPARE(document.picture()->width(), 33);
    QCOMPARE(document.header()->bits(), 8);
    QCOMPARE(document.header()->width(), 33);
    QCOMPARE(document.caption(), path + QStringLiteral(" - Orvista"));
}

// Runs the test slots without a GUI application.
QTEST_GUILESS_MAIN(BmpTest)
#include "bmp_test.moc"
