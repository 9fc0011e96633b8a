/*
 * Lays out the band texts and the ruler as plain data, then paints them on a white QImage and
 * converts its rows into the picture file's pixel format. informationBandTexts and rulerDrawing
 * produce the text and line lists. bandRows draws the border, the lines and the texts in a
 * 12-pixel font, then packs each row bottom-up into a buffer padded like the file's rows.
 */
#include "session/session_bands.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>

#include "bmp_file.h"

namespace orvista::session {

namespace {

constexpr int kTextLeft = 10;
constexpr int kRulerLength = 200;
constexpr int kRulerAxisY = 26;
constexpr int kRulerLabelTop = 30;
constexpr int kRulerTicks = 20;  // divisions of 10 pixels
// Texts are 12 pixels high, so the band's lines 15 pixels apart stay clear of each other.
constexpr int kTextPixels = 12;

// Bytes of one band row in the file's pixel format from a drawn row of 32-bit pixels.
void packRow(const QRgb* drawn, int width, int bits, std::uint8_t* row) {
    for (int x = 0; x < width; ++x) {
        QRgb pixel = drawn[x];
        if (bits == 8) {
            // 8-bit rows hold the pixel's grey value; 24-bit rows hold blue, green and red in that
            // order.
            row[x] = static_cast<std::uint8_t>(qGray(pixel));
        } else {
            row[3 * x] = static_cast<std::uint8_t>(qBlue(pixel));
            row[3 * x + 1] = static_cast<std::uint8_t>(qGreen(pixel));
            row[3 * x + 2] = static_cast<std::uint8_t>(qRed(pixel));
        }
    }
}

void drawText(QPainter& painter, const BandText& text) {
    // Wide enough for any label; the text's top sits at `top`.
    constexpr int kSpan = 4000;
    if (text.centred) {
        // A centred text gets a box kSpan wide centred on x, so the label's centre falls on x.
        painter.drawText(QRect(text.x - kSpan / 2, text.top, kSpan, kSpan), Qt::AlignHCenter | Qt::AlignTop,
                         text.text);
    } else {
        painter.drawText(QRect(text.x, text.top, kSpan, kSpan), Qt::AlignLeft | Qt::AlignTop, text.text);
    }
}

}  // namespace

QString captureDateText(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString captureTimeText(const QTime& time) {
    // "H" gives the hour without a leading zero, as in 9:05:07.
    return time.toString(QStringLiteral("H:mm:ss"));
}

QString elapsedTimeText(const ElapsedTime& elapsed) {
    // The hours are unpadded while minutes and seconds take two digits, so {1, 5, 7} becomes
    // "1:05:07".
    return QStringLiteral("%1:%2:%3")
        .arg(elapsed.hours)
        .arg(elapsed.minutes, 2, 10, QLatin1Char('0'))
        .arg(elapsed.seconds, 2, 10, QLatin1Char('0'));
}

std::vector<BandText> informationBandTexts(const QString& sessionFolder, const SessionFrame& frame) {
    return {
        {QStringLiteral("Сессия: ") + sessionFolder, kTextLeft, 10},
        {QStringLiteral("Дата и время захвата: ") + captureDateText(frame.captureTime.date()) +
             QStringLiteral(" - ") + captureTimeText(frame.captureTime.time()),
         kTextLeft, 25},
        {QStringLiteral("Время от начала захвата: ") + elapsedTimeText(frame.elapsed), kTextLeft, 40},
        {QStringLiteral("Комментарий: ") + frame.comment, kTextLeft, 55},
    };
}

int rulerScale(const QString& scaleText) {
    int scale = 0;
    for (QChar c : scaleText) {
        // The check comes before each digit and stops once scale exceeds 99,999,999, so the result
        // stays at or below 999,999,999, which fits in an int. "25mm" gives 25.
        if (c < QLatin1Char('0') || c > QLatin1Char('9') || scale > 99'999'999) {
            break;
        }
        scale = scale * 10 + (c.unicode() - u'0');
    }
    return scale;
}

RulerDrawing rulerDrawing(int width, const QString& scaleText, const QString& unitText) {
    RulerDrawing drawing;
    // The ruler needs its 200 pixels plus the 1-pixel border on each side.
    if (width - 2 < kRulerLength) {
        return drawing;
    }
    // Ticks are 10 pixels apart, so a tick's label is tick · 10 · scale, and long long keeps the
    // product from overflowing. With scale 5 the labels read 0, 250, 500, 750 and 1000.
    long long step = 10LL * rulerScale(scaleText);
    // Example: width 400 puts the axis from x 100 to x 300.
    int left = (width - kRulerLength) / 2;
    drawing.lines.emplace_back(left, kRulerAxisY, (width + kRulerLength) / 2, kRulerAxisY);
    for (int tick = 0; tick <= kRulerTicks; ++tick) {
        int x = left + 10 * tick;
        bool labelled = tick % 5 == 0;
        // Ticks rise from the axis: labelled ones up to y 6 (20 pixels), the others up to y 16 (10
        // pixels).
        drawing.lines.emplace_back(x, kRulerAxisY, x, labelled ? 6 : 16);
        if (labelled) {
            drawing.texts.push_back({QString::number(tick * step), x, kRulerLabelTop, true});
        }
    }
    // The unit text starts 20 pixels past the axis's right end, left-aligned.
    drawing.texts.push_back({unitText, left + kRulerLength + 20, kRulerLabelTop});
    return drawing;
}

std::vector<std::uint8_t> bandRows(const PictureHeader& picture, int height, const std::vector<QLine>& lines,
                                   const std::vector<BandText>& texts) {
    int width = picture.width();
    QImage band(width, height, QImage::Format_RGB32);
    band.fill(Qt::white);
    {
        // The painter lives in its own block so it finishes before the image's scan lines are
        // read.
        QPainter painter(&band);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawPolyline(QPolygon({QPoint(0, 0), QPoint(0, height - 1), QPoint(width - 1, height - 1),
                                       QPoint(width - 1, 0), QPoint(0, 0)}));
        for (const QLine& line : lines) {
            painter.drawLine(line);
        }
        QFont font = painter.font();
        font.setPixelSize(kTextPixels);
        painter.setFont(font);
        for (const BandText& text : texts) {
            drawText(painter, text);
        }
    }
    std::size_t rowBytes = paddedRowBytes(width, picture.bits());
    // The buffer is zero-filled, so the padding bytes at each row's end stay 0.
    std::vector<std::uint8_t> rows(rowBytes * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        // The band's top row is drawn first and stored last.
        std::uint8_t* row = rows.data() + rowBytes * static_cast<std::size_t>(height - 1 - y);
        packRow(reinterpret_cast<const QRgb*>(band.constScanLine(y)), width, picture.bits(), row);
    }
    return rows;
}

}  // namespace orvista::session
