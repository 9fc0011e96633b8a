// The histogram of a picture: for its brightness and for each of its colour components, how many pixels
// have each value 0 to 255, with the smallest and largest value, the mean and the peak (the largest
// count). The view's histogram window shows it for the picture the view draws, at every paint, so during
// live video at every frame: the counting makes one pass over the pixels for all the channels asked.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace orvista {

// The channels in the order of the histogram window's columns.
enum class HistogramChannel { Brightness, Red, Green, Blue };
inline constexpr std::size_t kHistogramChannels = 4;
inline constexpr std::size_t kHistogramBins = 256;

// Which channels are wanted (or were counted), indexed by HistogramChannel.
class ChannelSet {
public:
    bool operator[](HistogramChannel channel) const { return on_[index(channel)]; }
    void set(HistogramChannel channel, bool on) { on_[index(channel)] = on; }
    bool any() const { return on_[0] || on_[1] || on_[2] || on_[3]; }
    bool operator==(const ChannelSet&) const = default;

    static std::size_t index(HistogramChannel channel) { return static_cast<std::size_t>(channel); }

private:
    std::array<bool, kHistogramChannels> on_{};
};

struct ChannelHistogram {
    std::array<std::uint32_t, kHistogramBins> counts{};
    unsigned minimum = 0;
    unsigned maximum = 0;
    unsigned mean = 0;  // the sum of the values divided by the pixel count, in integers
    unsigned peak = 1;  // the largest count, at least 1
};

struct Histogram {
    std::array<ChannelHistogram, kHistogramChannels> channels;
    ChannelSet counted;  // the channels this picture gave

    ChannelHistogram& operator[](HistogramChannel channel) { return channels[ChannelSet::index(channel)]; }
    const ChannelHistogram& operator[](HistogramChannel channel) const {
        return channels[ChannelSet::index(channel)];
    }
};

// The brightness of a pixel: (587 × green + 299 × red + 114 × blue) / 1000 in integers.
constexpr std::uint8_t brightnessOf(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    return static_cast<std::uint8_t>((587u * green + 299u * red + 114u * blue) / 1000u);
}

// Counts the wanted channels over the pixels of a picture of `bits` bits per pixel (rows without
// padding, so the pixels are simply one after the other). 8 bits: each byte is a grey value, and only
// the brightness is counted. 24 bits: blue, green and red bytes per pixel. Nothing (no histogram) for
// other bit counts or when there is no whole pixel; a histogram with no channel counted when none of
// those the picture has is wanted.
std::optional<Histogram> computeHistogram(std::span<const std::uint8_t> pixels, int bits, ChannelSet wanted);

}  // namespace orvista
