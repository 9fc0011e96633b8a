// Turning a picture's rows into display pixels: every pixel of widths around the converter's 16-pixel
// steps, 24-bit and 8-bit pictures, the rows counted from the top, and nearest-neighbour sampling.
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <vector>

#include "display_rows.h"
#include "patterned_picture.h"

using orvista::DisplayPixel;
using orvista::DisplayRows;
using orvista::Picture;

// Each slot compares the converter's output with orvista_test::pixelShown for the same picture,
// pixel by pixel, rather than with fixed numbers, except for the colour-table and nearest-source
// cases.
class DisplayRowsTest : public QObject {
    Q_OBJECT

private slots:
    void everyPixelOfEveryRow_data();
    void everyPixelOfEveryRow();
    void partOfARow();
    void colourTableGivesThePixels();
    void valuesPastAShortColourTableAreBlack();
    void sampledColumns();
    void nearestSource_data();
    void nearestSource();
};

// The widths sit on and beside multiples of 16 (15, 16, 17, then 31 and 33, 47 and 49), plus 1 and
// 1279 (79 steps of 16 plus 15), so whole steps and leftovers are both hit at each bit depth: 20
// rows of data.
void DisplayRowsTest::everyPixelOfEveryRow_data() {
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("width");
    for (int bits : {24, 8}) {
        for (int width : {1, 3, 15, 16, 17, 31, 33, 47, 49, 1279}) {
            QTest::addRow("%d bits, %d wide", bits, width) << bits << width;
        }
    }
}

void DisplayRowsTest::everyPixelOfEveryRow() {
    QFETCH(int, bits);
    QFETCH(int, width);
    const int height = 5;
    std::unique_ptr<Picture> picture = orvista_test::patternedPicture(width, height, bits);
    DisplayRows rows(*picture);

    // One pixel more than asked for: the converter must leave it alone.
    const DisplayPixel untouched = 0x12345678;
    // The extra slot is the marker, checked after every row.
    std::vector<DisplayPixel> out(static_cast<std::size_t>(width) + 1);
    for (int row = 0; row < height; ++row) {
        // Refilled before each row, so every compared value comes from this row's convert call and
        // not a previous one.
        std::fill(out.begin(), out.end(), untouched);
        rows.convert(row, 0, width, out.data());
        for (int column = 0; column < width; ++column) {
            QCOMPARE(out[static_cast<std::size_t>(column)], orvista_test::pixelShown(*picture, column, row));
        }
        QCOMPARE(out.back(), untouched);
    }
}

void DisplayRowsTest::partOfARow() {
    std::unique_ptr<Picture> picture = orvista_test::patternedPicture(70, 2, 24);
    DisplayRows rows(*picture);
    std::vector<DisplayPixel> out(37);
    // The arguments are row 1, first column 19 and a count of 37, so out[i] must match source
    // column 19 + i, a start off any 16-pixel boundary.
    rows.convert(1, 19, 37, out.data());
    for (int i = 0; i < 37; ++i) {
        QCOMPARE(out[static_cast<std::size_t>(i)], orvista_test::pixelShown(*picture, 19 + i, 1));
    }
}

void DisplayRowsTest::colourTableGivesThePixels() {
    // The colour entries are stored blue, green, red, reserved, so entry {i, 255 - i, i / 2} must
    // display as qRgb(i / 2, 255 - i, i); value 128, for example, shows as qRgb(64, 127, 128).
    orvista::PictureHeader header = *orvista::pictureHeaderFor(4, 1, 8);
    std::vector<DisplayPixel> table(256);
    for (int i = 0; i < 256; ++i) {
        auto value = static_cast<std::uint8_t>(i);
        header.colours[static_cast<std::size_t>(i)] = {value, static_cast<std::uint8_t>(255 - i),
                                                       static_cast<std::uint8_t>(i / 2), 0};
        table[static_cast<std::size_t>(i)] = qRgb(i / 2, 255 - i, i);
    }
    std::unique_ptr<Picture> picture = Picture::create(header);
    // These cover both ends of the table and its middle; the 4-pixel row is written straight into
    // the picture's bytes.
    const std::uint8_t values[] = {0, 1, 128, 255};
    std::memcpy(picture->pixels(), values, sizeof values);

    std::vector<DisplayPixel> out(4);
    DisplayRows(*picture).convert(0, 0, 4, out.data());
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(out[static_cast<std::size_t>(i)], table[values[i]]);
    }
}

void DisplayRowsTest::valuesPastAShortColourTableAreBlack() {
    // Only two colours are given, so entries 2 and 255 are expected to be black.
    orvista::DisplayTable table = orvista::displayTableOf({{10, 20, 30, 0}, {40, 50, 60, 0}});
    QCOMPARE(table[0], qRgb(30, 20, 10));
    QCOMPARE(table[1], qRgb(60, 50, 40));
    QCOMPARE(table[2], qRgb(0, 0, 0));
    QCOMPARE(table[255], qRgb(0, 0, 0));
}

void DisplayRowsTest::sampledColumns() {
    // sample takes any list of column indices, and row 2 is the picture's last row.
    const std::vector<int> columns = {1, 1, 2, 5, 16};  // repeated and skipped, from the second column
    for (int bits : {24, 8}) {
        std::unique_ptr<Picture> picture = orvista_test::patternedPicture(17, 3, bits);
        std::vector<DisplayPixel> out(columns.size());
        DisplayRows(*picture).sample(2, columns, out.data());
        for (std::size_t i = 0; i < columns.size(); ++i) {
            QCOMPARE(out[i], orvista_test::pixelShown(*picture, columns[i], 2));
        }
    }
}

void DisplayRowsTest::nearestSource_data() {
    QTest::addColumn<int>("sourceStart");
    QTest::addColumn<int>("sourceLength");
    QTest::addColumn<int>("targetLength");
    QTest::addColumn<QList<int>>("sources");  // for target positions 0, 1, ...

    // Each list gives the source pixel for target positions 0, 1, and so on; only as many
    // positions as listed are checked. For 8 to 4 the picks are 1, 3, 5, 7; for 1280 to 1000
    // position 2 already maps to 3, skipping source pixel 2.
    QTest::newRow("same size") << 3 << 4 << 4 << QList<int>{3, 4, 5, 6};
    QTest::newRow("twice the size") << 0 << 3 << 6 << QList<int>{0, 0, 1, 1, 2, 2};
    QTest::newRow("4 times, 2 pixels short") << 0 << 2 << 6 << QList<int>{0, 0, 0, 1, 1, 1};
    QTest::newRow("half the size: every second pixel") << 0 << 8 << 4 << QList<int>{1, 3, 5, 7};
    QTest::newRow("1280 to 1000 keeps both ends") << 0 << 1280 << 1000 << QList<int>{0, 1, 3, 4, 5};
    QTest::newRow("one pixel over many") << 7 << 1 << 5 << QList<int>{7, 7, 7, 7, 7};
}

void DisplayRowsTest::nearestSource() {
    QFETCH(int, sourceStart);
    QFETCH(int, sourceLength);
    QFETCH(int, targetLength);
    QFETCH(QList<int>, sources);

    // nearestSources gives a whole run of positions at once; each entry must agree with the
    // single-position nearestSource.
    std::vector<int> all = orvista::nearestSources(sourceStart, sourceLength, targetLength, 0, targetLength);
    for (int position = 0; position < static_cast<int>(sources.size()); ++position) {
        QCOMPARE(orvista::nearestSource(sourceStart, sourceLength, targetLength, position),
                 sources[position]);
        QCOMPARE(all[static_cast<std::size_t>(position)], sources[position]);
    }
    // The last target pixel shows the span's last pixel, never one past it.
    QCOMPARE(all.back(), sourceStart + sourceLength - 1);
    // A run from the middle is the same as the corresponding part of the whole.
    std::vector<int> part =
        orvista::nearestSources(sourceStart, sourceLength, targetLength, 1, targetLength - 1);
    // part starts at target position 1, so a run begun at an offset must line up with the whole
    // run from its second entry.
    QVERIFY(std::equal(part.begin(), part.end(), all.begin() + 1));
}

// It runs without a GUI application object, since no widget is created here.
QTEST_GUILESS_MAIN(DisplayRowsTest)
#include "display_rows_test.moc"
