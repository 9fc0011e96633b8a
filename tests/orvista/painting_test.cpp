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

// Every pixel of `image` inside `drawn` shows the picture's pixel under its centre, every other one the
// background; the first pixel that does not, as a message.
QString firstWrongPixel(const QImage& image, const QRect& drawn, const QRect& target, const QRect& source,
                        const Picture& picture) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QRgb expected = kBackground;
            if (drawn.contains(x, y)) {
                int column =
                    orvista::nearestSource(source.left(), source.width(), target.width(), x - target.left());
                int row =
                    orvista::nearestSource(source.top(), source.height(), target.height(), y - target.top());
                expected = orvista_test::pixelShown(picture, column, row);
            }
            if (image.pixel(x, y) != expected) {
                return QStringLiteral("pixel (%1, %2) is %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(image.pixel(x, y), 8, 16)
                    .arg(expected, 8, 16);
            }
        }
    }
    return {};
}

}  // namespace

class PaintingTest : public QObject {
    Q_OBJECT

private slots:
    void drawsEveryTargetPixelFromTheNearestSourcePixel_data();
    void drawsEveryTargetPixelFromTheNearestSourcePixel();
    void drawsOneToOneAlikeIntoEveryImage_data();
    void drawsOneToOneAlikeIntoEveryImage();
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
    const QString wrong = firstWrongPixel(image, drawn, target, source, *picture);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

// At 1:1 the rows go straight into an image of 32-bit pixels, or else through the painter: the pixels
// are the same either way, wherever the painter has moved its origin.
void PaintingTest::drawsOneToOneAlikeIntoEveryImage_data() {
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QPointF>("origin");  // the painter's translation

    QTest::newRow("RGB32") << QImage::Format_RGB32 << QPointF();
    QTest::newRow("ARGB32") << QImage::Format_ARGB32 << QPointF();
    QTest::newRow("RGB32, origin moved") << QImage::Format_RGB32 << QPointF(7, -12);
    QTest::newRow("RGB32, origin moved by part of a pixel") << QImage::Format_RGB32 << QPointF(7.25, 0);
    QTest::newRow("24-bit image") << QImage::Format_RGB888 << QPointF(3, 4);
}

void PaintingTest::drawsOneToOneAlikeIntoEveryImage() {
    QFETCH(QImage::Format, format);
    QFETCH(QPointF, origin);

    std::unique_ptr<Picture> picture = orvista_test::patternedPicture(45, 70, 24);
    const QRect source(0, 0, 45, 70);
    const QRect target(-20, 30, 45, 70);  // partly outside the image on the left and at the bottom
    QImage image(100, 90, format);
    image.fill(kBackground);
    {
        QPainter painter(&image);
        painter.translate(origin);
        orvista::drawPicture(painter, target, *picture, source);
    }
    // A move by part of a pixel lands on the nearest whole pixel, as the painter's drawImage places it.
    const QRect onImage = target.translated(qRound(origin.x()), qRound(origin.y()));
    const QString wrong =
        firstWrongPixel(image.convertToFormat(QImage::Format_RGB32), onImage, onImage, source, *picture);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

QTEST_MAIN(PaintingTest)
#include "painting_test.moc"
