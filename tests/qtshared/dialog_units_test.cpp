// Dialog units from the dialog font's base units: the base units of a font, and rectangles converted edge
// by edge.
#include <QtTest>

#include "qtshared/dialog_units.h"

class DialogUnits : public QObject {
    Q_OBJECT

private slots:
    void baseUnits_data();
    void baseUnits();
    void dialogUnits_data();
    void dialogUnits();
};

// The base width is the total width of the 52 letters divided by 52, rounded half up: 296/52 ≈
// 5.69 gives 6, 337/52 ≈ 6.48 gives 6 and 338/52 = 6.5 gives 7. The base height is the font height
// as given.
void DialogUnits::baseUnits_data() {
    QTest::addColumn<int>("lettersWidth");
    QTest::addColumn<int>("fontHeight");
    QTest::addColumn<QSize>("baseUnits");

    QTest::newRow("52 letters of 6 pixels") << 312 << 13 << QSize(6, 13);
    QTest::newRow("average 5.69 rounds up") << 296 << 13 << QSize(6, 13);
    QTest::newRow("average 6.48 rounds down") << 337 << 14 << QSize(6, 14);
    QTest::newRow("average 6.5 rounds up") << 338 << 14 << QSize(7, 14);
}

void DialogUnits::baseUnits() {
    QFETCH(int, lettersWidth);
    QFETCH(int, fontHeight);
    QFETCH(QSize, baseUnits);

    qtshared::BaseUnits base = qtshared::baseUnitsOf(lettersWidth, fontHeight);
    QCOMPARE(QSize(base.width, base.height), baseUnits);
}

// Across, units scale by base width / 4 and down by base height / 8, each edge on its own. In
// "halves round up" the top is 46 × 13/8 = 74.75 → 75 and the bottom is 58 × 13/8 = 94.25 → 94, so
// the height is 19 and not 12 × 13/8 = 19.5 → 20.
void DialogUnits::dialogUnits_data() {
    QTest::addColumn<QSize>("baseUnits");
    QTest::addColumn<QRect>("units");
    QTest::addColumn<QRect>("pixels");

    const QSize msSansSerif8(6, 13);
    QTest::newRow("one base unit") << msSansSerif8 << QRect(0, 0, 4, 8) << QRect(0, 0, 6, 13);
    // The whole dialog: 63 × 13/8 = 102.375 rounds to 102.
    QTest::newRow("the serial dialog") << msSansSerif8 << QRect(0, 0, 228, 63) << QRect(0, 0, 342, 102);
    QTest::newRow("halves round up") << msSansSerif8 << QRect(141, 46, 68, 12) << QRect(212, 75, 102, 19);
    // Each edge is rounded on its own: 1.5 -> 2 and 3.0 -> 3 across, 1.625 -> 2 and 3.25 -> 3 down.
    QTest::newRow("edges rounded apart") << msSansSerif8 << QRect(1, 1, 1, 1) << QRect(2, 2, 1, 1);
    QTest::newRow("larger font") << QSize(7, 14) << QRect(73, 7, 148, 14) << QRect(128, 12, 259, 25);
}

void DialogUnits::dialogUnits() {
    QFETCH(QSize, baseUnits);
    QFETCH(QRect, units);
    QFETCH(QRect, pixels);

    qtshared::Rect converted = qtshared::dialogUnitsToPixels(
        {units.x(), units.y(), units.width(), units.height()}, {baseUnits.width(), baseUnits.height()});
    QCOMPARE(QRect(converted.x, converted.y, converted.width, converted.height), pixels);
}

// Runs the slots without creating an application object, since no widget is made here.
QTEST_APPLESS_MAIN(DialogUnits)
#include "dialog_units_test.moc"
