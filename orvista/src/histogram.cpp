#include "histogram.h"

#include <algorithm>

namespace orvista {

namespace {

using Counts = std::array<std::uint32_t, kHistogramBins>;

// Counting in four tables, pixel i in table i mod 4, added up at the end: in an even area (a flat
// background, a saturated highlight) consecutive pixels hit the same counter, and with one table each
// increment would wait for the one before it.
constexpr std::size_t kLanes = 4;

struct LaneCounts {
    std::array<Counts, kLanes> lanes{};

    Counts total() const {
        Counts sum{};
        for (const Counts& lane : lanes) {
            for (std::size_t i = 0; i < kHistogramBins; ++i) {
                sum[i] += lane[i];
            }
        }
        return sum;
    }
};

Counts countGrey(std::span<const std::uint8_t> pixels) {
    LaneCounts grey;
    const std::uint8_t* p = pixels.data();
    const std::size_t whole = pixels.size() / kLanes * kLanes;
    for (std::size_t i = 0; i < whole; i += kLanes, p += kLanes) {
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            ++grey.lanes[lane][p[lane]];
        }
    }
    for (std::size_t lane = 0; lane < pixels.size() - whole; ++lane) {
        ++grey.lanes[lane][p[lane]];
    }
    return grey.total();
}

struct ColourCounts {
    LaneCounts brightness;
    LaneCounts red;
    LaneCounts green;
    LaneCounts blue;
};

// Counts one pixel into one lane. The bytes are read before any counter is written: a counter written
// through a pointer could be any byte as far as the compiler knows.
template <bool kWithBrightness>
inline void countPixel(const std::uint8_t* bgr, ColourCounts& c, std::size_t lane) {
    const std::uint8_t b = bgr[0];
    const std::uint8_t g = bgr[1];
    const std::uint8_t r = bgr[2];
    if constexpr (kWithBrightness) {
        ++c.brightness.lanes[lane][brightnessOf(b, g, r)];
    }
    ++c.blue.lanes[lane][b];
    ++c.green.lanes[lane][g];
    ++c.red.lanes[lane][r];
}

// One pass over the B, G, R pixels; the brightness only when it is wanted (it is the costly part), the
// three components always (each is one increment).
template <bool kWithBrightness>
void countColour(std::span<const std::uint8_t> pixels, ColourCounts& c) {
    const std::size_t count = pixels.size() / 3;
    const std::size_t whole = count / kLanes * kLanes;
    const std::uint8_t* p = pixels.data();
    for (std::size_t i = 0; i < whole; i += kLanes, p += 3 * kLanes) {
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            countPixel<kWithBrightness>(p + 3 * lane, c, lane);
        }
    }
    for (std::size_t lane = 0; lane < count - whole; ++lane) {
        countPixel<kWithBrightness>(p + 3 * lane, c, lane);
    }
}

ChannelHistogram summarise(const Counts& counts, std::size_t samples) {
    ChannelHistogram channel;
    channel.counts = counts;
    const auto first = std::find_if(counts.begin(), counts.end(), [](std::uint32_t n) { return n != 0; });
    const auto last = std::find_if(counts.rbegin(), counts.rend(), [](std::uint32_t n) { return n != 0; });
    channel.minimum = static_cast<unsigned>(first - counts.begin());
    channel.maximum =
        static_cast<unsigned>(kHistogramBins - 1 - static_cast<std::size_t>(last - counts.rbegin()));
    std::uint64_t sum = 0;
    for (std::size_t value = 0; value < kHistogramBins; ++value) {
        sum += value * counts[value];
    }
    channel.mean = static_cast<unsigned>(sum / samples);
    channel.peak = std::max(1u, *std::max_element(counts.begin(), counts.end()));
    return channel;
}

}  // namespace

std::optional<Histogram> computeHistogram(std::span<const std::uint8_t> pixels, int bits, ChannelSet wanted) {
    if ((bits != 8 && bits != 24) || pixels.size() < static_cast<std::size_t>(bits / 8)) {
        return std::nullopt;
    }
    Histogram histogram;
    if (bits == 8) {
        if (wanted[HistogramChannel::Brightness]) {
            histogram[HistogramChannel::Brightness] = summarise(countGrey(pixels), pixels.size());
            histogram.counted.set(HistogramChannel::Brightness, true);
        }
        return histogram;
    }
    if (!wanted.any()) {
        return histogram;
    }
    ColourCounts counts;
    if (wanted[HistogramChannel::Brightness]) {
        countColour<true>(pixels, counts);
    } else {
        countColour<false>(pixels, counts);
    }
    const std::size_t samples = pixels.size() / 3;
    const std::pair<HistogramChannel, const LaneCounts*> channels[] = {
        {HistogramChannel::Brightness, &counts.brightness},
        {HistogramChannel::Red, &counts.red},
        {HistogramChannel::Green, &counts.green},
        {HistogramChannel::Blue, &counts.blue},
    };
    for (const auto& [channel, lanes] : channels) {
        if (wanted[channel]) {
            histogram[channel] = summarise(lanes->total(), samples);
            histogram.counted.set(channel, true);
        }
    }
    return histogram;
}

}  // namespace orvista
