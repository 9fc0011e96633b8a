// Drawing a picture into an image: every pixel of the image is either the picture's pixel that the target
// pixel's centre falls on (the right way up) or the background left alone, at 1:1, enlarged and reduced,
// partly outside the image, under a clip, and over several strips of rows.
#include <QtTest>

#include <QPainter>

#include "display_rows.h"
#include "patterned_picture.h"
#include "picture_painting.h"

using orvista::Picture;

namespace {

const QRgb kBackground = qRgb(1, 2, 3);

}  // namespace

class PaintingTest : public QObject {
    Q_OBJECT

private slots:
    void drawsEveryTargetPixelFromTheNearestSourcePixel_data();
    void drawsEveryTargetPixelFromTheNearestSourcePixel();
};

void PaintingTest::drawsEveryTargetPixelFromTheNearestSourcePixel_data() {
    QTest::addColumn<int>("bits");
    QTest::addColumn<QRect>("target");
    QTest::addColumn<QRect>("source");
    QTest::addColumn<QRect>("clip");  // none when empty

    const QRect whole(0, 0, 45, 70);
    const QRect none;
    QTest::newRow("1:1, centred") << 24 << QRect(20, 15, 45, 70) << whole << none;
    QTest::newRow("1:1, 8-bit grey") << 8 << QRect(20, 15, 45, 70) << whole << none;
    QTest::newRow("1:1, partly above and left of the image")
        << 24 << QRect(-10, -40, 45, 70) << whole << none;
    QTest::newRow("1:1, a part of the picture") << 24 << QRect(3, 4, 20, 40) << QRect(10, 25, 20, 40) << none;
    QTest::newRow("1:1 under a clip") << 24 << QRect(20, 15, 45, 70) << whole << QRect(30, 20, 13, 51);
    QTest::newRow("4x, 2 pixels short, scrolled") << 24 << QRect(-50, -100, 178, 278) << whole << none;
    QTest::newRow("4x, 8-bit grey") << 8 << QRect(-50, -100, 178, 278) << whole << none;
    QTest::newRow("stretched over the image") << 24 << QRect(0, 0, 100, 90) << whole << none;
    QTest::newRow("reduced") << 24 << QRect(5, 7, 30, 33) << whole << none;
    QTest::newRow("a part, enlarged, under a clip")
        << 24 << QRect(0, 0, 100, 90) << QRect(5, 20, 30, 40) << QRect(10, 10, 60, 70);
}

void PaintingTest::drawsEveryTargetPixelFromTheNearestSourcePixel() {
    QFETCH(int, bits);
    QFETCH(QRect, target);
    QFETCH(QRect, source);
    QFETCH(QRect, clip);

    std::unique_ptr<Picture> picture = orvista_test::patternedPicture(45, 70, bits);
    QImage image(100, 90, QImage::Format_ARGB32_Premultiplied);
    image.fill(kBackground);
    {
        QPainter painter(&image);
        if (!clip.isEmpty()) {
            painter.setClipRect(clip);
        }
        orvista::drawPicture(painter, target, *picture, source);
    }

    const QRect drawn = clip.isEmpty() ? target : target & clip;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QRgb expected = kBackground;
            if (drawn.contains(x, y)) {
                int column =
                    orvista::nearestSource(source.left(), source.width(), target.width(), x - target.left());
                int row =
                    orvista::nearestSource(source.top(), source.height(), target.height(), y - target.top());
                expected = orvista_test::pixelShown(*picture, column, row);
            }
            if (image.pixel(x, y) != expected) {
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, not %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(image.pixel(x, y), 8, 16)
                                     .arg(expected, 8, 16)));
            }
        }
    }
}

QTEST_MAIN(PaintingTest)
#include "painting_test.moc"
