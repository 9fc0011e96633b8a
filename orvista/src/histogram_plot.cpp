/*
 * Computes the histogram plot's geometry as plain points and segments, and leaves the drawing to
 * the caller. histogramAxes places both axes and their ticks relative to the baseline that
 * plotBaseline derives from the client height. curveScale picks the count that maps to the top of
 * the curves, and histogramCurve turns one channel's counts into a polyline with that scale, so
 * curves given the same scale share one vertical measure.
 */
#include "histogram_plot.h"

#include <algorithm>
#include <cstdint>

namespace orvista {

namespace {

constexpr int kVerticalAxisHeight = 114;
constexpr int kHorizontalAxisEnd = 267;  // one past the axis' last pixel
constexpr int kTickSpacing = 16;
constexpr int kLongTick = 4;
constexpr int kShortTick = 2;
constexpr int kVerticalLongTicks = 8;
constexpr int kHorizontalLongTicks = 17;

// A line from `from` to `to` without its end point, as the line is drawn from point to point.
PlotSegment lineUpTo(PlotPoint from, PlotPoint to) {
    // Each coordinate moves one pixel back toward the start, so the segment, drawn with both ends,
    // covers exactly the pixels before `to`: (10, b) to (10, b − 114) becomes (10, b) to (10, b −
    // 113), which is 114 pixels.
    auto stepBack = [](int start, int end) { return end > start ? end - 1 : (end < start ? end + 1 : end); };
    return {from, {stepBack(from.x, to.x), stepBack(from.y, to.y)}};
}

}  // namespace

std::vector<PlotSegment> histogramAxes(int clientHeight) {
    const int baseline = plotBaseline(clientHeight);
    std::vector<PlotSegment> lines;
    lines.push_back(lineUpTo({kPlotAxisX, baseline}, {kPlotAxisX, baseline - kVerticalAxisHeight}));
    lines.push_back(lineUpTo({kPlotAxisX, baseline}, {kHorizontalAxisEnd, baseline}));
    for (int k = 0; k < kVerticalLongTicks; ++k) {
        // Long ticks fall at b − 1, b − 17, …, b − 113, the last on the axis' top pixel; there is
        // a short tick 8 pixels above each long tick except the top one.
        const int y = baseline - 1 - kTickSpacing * k;
        lines.push_back(lineUpTo({kPlotAxisX - kLongTick, y}, {kPlotAxisX, y}));
        if (k < kVerticalLongTicks - 1) {
            const int half = y - kTickSpacing / 2;
            lines.push_back(lineUpTo({kPlotAxisX - kShortTick, half}, {kPlotAxisX, half}));
        }
    }
    for (int k = 0; k < kHorizontalLongTicks; ++k) {
        // Long ticks fall at x = 11, 27, …, 267, one every 16 values; short ones fall at 19, 35,
        // …, 259.
        const int x = kPlotFirstBinX + kTickSpacing * k;
        lines.push_back(lineUpTo({x, baseline}, {x, baseline + kLongTick}));
        if (k < kHorizontalLongTicks - 1) {
            const int half = x + kTickSpacing / 2;
            lines.push_back(lineUpTo({half, baseline}, {half, baseline + kShortTick}));
        }
    }
    return lines;
}

unsigned curveScale(const Histogram& histogram, ChannelSet shown) {
    unsigned scale = 0;
    for (auto channel : {HistogramChannel::Brightness, HistogramChannel::Red, HistogramChannel::Green,
                         HistogramChannel::Blue}) {
        if (shown[channel]) {
            scale = std::max(scale, histogram[channel].peak);
        }
    }
    return std::max(scale, 1u);
}

std::vector<PlotPoint> histogramCurve(const ChannelHistogram& channel, int baseline, unsigned scale) {
    std::vector<PlotPoint> points;
    points.reserve(kHistogramBins + 1);
    points.push_back({kPlotFirstBinX, baseline - 1});
    // Clamped again, so a scale of 0 passed in directly still divides by at least 1.
    scale = std::max(scale, 1u);
    for (std::size_t i = 0; i < kHistogramBins; ++i) {
        // Widened to 64 bits so that count × 112 cannot overflow before the division; a count
        // equal to the scale reaches 112, and scale 1000 with count 500 gives 56, so y = b − 57.
        const auto height = static_cast<int>(std::uint64_t{channel.counts[i]} * kPlotCurveHeight / scale);
        points.push_back({kPlotFirstBinX + static_cast<int>(i), baseline - 1 - height});
    }
    return points;
}

}  // namespace orvista
