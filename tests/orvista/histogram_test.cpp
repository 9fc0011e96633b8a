// The histogram and background subtraction without a display: counting grey and colour pictures
// (brightness rule, minimum, maximum, mean, peak), the plot's axes and curves, the background taken
// off a frame, and the feed that counts off the GUI thread.
#include <QtTest>

#include <algorithm>

#include "background.h"
#include "histogram.h"
#include "histogram_feed.h"
#include "histogram_plot.h"

using orvista::ChannelSet;
using orvista::Histogram;
using orvista::HistogramChannel;
using orvista::PlotPoint;
using orvista::PlotSegment;

namespace {

constexpr HistogramChannel kAll[] = {HistogramChannel::Brightness, HistogramChannel::Red,
                                     HistogramChannel::Green, HistogramChannel::Blue};

ChannelSet channels(std::initializer_list<HistogramChannel> on) {
    ChannelSet set;
    for (HistogramChannel channel : on) {
        set.set(channel, true);
    }
    return set;
}

const ChannelSet kEveryChannel = channels(
    {HistogramChannel::Brightness, HistogramChannel::Red, HistogramChannel::Green, HistogramChannel::Blue});

std::unique_ptr<orvista::Picture> picture(int width, int height, int bits, std::uint8_t fill) {
    auto made = orvista::Picture::create(*orvista::pictureHeaderFor(width, height, bits));
    std::fill_n(made->pixels(), made->pixelBytes(), fill);
    return made;
}

// The pixels of B, G, R triples.
std::vector<std::uint8_t> bgr(std::initializer_list<std::array<int, 3>> pixels) {
    std::vector<std::uint8_t> bytes;
    for (const auto& pixel : pixels) {
        for (int component : pixel) {
            bytes.push_back(static_cast<std::uint8_t>(component));
        }
    }
    return bytes;
}

int nonZeroBins(const orvista::ChannelHistogram& channel) {
    return static_cast<int>(
        std::count_if(channel.counts.begin(), channel.counts.end(), [](std::uint32_t n) { return n != 0; }));
}

// Runs the event loop until `condition` holds; false after 20 seconds without.
bool eventually(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(20000);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

}  // namespace

class HistogramTest : public QObject {
    Q_OBJECT

private slots:
    void flatPictureGivesOneBinReachingTheTop_data();
    void flatPictureGivesOneBinReachingTheTop();
    void brightnessOfAColourPixel_data();
    void brightnessOfAColourPixel();
    void channelsOfAColourPicture();
    void greyPictureCountsOnlyItsBrightness();
    void onlyTheWantedChannelsAreCounted();
    void picturesWithoutHistogram();
    void axesAndTicks();
    void curveScaleFollowsTheChannelsShown();
    void backgroundTakenOffTheSameFrameGivesBlack();
    void brighterObjectKeepsItsDifference();
    void backgroundOfAnotherFormatIsNotSubtracted();
    void feedCountsAndAsksAgainForAPictureLeftOut();
};

void HistogramTest::flatPictureGivesOneBinReachingTheTop_data() {
    QTest::addColumn<int>("bits");
    QTest::newRow("grey") << 8;
    QTest::newRow("colour") << 24;
}

// Every pixel 100: maximum, mean and minimum 100, one bin holding every pixel, drawn 112 pixels above
// the line over the baseline, the other bins on that line.
void HistogramTest::flatPictureGivesOneBinReachingTheTop() {
    QFETCH(int, bits);
    auto flat = picture(33, 7, bits, 100);  // an odd number of pixels
    std::optional<Histogram> histogram =
        orvista::computeHistogram({flat->pixels(), flat->pixelBytes()}, bits, kEveryChannel);
    QVERIFY(histogram);
    const orvista::ChannelHistogram& brightness = (*histogram)[HistogramChannel::Brightness];
    QCOMPARE(brightness.maximum, 100u);
    QCOMPARE(brightness.mean, 100u);
    QCOMPARE(brightness.minimum, 100u);
    QCOMPARE(brightness.counts[100], 33u * 7u);
    QCOMPARE(nonZeroBins(brightness), 1);
    QCOMPARE(brightness.peak, 33u * 7u);

    const int baseline = orvista::plotBaseline(130);
    const unsigned scale = orvista::curveScale(*histogram, histogram->counted);
    std::vector<PlotPoint> curve = orvista::histogramCurve(brightness, baseline, scale);
    QCOMPARE(curve.size(), 257u);
    QCOMPARE(curve.front(), (PlotPoint{11, baseline - 1}));
    for (int value = 0; value < 256; ++value) {
        const int expected = value == 100 ? baseline - 1 - 112 : baseline - 1;
        QCOMPARE(curve[static_cast<std::size_t>(value) + 1], (PlotPoint{11 + value, expected}));
    }
}

void HistogramTest::brightnessOfAColourPixel_data() {
    QTest::addColumn<int>("blue");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("brightness");
    QTest::newRow("black") << 0 << 0 << 0 << 0;
    QTest::newRow("white") << 255 << 255 << 255 << 255;
    QTest::newRow("red: 76.245") << 0 << 0 << 255 << 76;
    QTest::newRow("green: 149.685") << 0 << 255 << 0 << 149;
    QTest::newRow("blue: 29.07") << 255 << 0 << 0 << 29;
    QTest::newRow("cut, not rounded: 199.999") << 5 << 245 << 186 << 199;
    QTest::newRow("exactly 200") << 2 << 241 << 195 << 200;
}

void HistogramTest::brightnessOfAColourPixel() {
    QFETCH(int, blue);
    QFETCH(int, green);
    QFETCH(int, red);
    QFETCH(int, brightness);
    std::vector<std::uint8_t> pixel = bgr({{blue, green, red}});
    std::optional<Histogram> histogram =
        orvista::computeHistogram(pixel, 24, channels({HistogramChannel::Brightness}));
    QVERIFY(histogram);
    QCOMPARE(static_cast<int>((*histogram)[HistogramChannel::Brightness].mean), brightness);
    QCOMPARE((*histogram)[HistogramChannel::Brightness].counts[static_cast<std::size_t>(brightness)], 1u);
}

// Each component from its own byte of the B, G, R triples; the mean is cut, not rounded.
void HistogramTest::channelsOfAColourPicture() {
    std::vector<std::uint8_t> pixels = bgr({{10, 20, 30}, {11, 40, 30}, {12, 60, 31}, {12, 60, 255}});
    std::optional<Histogram> histogram = orvista::computeHistogram(pixels, 24, kEveryChannel);
    QVERIFY(histogram);
    QCOMPARE(histogram->counted, kEveryChannel);
    struct Expected {
        HistogramChannel channel;
        unsigned minimum, maximum, mean, peak;
    };
    const Expected expected[] = {
        {HistogramChannel::Red, 30, 255, 86, 2},  // 346 / 4 = 86.5
        {HistogramChannel::Green, 20, 60, 45, 2},
        {HistogramChannel::Blue, 10, 12, 11, 2},  // 45 / 4 = 11.25
    };
    for (const Expected& e : expected) {
        const orvista::ChannelHistogram& channel = (*histogram)[e.channel];
        QCOMPARE(channel.minimum, e.minimum);
        QCOMPARE(channel.maximum, e.maximum);
        QCOMPARE(channel.mean, e.mean);
        QCOMPARE(channel.peak, e.peak);
    }
    QCOMPARE((*histogram)[HistogramChannel::Red].counts[30], 2u);
    QCOMPARE((*histogram)[HistogramChannel::Green].counts[60], 2u);
    QCOMPARE((*histogram)[HistogramChannel::Blue].counts[11], 1u);
    // Brightness 21.85, 33.704, 45.857 and 112.833.
    const orvista::ChannelHistogram& brightness = (*histogram)[HistogramChannel::Brightness];
    QCOMPARE(brightness.minimum, 21u);
    QCOMPARE(brightness.maximum, 112u);
    QCOMPARE(brightness.mean, 52u);  // (21 + 33 + 45 + 112) / 4
    QCOMPARE(brightness.counts[33] + brightness.counts[45], 2u);
    QCOMPARE(brightness.peak, 1u);
}

// A grey picture has its brightness only, whatever else is wanted; each byte is one sample.
void HistogramTest::greyPictureCountsOnlyItsBrightness() {
    const std::vector<std::uint8_t> pixels = {5, 250, 5, 40, 5};
    std::optional<Histogram> histogram = orvista::computeHistogram(pixels, 8, kEveryChannel);
    QVERIFY(histogram);
    QCOMPARE(histogram->counted, channels({HistogramChannel::Brightness}));
    const orvista::ChannelHistogram& grey = (*histogram)[HistogramChannel::Brightness];
    QCOMPARE(grey.minimum, 5u);
    QCOMPARE(grey.maximum, 250u);
    QCOMPARE(grey.mean, 61u);  // 305 / 5
    QCOMPARE(grey.peak, 3u);
    QCOMPARE(grey.counts[40], 1u);

    histogram = orvista::computeHistogram(pixels, 8, channels({HistogramChannel::Red}));
    QVERIFY(histogram);
    QCOMPARE(histogram->counted, ChannelSet{});
}

void HistogramTest::onlyTheWantedChannelsAreCounted() {
    std::vector<std::uint8_t> pixels = bgr({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    for (HistogramChannel only : kAll) {
        std::optional<Histogram> histogram = orvista::computeHistogram(pixels, 24, channels({only}));
        QVERIFY(histogram);
        QCOMPARE(histogram->counted, channels({only}));
        for (HistogramChannel other : kAll) {
            QCOMPARE(nonZeroBins((*histogram)[other]), other == only ? 3 : 0);
        }
    }
    std::optional<Histogram> none = orvista::computeHistogram(pixels, 24, ChannelSet{});
    QVERIFY(none);
    QCOMPARE(none->counted, ChannelSet{});
}

// Other bit counts and pictures without a whole pixel have no histogram (the window keeps what it
// showed); an empty picture would otherwise divide by zero for the mean.
void HistogramTest::picturesWithoutHistogram() {
    const std::vector<std::uint8_t> bytes(12, 7);
    QVERIFY(!orvista::computeHistogram(bytes, 16, kEveryChannel));
    QVERIFY(!orvista::computeHistogram(bytes, 32, kEveryChannel));
    QVERIFY(!orvista::computeHistogram({}, 8, kEveryChannel));
    QVERIFY(!orvista::computeHistogram(std::span(bytes).first(2), 24, kEveryChannel));
}

// The axes drawn as the lines of the plot area's drawing: every segment named by the pixels it covers.
void HistogramTest::axesAndTicks() {
    const int height = 130;
    const int baseline = height - 8;
    std::vector<PlotSegment> lines = orvista::histogramAxes(height);
    auto has = [&](PlotSegment segment) {
        return std::find(lines.begin(), lines.end(), segment) != lines.end();
    };
    QCOMPARE(lines.size(), 2u + 8u + 7u + 17u + 16u);
    QVERIFY(has({{10, baseline}, {10, baseline - 113}}));  // 114 pixels up
    QVERIFY(has({{10, baseline}, {266, baseline}}));
    for (int k = 0; k < 8; ++k) {
        QVERIFY(has({{6, baseline - 1 - 16 * k}, {9, baseline - 1 - 16 * k}}));  // 4 pixels
    }
    for (int k = 0; k < 7; ++k) {
        QVERIFY(has({{8, baseline - 9 - 16 * k}, {9, baseline - 9 - 16 * k}}));  // 2 pixels
    }
    for (int k = 0; k < 17; ++k) {
        QVERIFY(has({{11 + 16 * k, baseline}, {11 + 16 * k, baseline + 3}}));
    }
    for (int k = 0; k < 16; ++k) {
        QVERIFY(has({{19 + 16 * k, baseline}, {19 + 16 * k, baseline + 1}}));
    }
}

// The largest peak among the channels shown reaches the top; a channel not shown does not count.
void HistogramTest::curveScaleFollowsTheChannelsShown() {
    Histogram histogram;
    histogram[HistogramChannel::Brightness].peak = 50;
    histogram[HistogramChannel::Red].peak = 400;
    histogram[HistogramChannel::Green].counts[7] = 100;
    histogram[HistogramChannel::Green].peak = 100;
    QCOMPARE(orvista::curveScale(histogram, ChannelSet{}), 1u);
    QCOMPARE(orvista::curveScale(histogram, channels({HistogramChannel::Brightness})), 50u);
    QCOMPARE(orvista::curveScale(histogram, channels({HistogramChannel::Green, HistogramChannel::Red})),
             400u);
    const int baseline = 100;
    std::vector<PlotPoint> curve = orvista::histogramCurve(histogram[HistogramChannel::Green], baseline, 400);
    QCOMPARE(curve[8], (PlotPoint{18, baseline - 1 - 28}));  // 100 × 112 / 400
}

void HistogramTest::backgroundTakenOffTheSameFrameGivesBlack() {
    for (int bits : {8, 24}) {
        auto frame = picture(16, 9, bits, 0);
        for (std::size_t i = 0; i < frame->pixelBytes(); ++i) {
            frame->pixels()[i] = static_cast<std::uint8_t>(i * 37 + 11);
        }
        orvista::Background background;
        QVERIFY(!background.isTaken());
        QVERIFY(!background.subtractFrom(*frame));
        background.take(*frame);
        QVERIFY(background.isTaken());
        QVERIFY(background.subtractFrom(*frame));
        QVERIFY(std::all_of(frame->pixels(), frame->pixels() + frame->pixelBytes(),
                            [](std::uint8_t b) { return b == 0; }));
    }
}

// Per byte, so per colour component: brighter keeps the difference, darker or equal becomes 0.
void HistogramTest::brighterObjectKeepsItsDifference() {
    std::vector<std::uint8_t> scene = {200, 30, 30, 0, 255, 90};
    const std::vector<std::uint8_t> background = {50, 30, 40, 0, 1, 100};
    orvista::subtractBackground(scene, background);
    QCOMPARE(scene, (std::vector<std::uint8_t>{150, 0, 0, 0, 254, 0}));

    // Long enough for the vector loop and its remainder.
    std::vector<std::uint8_t> bright(1000, 180);
    orvista::subtractBackground(bright, std::vector<std::uint8_t>(1000, 60));
    QVERIFY(std::all_of(bright.begin(), bright.end(), [](std::uint8_t b) { return b == 120; }));
}

// A background of another format (the camera's format changed since it was taken) would subtract bytes
// of another layout: the frame is shown as it is.
void HistogramTest::backgroundOfAnotherFormatIsNotSubtracted() {
    orvista::Background background;
    background.take(*picture(8, 4, 24, 90));
    struct Format {
        int width, height, bits;
    };
    for (Format format : {Format{8, 4, 8}, Format{4, 8, 24}, Format{8, 5, 24}}) {
        auto frame = picture(format.width, format.height, format.bits, 100);
        QVERIFY(!background.subtractFrom(*frame));
        QCOMPARE(frame->pixels()[0], 100);
    }
    auto same = picture(8, 4, 24, 100);
    QVERIFY(background.subtractFrom(*same));
    QCOMPARE(same->pixels()[0], 10);
}

// The count comes back through the event loop; a picture offered during a count is asked for again
// once that count is in, so the last picture offered is always counted.
void HistogramTest::feedCountsAndAsksAgainForAPictureLeftOut() {
    std::vector<orvista::PictureHistogram> received;
    int askedAgain = 0;
    auto dark = picture(640, 480, 24, 20);
    auto bright = picture(640, 480, 24, 220);
    orvista::HistogramFeed* feedPointer = nullptr;
    orvista::HistogramFeed feed([&](const orvista::PictureHistogram& result) { received.push_back(result); },
                                [&] {
                                    ++askedAgain;
                                    feedPointer->offer(*bright, kEveryChannel);
                                });
    feedPointer = &feed;

    feed.offer(*dark, kEveryChannel);
    QVERIFY(feed.counting());
    // The copy was taken: changing the picture now does not change the count.
    std::fill_n(dark->pixels(), dark->pixelBytes(), 0);
    feed.offer(*bright, kEveryChannel);  // left out, asked for again
    QVERIFY(eventually([&] { return received.size() == 2; }));
    QCOMPARE(askedAgain, 1);
    QCOMPARE(received[0].bits, 24);
    QVERIFY(received[0].histogram);
    QCOMPARE((*received[0].histogram)[HistogramChannel::Red].mean, 20u);
    QCOMPARE((*received[1].histogram)[HistogramChannel::Red].mean, 220u);

    // A picture without histogram still reports its bit count (the colour buttons follow it).
    auto grey = picture(4, 4, 8, 9);
    feed.offer(*grey, channels({HistogramChannel::Red}));
    QVERIFY(eventually([&] { return received.size() == 3; }));
    QCOMPARE(received[2].bits, 8);
    QCOMPARE(received[2].histogram->counted, ChannelSet{});
    QCOMPARE(askedAgain, 1);
}

QTEST_GUILESS_MAIN(HistogramTest)
#include "histogram_test.moc"
