/*
 * Builds test frames in several pixel layouts from one synthetic scene, and an identity saturation
 * table in the camera API's table memory. makeFrames walks the scene in row order, so the noise
 * sequence and the frames come out the same on every run. It writes each pixel's colour into the
 * Bayer, UYVY, BGR, grey and 12-bit buffers at the same index, and only sizes the output buffers.
 * framesOf keeps one Frames per size in a static map.
 */
#include "bench_frames.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

#include "convert/pixel_convert.h"
#include "tables/table_memory.h"

namespace bench {
namespace {

struct Colour {
    int r, g, b;
};

// Clamps and truncates: -3 gives 0, 12.9 gives 12, 300 gives 255.
int toByte(double value) {
    return value < 0 ? 0 : value > 255 ? 255 : static_cast<int>(value);
}

class Scene {
public:
    // Each call draws noise three times, red then green then blue, so the pixel values depend on
    // the order of the calls.
    Colour at(std::size_t x, std::size_t y) {
        const double fx = static_cast<double>(x);
        const double fy = static_cast<double>(y);
        double r = 128 + 90 * std::sin(fx * 0.011 + fy * 0.004);
        double g = 128 + 80 * std::cos(fy * 0.009 - fx * 0.003);
        double b = 110 + 70 * std::sin((fx + fy) * 0.006);
        // Tiles are 160 wide and 128 high, and every fifth diagonal band of tiles is darkened;
        // tile (0,0) is one of them.
        if ((x / 160 + y / 128) % 5 == 0) {  // patches with hard edges
            r *= 0.4;
            g *= 0.7;
        }
        return {toByte(r + noise()), toByte(g + noise()), toByte(b + noise())};
    }

private:
    double noise() {
        // A 32-bit linear congruential step that wraps modulo 2^32; the top three bits give 0..7,
        // so the noise runs from -3.5 to 3.5.
        state_ = state_ * 1664525U + 1013904223U;
        return static_cast<double>(state_ >> 29) - 3.5;  // about ±4
    }
    std::uint32_t state_ = 12345;
};

std::unique_ptr<Frames> makeFrames(std::size_t width, std::size_t height) {
    auto frames = std::make_unique<Frames>();
    frames->width = width;
    frames->height = height;
    const std::size_t pixels = width * height;
    frames->bayer.resize(pixels);
    frames->uyvy.resize(2 * pixels);
    frames->grey.resize(pixels);
    frames->samples12.resize(2 * pixels);
    frames->bgr.resize(3 * pixels);
    frames->bgrOut.resize(3 * pixels);
    frames->greyOut.resize(pixels);

    Scene scene;
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            const std::size_t index = y * width + x;
            const Colour c = scene.at(x, y);
            // An RGGB site: even rows alternate red and green, odd rows alternate green and blue.
            const int site = y % 2 == 0 ? (x % 2 == 0 ? c.r : c.g) : (x % 2 == 0 ? c.g : c.b);
            frames->bayer[index] = static_cast<std::uint8_t>(site);
            // BT.601 studio range, chroma of the pair's first pixel.
            const int luma = 16 + (66 * c.r + 129 * c.g + 25 * c.b + 128) / 256;
            frames->uyvy[2 * index + 1] = static_cast<std::uint8_t>(luma);
            // Only even pixels write chroma, U in their own first byte and V in the odd
            // neighbour's first byte, so each pair shares one U and one V.
            if (x % 2 == 0) {
                frames->uyvy[2 * index] =
                    static_cast<std::uint8_t>(128 + (-38 * c.r - 74 * c.g + 112 * c.b) / 256);
                frames->uyvy[2 * index + 2] =
                    static_cast<std::uint8_t>(128 + (112 * c.r - 94 * c.g - 18 * c.b) / 256);
            }
            frames->bgr[3 * index] = static_cast<std::uint8_t>(c.b);
            frames->bgr[3 * index + 1] = static_cast<std::uint8_t>(c.g);
            frames->bgr[3 * index + 2] = static_cast<std::uint8_t>(c.r);
            const int grey = (c.r + 2 * c.g + c.b) / 4;
            frames->grey[index] = static_cast<std::uint8_t>(grey);
            // Grey scaled to 12 bits, with blue's low four bits as detail, at most 4095; 1680 is
            // stored low byte first as 0x90, 0x06.
            const int sample = grey * 16 + (c.b & 15);
            frames->samples12[2 * index] = static_cast<std::uint8_t>(sample);
            frames->samples12[2 * index + 1] = static_cast<std::uint8_t>(sample >> 8);
        }
    }
    return frames;
}

}  // namespace

Frames& framesOf(std::size_t width, std::size_t height) {
    // Map nodes never move, so a returned reference stays valid while later sizes are added.
    static std::map<std::pair<std::size_t, std::size_t>, std::unique_ptr<Frames>> cache;
    auto& frames = cache[{width, height}];
    if (!frames) {
        frames = makeFrames(width, height);
    }
    return *frames;
}

const std::uint8_t* saturationTable() {
    // In the memory the camera API gives its table, so that the lookups meet the same pages.
    static const optiport::tables::TableMemory table = [] {
        // Without the table no lookup benchmark can run, so a failed allocation ends the process.
        auto entries = optiport::tables::allocateTableMemory(linkwell::convert::kSaturationTableBytes);
        if (entries == nullptr) {
            std::abort();
        }
        // Each 3-byte entry holds its own index high byte first, so 0x012345 stores 0x01, 0x23,
        // 0x45, and every lookup returns the colour it was given.
        for (std::size_t index = 0; index < linkwell::convert::kSaturationTableBytes / 3; ++index) {
            entries.get()[3 * index] = static_cast<std::uint8_t>(index >> 16);
            entries.get()[3 * index + 1] = static_cast<std::uint8_t>(index >> 8);
            entries.get()[3 * index + 2] = static_cast<std::uint8_t>(index);
        }
        return entries;
    }();
    return table.get();
}

}  // namespace bench
