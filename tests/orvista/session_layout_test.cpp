// What a session save writes, without files: frame file names and the rule that keeps them in their
// folder, the description text, the date and time texts, the information band's lines, the ruler's
// drawing and labels, the bands as pixels and the BMP layout of a frame with its bands.
#include <QtTest>

#include <cstring>

#include "bmp_file.h"
#include "patterned_picture.h"
#include "session/description_file.h"
#include "session/session_bands.h"
#include "session/session_saving_file.h"
#include "session/session_saving_names.h"

using namespace orvista::session;

namespace {

// memcpy keeps host byte order, so the result matches the BMP's little-endian field on a
// little-endian host.
std::uint32_t le32(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Row `y` from the top of a band given as file rows (bottom row first), as bytes of the picture's format.
const std::uint8_t* bandRow(const std::vector<std::uint8_t>& rows, int height, std::size_t rowBytes, int y) {
    // File rows run bottom first. In a 48-row band, y 26 from the top is file row 48 − 1 − 26 =
    // 21.
    return rows.data() + rowBytes * static_cast<std::size_t>(height - 1 - y);
}

// Whether every byte of pixel x of the row is `value` (0 black, 0xFF white).
bool pixelIs(const std::uint8_t* row, int x, int bits, std::uint8_t value) {
    // One byte a pixel at 8 bits and three at 24, each compared with the same value.
    int bytes = bits / 8;
    for (int i = 0; i < bytes; ++i) {
        if (row[x * bytes + i] != value) {
            return false;
        }
    }
    return true;
}

bool isBlack(const std::uint8_t* row, int x, int bits) {
    return pixelIs(row, x, bits, 0);
}
bool isWhite(const std::uint8_t* row, int x, int bits) {
    return pixelIs(row, x, bits, 0xFF);
}

// Whether any pixel of the rectangle is darker than white (some text is drawn there).
bool hasInk(const std::vector<std::uint8_t>& rows, int height, std::size_t rowBytes, int bits, QRect area) {
    // Both edges of the QRect are inclusive, because bottom() and right() are its last row and
    // column.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!isWhite(bandRow(rows, height, rowBytes, y), x, bits)) {
                return true;
            }
        }
    }
    return false;
}

// Fields not set here keep SessionFrame's defaults.
SessionFrame frameAt(const QDateTime& taken, ElapsedTime elapsed, const QString& comment) {
    SessionFrame frame;
    frame.captureTime = taken;
    frame.elapsed = elapsed;
    frame.comment = comment;
    return frame;
}

}  // namespace

// Everything is checked on bytes and values in memory, and no file is written.
class SessionLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void frameFileNames_data();
    void frameFileNames();
    void safeFileNames_data();
    void safeFileNames();
    void descriptionHasCrLfLinesInUtf8();
    void dateAndTimeTexts();
    void informationBandLines();
    void rulerScaleText_data();
    void rulerScaleText();
    void rulerAtScaleTwo();
    void rulerNeedsTwoHundredAndTwoPixels_data();
    void rulerNeedsTwoHundredAndTwoPixels();
    void bandsArePaintedWhiteInABlackBorder_data();
    void bandsArePaintedWhiteInABlackBorder();
    void rulerBandPixels();
    void informationBandCarriesItsText();
    void eightBitFrameWithBothBands();
    void twentyFourBitFrameWithoutBands();
    void rowsOfAnOddWidthArePadded();
};

// Names follow the pattern name_number_comment_hours_minutes_seconds.bmp. An empty comment leaves
// two underscores together, and percent signs in the inputs are copied literally.
void SessionLayoutTest::frameFileNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("second frame, 1 min 5 s")
        << "Опыт" << 2 << "пятно" << 0 << 1 << 5 << "Опыт_2_пятно_0_1_5.bmp";
    QTest::newRow("no leading zeros") << "s" << 10 << "" << 1 << 0 << 9 << "s_10__1_0_9.bmp";
    QTest::newRow("percent signs stay as typed")
        << "a%2" << 3 << "%1%6" << 0 << 0 << 1 << "a%2_3_%1%6_0_0_1.bmp";
}

void SessionLayoutTest::frameFileNames() {
    QFETCH(QString, name);
    QFETCH(int, number);
    QFETCH(QString, comment);
    QFETCH(int, hours);
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    QFETCH(QString, expected);
    QCOMPARE(frameFileName(name, number, comment, {hours, minutes, seconds}), expected);
}

// Slashes, NUL, "." and ".." on their own, and an empty name are refused. Dots inside a name and a
// backslash pass.
void SessionLayoutTest::safeFileNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << "s_1_c_0_0_1.bmp" << true;
    QTest::newRow("dots inside") << ".._1_..._0_0_1.bmp" << true;
    QTest::newRow("backslash is a character here") << "a\\b.bmp" << true;
    QTest::newRow("slash") << "s_1_a/b_0_0_1.bmp" << false;
    QTest::newRow("leading slash") << "/etc" << false;
    QTest::newRow("climbing out") << "../x" << false;
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b") << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("empty") << "" << false;
}

void SessionLayoutTest::safeFileNames() {
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QCOMPARE(isSafeFileName(name), safe);
}

// Each line is "label - value", then a space and CRLF, and an empty field still leaves "- " before
// that space. A newline inside the comments becomes CRLF, and the whole text is UTF-8.
void SessionLayoutTest::descriptionHasCrLfLinesInUtf8() {
    SessionInformation information{
        QStringLiteral("Опыт 1"), QStringLiteral("а"), QString(),
        QStringLiteral("в"),      QString(),           QStringLiteral("строка 1\nстрока 2")};
    QByteArray expected = QStringLiteral(
                              "Описание сессии: \r\n \r\n"
                              "Название - Опыт 1 \r\n"
                              "Поле 1 - а \r\n"
                              "Поле 2 -  \r\n"
                              "Поле 3 - в \r\n"
                              "Поле 4 -  \r\n"
                              "Комментарии - строка 1\r\nстрока 2 \r\n")
                              .toUtf8();
    QCOMPARE(descriptionText(information), expected);
}

// The date is dd.MM.yyyy. Both times show hours without a leading zero and minutes and seconds as
// two digits.
void SessionLayoutTest::dateAndTimeTexts() {
    QCOMPARE(captureDateText(QDate(2026, 3, 7)), QStringLiteral("07.03.2026"));
    QCOMPARE(captureTimeText(QTime(9, 59, 50)), QStringLiteral("9:59:50"));
    QCOMPARE(captureTimeText(QTime(23, 5, 0)), QStringLiteral("23:05:00"));
    QCOMPARE(elapsedTimeText({0, 0, 15}), QStringLiteral("0:00:15"));
    QCOMPARE(elapsedTimeText({0, 1, 5}), QStringLiteral("0:01:05"));
    QCOMPARE(elapsedTimeText({13, 59, 59}), QStringLiteral("13:59:59"));
}

// All four lines start at x 10, 15 pixels apart from y 10. The session path is shown as given,
// trailing slash included.
void SessionLayoutTest::informationBandLines() {
    SessionFrame frame =
        frameAt(QDateTime(QDate(2026, 12, 17), QTime(10, 0, 5)), {0, 0, 15}, QStringLiteral("пятно"));
    std::vector<BandText> expected = {
        {QStringLiteral("Сессия: /data/опыт/"), 10, 10},
        {QStringLiteral("Дата и время захвата: 17.12.2026 - 10:00:05"), 10, 25},
        {QStringLiteral("Время от начала захвата: 0:00:15"), 10, 40},
        {QStringLiteral("Комментарий: пятно"), 10, 55},
    };
    QCOMPARE(informationBandTexts(QStringLiteral("/data/опыт/"), frame), expected);
}

// Leading digits are read and the rest ignored; no digits gives 0.
void SessionLayoutTest::rulerScaleText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("scale");
    QTest::newRow("number") << "2" << 2;
    QTest::newRow("five digits") << "99999" << 99999;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("not a number") << "мм" << 0;
    QTest::newRow("leading digits") << "12мм" << 12;
}

void SessionLayoutTest::rulerScaleText() {
    QFETCH(QString, text);
    QFETCH(int, scale);
    QCOMPARE(rulerScale(text), scale);
}

// At width 640 the 200-pixel axis starts at (640 − 200) / 2 = 220 and runs along y 26. After the
// axis come 21 ticks 10 pixels apart: ticks 0, 5, 10, 15 and 20 rise to y 6, the others to y 16.
// At scale 2 a label every 50 pixels reads 50 × 2 = 100 more. The unit sits 20 pixels past the
// axis end, at 440.
void SessionLayoutTest::rulerAtScaleTwo() {
    RulerDrawing ruler = rulerDrawing(640, QStringLiteral("2"), QStringLiteral("мкм"));
    // The axis 200 pixels long centred in the band, then 21 ticks every 10 pixels, every fifth long.
    QCOMPARE(ruler.lines.size(), std::size_t(22));
    QCOMPARE(ruler.lines[0], QLine(220, 26, 420, 26));
    QCOMPARE(ruler.lines[1], QLine(220, 26, 220, 6));
    QCOMPARE(ruler.lines[2], QLine(230, 26, 230, 16));
    QCOMPARE(ruler.lines[6], QLine(270, 26, 270, 6));
    QCOMPARE(ruler.lines[21], QLine(420, 26, 420, 6));
    std::vector<BandText> expected = {
        {QStringLiteral("0"), 220, 30, true},   {QStringLiteral("100"), 270, 30, true},
        {QStringLiteral("200"), 320, 30, true}, {QStringLiteral("300"), 370, 30, true},
        {QStringLiteral("400"), 420, 30, true}, {QStringLiteral("мкм"), 440, 30, false},
    };
    QCOMPARE(ruler.texts, expected);
}

// The ruler needs the 200-pixel axis plus a pixel on each side. At 202 it starts at (202 − 200) /
// 2 = 1. At 641 the start is 441 / 2 = 220.5, cut to 220.
void SessionLayoutTest::rulerNeedsTwoHundredAndTwoPixels_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<int>("left");
    QTest::newRow("201 pixels: empty band") << 201 << false << 0;
    QTest::newRow("202 pixels: the ruler fills it") << 202 << true << 1;
    QTest::newRow("an odd width rounds the start down") << 641 << true << 220;
}

void SessionLayoutTest::rulerNeedsTwoHundredAndTwoPixels() {
    QFETCH(int, width);
    QFETCH(bool, drawn);
    QFETCH(int, left);
    RulerDrawing ruler = rulerDrawing(width, QStringLiteral("1"), QStringLiteral("мм"));
    QCOMPARE(!ruler.lines.empty(), drawn);
    QCOMPARE(!ruler.texts.empty(), drawn);
    if (drawn) {
        QCOMPARE(ruler.lines[0], QLine(left, 26, left + 200, 26));
    }
}

// A one-pixel black border surrounds a white band. At 37 pixels × 3 bytes a row is 111 bytes,
// padded with one zero byte to 112. A row of 200 grey bytes needs no padding.
void SessionLayoutTest::bandsArePaintedWhiteInABlackBorder_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("bits");
    QTest::newRow("narrow grey picture") << 200 << 8;
    QTest::newRow("narrow colour picture, odd width") << 37 << 24;
}

void SessionLayoutTest::bandsArePaintedWhiteInABlackBorder() {
    QFETCH(int, width);
    QFETCH(int, bits);
    orvista::PictureHeader picture = *orvista::pictureHeaderFor(width, 10, bits);
    RulerDrawing ruler = rulerDrawing(width, QStringLiteral("5"), QStringLiteral("мм"));
    std::vector<std::uint8_t> rows = bandRows(picture, kRulerBandHeight, ruler.lines, ruler.texts);
    std::size_t rowBytes = orvista::paddedRowBytes(width, bits);
    QCOMPARE(rows.size(), rowBytes * kRulerBandHeight);
    for (int y = 0; y < kRulerBandHeight; ++y) {
        const std::uint8_t* row = bandRow(rows, kRulerBandHeight, rowBytes, y);
        for (int x = 0; x < width; ++x) {
            bool border = x == 0 || y == 0 || x == width - 1 || y == kRulerBandHeight - 1;
            QVERIFY2(border ? isBlack(row, x, bits) : isWhite(row, x, bits),
                     qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
        }
        // Padding runs from the end of the pixels to the padded row length and must be zero.
        for (std::size_t pad = std::size_t(width) * std::size_t(bits / 8); pad < rowBytes; ++pad) {
            QCOMPARE(row[pad], std::uint8_t(0));
        }
    }
}

// 640 grey pixels make a 640-byte row, already a multiple of 4, so it has no padding.
void SessionLayoutTest::rulerBandPixels() {
    orvista::PictureHeader picture = *orvista::pictureHeaderFor(640, 10, 8);
    RulerDrawing ruler = rulerDrawing(640, QStringLiteral("2"), QStringLiteral("мкм"));
    std::vector<std::uint8_t> rows = bandRows(picture, kRulerBandHeight, ruler.lines, ruler.texts);
    std::size_t rowBytes = 640;
    const std::uint8_t* axis = bandRow(rows, kRulerBandHeight, rowBytes, 26);
    for (int x = 220; x <= 420; ++x) {
        QVERIFY(isBlack(axis, x, 8));
    }
    QVERIFY(isWhite(axis, 219, 8));
    QVERIFY(isWhite(axis, 421, 8));
    // A long tick reaches y 6, a short one only y 16.
    QVERIFY(isBlack(bandRow(rows, kRulerBandHeight, rowBytes, 6), 270, 8));
    QVERIFY(isWhite(bandRow(rows, kRulerBandHeight, rowBytes, 15), 230, 8));
    QVERIFY(isBlack(bandRow(rows, kRulerBandHeight, rowBytes, 16), 230, 8));
    // Every label and the unit leave ink under their place and nothing above the axis between ticks.
    for (int centre : {220, 270, 320, 370, 420}) {
        QVERIFY(hasInk(rows, kRulerBandHeight, rowBytes, 8, QRect(centre - 12, 30, 25, 14)));
    }
    QVERIFY(hasInk(rows, kRulerBandHeight, rowBytes, 8, QRect(440, 30, 40, 14)));
    // The area right of the unit label is left white.
    QVERIFY(!hasInk(rows, kRulerBandHeight, rowBytes, 8, QRect(500, 2, 130, 44)));
}

// Each of the four lines at y 10, 25, 40 and 55 must leave ink in its first 60 pixels.
void SessionLayoutTest::informationBandCarriesItsText() {
    orvista::PictureHeader picture = *orvista::pictureHeaderFor(640, 10, 24);
    SessionFrame frame =
        frameAt(QDateTime(QDate(2026, 12, 17), QTime(10, 0, 5)), {0, 0, 15}, QStringLiteral("x"));
    std::vector<std::uint8_t> rows =
        bandRows(picture, kInformationBandHeight, {}, informationBandTexts(QStringLiteral("/s/"), frame));
    std::size_t rowBytes = 640 * 3;
    for (int top : {10, 25, 40, 55}) {
        QVERIFY2(hasInk(rows, kInformationBandHeight, rowBytes, 24, QRect(10, top, 60, 13)),
                 qPrintable(QStringLiteral("line at %1").arg(top)));
    }
    // Left of the texts, and below the last line, only the white band.
    QVERIFY(!hasInk(rows, kInformationBandHeight, rowBytes, 24, QRect(1, 1, 8, 78)));
    QVERIFY(!hasInk(rows, kInformationBandHeight, rowBytes, 24, QRect(1, 70, 638, 9)));
}

// The pixel data starts at 14 + 40 + 256 × 4 = 1078, and the image is 480 + 48 + 80 = 608 rows of
// 640 bytes. Grey entry 200 is 0xC8 in each colour byte. The information band's 80 rows come
// first, then the ruler's 48, then the frame.
void SessionLayoutTest::eightBitFrameWithBothBands() {
    std::unique_ptr<orvista::Picture> picture = orvista_test::patternedPicture(640, 480, 8);
    const orvista::PictureHeader& header = picture->header();
    std::vector<std::uint8_t> information(80 * 640, 0x11);
    std::vector<std::uint8_t> ruler(48 * 640, 0x22);
    std::vector<std::uint8_t> file = savedFrameFile(header, picture->pixels(), information, ruler);

    QCOMPARE(le32(file, 10), 1078u);               // bfOffBits
    // bfSize, at offset 2, is the whole file.
    QCOMPARE(le32(file, 2), 1078u + 608u * 640u);  // bfSize
    QCOMPARE(file.size(), std::size_t(1078 + 608 * 640));
    QCOMPARE(le32(file, 18), 640u);                   // biWidth
    QCOMPARE(le32(file, 22), 608u);                   // biHeight: 480 + 48 + 80
    QCOMPARE(le32(file, 30), 0u);                     // biCompression
    QCOMPARE(le32(file, 34), 608u * 640u);            // biSizeImage
    QCOMPARE(le32(file, 46), 256u);                   // biClrUsed, as the picture's
    QCOMPARE(le32(file, 54 + 4 * 200), 0x00C8C8C8u);  // the grey table
    // Bottom row first: the information band, the ruler band, then the frame's rows as they are.
    QCOMPARE(file[1078], 0x11);
    QCOMPARE(file[1078 + 80 * 640 - 1], 0x11);
    QCOMPARE(file[1078 + 80 * 640], 0x22);
    QCOMPARE(file[1078 + 128 * 640 - 1], 0x22);
    QVERIFY(std::memcmp(file.data() + 1078 + 128 * 640, picture->pixels(), picture->pixelBytes()) == 0);
}

// With no colour table the data starts at 14 + 40 = 54. 8 pixels × 3 bytes = 24 bytes a row, a
// multiple of 4, so the frame's bytes are copied unchanged.
void SessionLayoutTest::twentyFourBitFrameWithoutBands() {
    std::unique_ptr<orvista::Picture> picture = orvista_test::patternedPicture(8, 3, 24);
    std::vector<std::uint8_t> file = savedFrameFile(picture->header(), picture->pixels(), {}, {});
    QCOMPARE(le32(file, 10), 54u);  // no colour table
    QCOMPARE(le32(file, 22), 3u);
    QCOMPARE(le32(file, 34), 3u * 8u * 3u);
    QCOMPARE(file.size(), std::size_t(54 + 3 * 8 * 3));
    QVERIFY(std::memcmp(file.data() + 54, picture->pixels(), picture->pixelBytes()) == 0);
}

// 2 frame rows plus the 48-row ruler band make 50 rows. The ruler comes first, and each frame row
// follows as 15 bytes plus one zero pad byte.
void SessionLayoutTest::rowsOfAnOddWidthArePadded() {
    // Frames hold rows of 5 × 3 = 15 bytes; the file's rows are 16.
    std::unique_ptr<orvista::Picture> picture = orvista_test::patternedPicture(5, 2, 24);
    std::vector<std::uint8_t> ruler(48 * 16, 0xFF);
    std::vector<std::uint8_t> file = savedFrameFile(picture->header(), picture->pixels(), {}, ruler);
    QCOMPARE(le32(file, 22), 50u);
    QCOMPARE(le32(file, 34), 50u * 16u);
    QCOMPARE(file.size(), std::size_t(54 + 50 * 16));
    std::size_t frameStart = 54 + 48 * 16;
    QVERIFY(std::memcmp(file.data() + frameStart, picture->bottomUpRow(0), 15) == 0);
    QCOMPARE(file[frameStart + 15], 0);
    QVERIFY(std::memcmp(file.data() + frameStart + 16, picture->bottomUpRow(1), 15) == 0);
    QCOMPARE(file[frameStart + 31], 0);
}

// Unlike the appless mains, QTEST_MAIN creates an application object before the tests run.
QTEST_MAIN(SessionLayoutTest)
#include "session_layout_test.moc"
