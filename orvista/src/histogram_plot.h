// The histogram window's plot without pixels: the axes with their ticks and the curve of each channel,
// for the plot area's client size. The horizontal axis holds the 256 values one pixel apart from x = 11;
// the vertical axis 112 pixels of count above the line just over the baseline, scaled so that the
// largest peak among the channels shown reaches the top.
#pragma once

#include <vector>

#include "histogram.h"

namespace orvista {

struct PlotPoint {
    int x = 0;
    int y = 0;
    bool operator==(const PlotPoint&) const = default;
};

// A straight run of pixels, both ends drawn.
struct PlotSegment {
    PlotPoint from;
    PlotPoint to;
    bool operator==(const PlotSegment&) const = default;
};

inline constexpr int kPlotAxisX = 10;      // the vertical axis
inline constexpr int kPlotFirstBinX = 11;  // value 0; value i at x = 11 + i
inline constexpr int kPlotCurveHeight = 112;

// y of the horizontal axis: 8 pixels above the bottom of the plot area.
constexpr int plotBaseline(int clientHeight) {
    return clientHeight - 8;
}

// The two axes and their ticks for a plot area `clientHeight` pixels high: the vertical axis 114
// pixels up from the baseline at x = 10 and the horizontal axis along the baseline from x = 10 to 266;
// on the vertical axis 4-pixel ticks (x = 6 to 9) every 16 pixels from just above the baseline and
// 2-pixel ticks (x = 8 and 9) halfway between; on the horizontal axis 4-pixel ticks down from the
// baseline every 16 values from value 0 and 2-pixel ticks halfway between.
std::vector<PlotSegment> histogramAxes(int clientHeight);

// The count that reaches the top of the curves: the largest peak among the channels shown, 1 when none
// is shown.
unsigned curveScale(const Histogram& histogram, ChannelSet shown);

// A channel's curve: from (11, baseline − 1) through (11 + i, baseline − 1 − count[i] × 112 / scale) for
// i = 0 to 255, in integers.
std::vector<PlotPoint> histogramCurve(const ChannelHistogram& channel, int baseline, unsigned scale);

}  // namespace orvista
