// The picture header rule, picture memory, the 16-to-8-bit conversion and the document's picture.
#include <QtTest>

#include <cstring>

#include "document.h"
#include "picture.h"

using orvista::Document;
using orvista::Picture;
using orvista::PictureHeader;

// Every test slot checks free functions or a freshly made Document, so the tests do not depend on
// each other.
class PictureTest : public QObject {
    Q_OBJECT

private slots:
    void headerRule_data();
    void headerRule();
    void headerRefusesOtherFormats_data();
    void headerRefusesOtherFormats();
    void pictureMemoryHoldsUnpaddedBottomUpRows();
    void sixteenToEight_data();
    void sixteenToEight();
    void sixteenBitFrameIsShownAsEightBit();
    void documentStartsWithAHeaderAndNoPicture();
    void documentWithoutHeaderMakesNoPicture();
    void captionAndCounters();
};

// The 8-bit header block is 40 bytes plus 256 four-byte colour entries, so 1064 bytes, with
// sizeImage 640 × 480. A 16-bit request gets the same 8-bit header. The 24-bit header is 40 bytes
// with sizeImage 0.
void PictureTest::headerRule_data() {
    QTest::addColumn<int>("bitsAsked");
    QTest::addColumn<int>("blockBytes");
    QTest::addColumn<int>("bitCount");
    QTest::addColumn<int>("coloursUsed");
    QTest::addColumn<int>("sizeImage");

    QTest::newRow("8 bits") << 8 << 1064 << 8 << 256 << 640 * 480;
    QTest::newRow("16 bits give an 8-bit header") << 16 << 1064 << 8 << 256 << 640 * 480;
    QTest::newRow("24 bits") << 24 << 40 << 24 << 0 << 0;
}

void PictureTest::headerRule() {
    QFETCH(int, bitsAsked);
    QFETCH(int, blockBytes);
    QFETCH(int, bitCount);
    QFETCH(int, coloursUsed);
    QFETCH(int, sizeImage);

    // The header comes as an optional, which is empty for refused formats.
    std::optional<PictureHeader> header = orvista::pictureHeaderFor(640, 480, bitsAsked);
    QVERIFY(header);
    QCOMPARE(static_cast<int>(header->blockBytes()), blockBytes);
    QCOMPARE(header->info.biSize, 40u);
    QCOMPARE(header->info.biWidth, 640);
    QCOMPARE(header->info.biHeight, 480);  // positive: bottom-up
    QCOMPARE(header->info.biPlanes, 1);
    QCOMPARE(static_cast<int>(header->info.biBitCount), bitCount);
    QCOMPARE(header->info.biCompression, 0u);
    QCOMPARE(static_cast<int>(header->info.biClrUsed), coloursUsed);
    QCOMPARE(static_cast<int>(header->info.biSizeImage), sizeImage);
    QCOMPARE(header->info.biXPelsPerMeter, 0);
    QCOMPARE(header->info.biYPelsPerMeter, 0);
    QCOMPARE(header->info.biClrImportant, 0u);
    // Only 8-bit headers carry the table: entry i has all three colour bytes equal to i and the
    // fourth byte 0.
    if (bitCount == 8) {
        QCOMPARE(header->colours.size(), std::size_t{256});
        for (int i = 0; i < 256; ++i) {
            auto grey = static_cast<std::uint8_t>(i);
            QCOMPARE(header->colours[static_cast<std::size_t>(i)],
                     (orvista::ColourEntry{grey, grey, grey, 0}));
        }
        QVERIFY(header->isGrey());
    }
}

// The refused cases are 12 and 32 bits, a zero width and a negative height.
void PictureTest::headerRefusesOtherFormats_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bits");
    QTest::newRow("12 bits") << 64 << 64 << 12;
    QTest::newRow("32 bits") << 64 << 64 << 32;
    QTest::newRow("no width") << 0 << 64 << 8;
    QTest::newRow("negative height") << 64 << -1 << 24;
}

void PictureTest::headerRefusesOtherFormats() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bits);
    QVERIFY(!orvista::pictureHeaderFor(width, height, bits));
}

void PictureTest::pictureMemoryHoldsUnpaddedBottomUpRows() {
    // 5 pixels of 3 bytes: a row of 15 bytes, not padded to 16, as the camera library writes frames.
    std::unique_ptr<Picture> picture = Picture::create(*orvista::pictureHeaderFor(5, 3, 24));
    QVERIFY(picture);
    // 5 pixels × 3 bytes × 3 rows gives 45 bytes, with row 1 starting 15 bytes after row 0.
    QCOMPARE(picture->pixelBytes(), std::size_t{45});
    QCOMPARE(picture->bottomUpRow(1) - picture->pixels(), 15);
    // New picture memory starts zeroed.
    for (std::size_t i = 0; i < picture->pixelBytes(); ++i) {
        QCOMPARE(picture->pixels()[i], std::uint8_t{0});
    }
}

// Samples above 255 saturate to 255. Negative samples keep their low byte: -2 gives 0xFE, and
// -32768, which is 0x8000, gives 0.
void PictureTest::sixteenToEight_data() {
    QTest::addColumn<int>("sample");
    QTest::addColumn<int>("shown");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("255") << 255 << 255;
    QTest::newRow("256 saturates") << 256 << 255;
    QTest::newRow("4095 saturates") << 4095 << 255;
    QTest::newRow("negative keeps its low byte") << -2 << 0xFE;
    QTest::newRow("most negative") << -32768 << 0;
}

void PictureTest::sixteenToEight() {
    QFETCH(int, sample);
    QFETCH(int, shown);
    // The int from the table is narrowed to int16_t first, so the function gets a real 16-bit
    // sample.
    QCOMPARE(static_cast<int>(orvista::sixteenToEight(static_cast<std::int16_t>(sample))), shown);
}

// A 16-bit request makes an 8-bit picture of 1 byte a pixel. The samples are copied in host byte
// order, and the 8 bytes of 4 samples become 4 bytes: 7, 300 saturated to 255, 255, and -1 kept as
// 0xFF.
void PictureTest::sixteenBitFrameIsShownAsEightBit() {
    std::unique_ptr<Picture> picture = Picture::create(*orvista::pictureHeaderFor(2, 2, 16));
    QVERIFY(picture);
    const std::int16_t samples[4] = {7, 300, 255, -1};
    std::uint8_t frame[8];
    std::memcpy(frame, samples, sizeof frame);
    orvista::copyFrameIntoPicture(frame, sizeof frame, 16, *picture);
    const std::uint8_t expected[4] = {7, 255, 255, 0xFF};
    QVERIFY(std::memcmp(picture->pixels(), expected, 4) == 0);
}

// A new document has a 1280 × 1024 24-bit header but no picture until createPicture(), which then
// takes 1280 × 1024 × 3 bytes.
void PictureTest::documentStartsWithAHeaderAndNoPicture() {
    Document document;
    QVERIFY(document.header());
    QCOMPARE(document.header()->width(), 1280);
    QCOMPARE(document.header()->height(), 1024);
    QCOMPARE(document.header()->bits(), 24);
    QVERIFY(document.picture() == nullptr);
    QCOMPARE(document.title(), QStringLiteral("Поток остановлен"));
    QVERIFY(document.createPicture());
    QCOMPARE(document.picture()->pixelBytes(), std::size_t{1280 * 1024 * 3});
}

// A refused format also drops the default header. With no header, createPicture() fails and the
// counters text is empty.
void PictureTest::documentWithoutHeaderMakesNoPicture() {
    Document document;
    QVERIFY(!document.setPictureFormat(640, 480, 12));
    QVERIFY(!document.header());
    QVERIFY(!document.createPicture());
    QVERIFY(document.picture() == nullptr);
    QCOMPARE(orvista::countersPaneText(document), QString());
}

// Setting a title calls titleChanged once, and the caption is the title followed by " - Orvista".
// In the counters text, 5 frames are captured, one step from slot 0 makes the current frame read
// 1, and none are deleted.
void PictureTest::captionAndCounters() {
    Document document;
    int changes = 0;
    document.titleChanged = [&] { ++changes; };
    QCOMPARE(document.caption(), QStringLiteral("Поток остановлен - Orvista"));
    document.setTitle(QStringLiteral("Поток запущен"));
    QCOMPARE(document.caption(), QStringLiteral("Поток запущен - Orvista"));
    QCOMPARE(changes, 1);

    QVERIFY(document.frames().allocate(5, 4, 4, 8));
    document.frames().setCaptured(5);
    document.frames().next();
    QCOMPARE(orvista::countersPaneText(document),
             QStringLiteral(" кадров захвачено  - 5 , текущий кадр - 1 , кадров удалено - 0 "));
}

// The tests use no event loop, so no application object is created.
QTEST_APPLESS_MAIN(PictureTest)
#include "picture_test.moc"
