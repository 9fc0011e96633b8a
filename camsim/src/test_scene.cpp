/*
 * Draws one square scene of kSceneSize pixels on first use, and every frame shows it shifted:
 * picture n moves by n times the step in each axis, modulo the size, wrapping around.
 * SceneRenderer encodes each scene row into the requested pixel layout once for each layout and
 * line length. It extends each row by lineBytes copied from its start, so any line of the frame is
 * a single memcpy from some point in the first period. Colour-plane layouts spend
 * kColourPlaneCount frames on one picture, one plane per frame. Two-field layouts store odd
 * picture rows in the upper half of the image and even rows in the lower half.
 */
#include "camsim/test_scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace camsim {

namespace {

constexpr std::size_t kScene = kSceneSize;
constexpr double kTwoPi = 6.283185307179586;

// Rounds to the nearest integer, then clamps to 0..255.
std::uint8_t level(double value) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// Fills rows top..top+size-1, columns left..left+size-1; callers keep these inside the scene,
// since nothing is checked.
void fillRectangle(std::vector<Rgb>& picture, std::size_t left, std::size_t top, std::size_t size,
                   Rgb colour) {
    for (std::size_t y = top; y < top + size; ++y) {
        std::fill_n(picture.begin() + static_cast<std::ptrdiff_t>(y * kScene + left), size, colour);
    }
}

// Picture 0: gradients of all three components across the whole period, with patches, a wedge and a
// disc well inside it, so that the picture repeats without a seam.
std::vector<Rgb> drawScene() {
    std::vector<Rgb> picture(kScene * kScene);
    for (std::size_t y = 0; y < kScene; ++y) {
        for (std::size_t x = 0; x < kScene; ++x) {
            // u and v run through one full cosine period across the scene, so column kScene would
            // equal column 0 and the tiling has no seam. Green depends on u + v, so it runs
            // diagonally.
            double u = kTwoPi * static_cast<double>(x) / kScene;
            double v = kTwoPi * static_cast<double>(y) / kScene;
            picture[y * kScene + x] = {level(128 + 96 * std::cos(u)), level(128 + 96 * std::cos(u + v + 2.1)),
                                       level(128 + 96 * std::cos(v + 4.2))};
        }
    }
    constexpr std::array<Rgb, 6> kPatches = {
        {{200, 30, 30}, {30, 180, 40}, {40, 50, 200}, {220, 210, 40}, {40, 200, 210}, {200, 40, 190}}};
    for (std::size_t i = 0; i < kPatches.size(); ++i) {
        fillRectangle(picture, 24 + 80 * i, 24, 64, kPatches[i]);
    }
    constexpr std::size_t kWedgeSteps = 8;
    for (std::size_t i = 0; i < kWedgeSteps; ++i) {
        // Gives 0, 36, 72, 109, 145, 182, 218 and 255.
        auto grey = static_cast<std::uint8_t>(i * 255 / (kWedgeSteps - 1));
        fillRectangle(picture, 24 + 56 * i, 432, 48, {grey, grey, grey});
    }
    constexpr long kDiscX = 352;
    constexpr long kDiscY = 256;
    constexpr long kDiscRadius = 60;
    constexpr long kRingRadius = 72;
    for (long y = kDiscY - kRingRadius; y <= kDiscY + kRingRadius; ++y) {
        for (long x = kDiscX - kRingRadius; x <= kDiscX + kRingRadius; ++x) {
            // Compares squared distances, so no square root is needed. Inside radius 60 is light,
            // out to 72 is a dark ring, and pixels beyond are left as they are.
            long distance2 = (x - kDiscX) * (x - kDiscX) + (y - kDiscY) * (y - kDiscY);
            Rgb& pixel = picture[static_cast<std::size_t>(y) * kScene + static_cast<std::size_t>(x)];
            if (distance2 <= kDiscRadius * kDiscRadius) {
                pixel = {235, 235, 235};
            } else if (distance2 <= kRingRadius * kRingRadius) {
                pixel = {20, 20, 20};
            }
        }
    }
    return picture;
}

const std::vector<Rgb>& pictureZero() {
    // A function-local static: drawn once on first use, and its initialisation is thread-safe.
    static const std::vector<Rgb> picture = drawScene();
    return picture;
}

// Reducing the picture number first keeps the product small; the offsets repeat every kScene
// pictures.
std::size_t offsetX(std::uint64_t picture) {
    return static_cast<std::size_t>(picture % kScene) * kSceneStepX % kScene;
}

std::size_t offsetY(std::uint64_t picture) {
    return static_cast<std::size_t>(picture % kScene) * kSceneStepY % kScene;
}

// Bytes per pixel of a layout; a whole period of the scene is a whole number of its pixel groups.
std::size_t pixelBytes(PixelLayout layout) {
    switch (layout) {
        case PixelLayout::Uyvy:
        case PixelLayout::Samples10:
        case PixelLayout::Samples12:
        case PixelLayout::TwoFieldSamples12:
            return 2;
        default:
            return 1;
    }
}

// Low byte first.
void putSample(std::uint8_t* at, std::uint16_t sample) {
    at[0] = static_cast<std::uint8_t>(sample);
    at[1] = static_cast<std::uint8_t>(sample >> 8);
}

// The grey spread over 10 or 12 bits, so that full white is the top sample value.
std::uint16_t sample10(std::uint8_t grey) {
    // For example, 255 gives 1023 and 128 gives 514.
    return static_cast<std::uint16_t>(grey << 2 | grey >> 6);
}
std::uint16_t sample12(std::uint8_t grey) {
    // For example, 255 gives 4095.
    return static_cast<std::uint16_t>(grey << 4 | grey >> 4);
}

// BT.601 luma and colour differences of studio range, in integers.
std::uint8_t lumaOf(int r, int g, int b) {
    // For example, white (255, 255, 255) gives 235.
    return static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
}
std::uint8_t blueDifferenceOf(int r, int g, int b) {
    return static_cast<std::uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
}
std::uint8_t redDifferenceOf(int r, int g, int b) {
    return static_cast<std::uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
}

// Writes one period of scene row y (picture 0) in the layout to `row`; `plane` picks the colour
// component of colour planes.
void encodeRow(PixelLayout layout, std::size_t plane, std::size_t y, std::uint8_t* row) {
    const Rgb* scene = pictureZero().data() + y * kScene;
    for (std::size_t x = 0; x < kScene; ++x) {
        const Rgb c = scene[x];
        switch (layout) {
            case PixelLayout::Mosaic:
                // Even rows alternate r and g, odd rows alternate g and b, starting at column 0.
                row[x] = y % 2 == 0 ? (x % 2 == 0 ? c.r : c.g) : (x % 2 == 0 ? c.g : c.b);
                break;
            case PixelLayout::ColourPlanes:
                // Plane 0 is blue, 1 green, 2 red.
                row[x] = plane == 0 ? c.b : plane == 1 ? c.g : c.r;
                break;
            case PixelLayout::Grey:
            case PixelLayout::TwoFields:
                row[x] = greyOf(c);
                break;
            case PixelLayout::Samples10:
                putSample(row + 2 * x, sample10(greyOf(c)));
                break;
            case PixelLayout::Samples12:
            case PixelLayout::TwoFieldSamples12:
                putSample(row + 2 * x, sample12(greyOf(c)));
                break;
            case PixelLayout::Uyvy:
                // Each even x writes four bytes covering x and x + 1: colour differences from the
                // rounded mean of the pair, then a luma for each pixel. Odd x writes nothing.
                // scene[x + 1] needs kScene to be even.
                if (x % 2 == 0) {
                    const Rgb d = scene[x + 1];
                    int r = (c.r + d.r + 1) / 2;
                    int g = (c.g + d.g + 1) / 2;
                    int b = (c.b + d.b + 1) / 2;
                    row[2 * x] = blueDifferenceOf(r, g, b);
                    row[2 * x + 1] = lumaOf(c.r, c.g, c.b);
                    row[2 * x + 2] = redDifferenceOf(r, g, b);
                    row[2 * x + 3] = lumaOf(d.r, d.g, d.b);
                }
                break;
        }
    }
}

}  // namespace

PixelLayout pixelLayout(std::uint32_t pixelCode, std::uint32_t outputBits, std::uint32_t bytesPerPixel) {
    // With 2-byte pixels, code 100 gives Samples10, code 115 gives TwoFieldSamples12 and any other
    // code gives Samples12. outputBits matters only for code 1 with 1-byte pixels.
    if (bytesPerPixel == 2) {
        return pixelCode == 100   ? PixelLayout::Samples10
               : pixelCode == 115 ? PixelLayout::TwoFieldSamples12
                                  : PixelLayout::Samples12;
    }
    switch (pixelCode) {
        case 10:
            return PixelLayout::Uyvy;
        case 255:
            return PixelLayout::ColourPlanes;
        case 2:
            return PixelLayout::TwoFields;
        case 1:
            return outputBits == 24 ? PixelLayout::Mosaic : PixelLayout::Grey;
        default:
            return PixelLayout::Grey;
    }
}

Rgb sceneColour(std::uint64_t picture, std::uint32_t x, std::uint32_t y) {
    // x and y are first reduced into the period, then shifted by the picture's offsets.
    std::size_t sceneX = (x % kScene + offsetX(picture)) % kScene;
    std::size_t sceneY = (y % kScene + offsetY(picture)) % kScene;
    return pictureZero()[sceneY * kScene + sceneX];
}

std::uint8_t greyOf(Rgb colour) {
    // The weights sum to 256, so white maps to (255 * 256 + 128) >> 8 = 255.
    return static_cast<std::uint8_t>((77 * colour.r + 150 * colour.g + 29 * colour.b + 128) >> 8);
}

std::uint64_t pictureOfFrame(PixelLayout layout, std::uint64_t frame) {
    // Frames 0 to kColourPlaneCount - 1 show picture 0, the next group picture 1, and so on.
    return layout == PixelLayout::ColourPlanes ? frame / kColourPlaneCount : frame;
}

std::uint8_t planeOfFrame(std::uint64_t frame) {
    return static_cast<std::uint8_t>(frame % kColourPlaneCount);
}

std::size_t fieldRowOf(std::size_t pictureRow, std::size_t rows) {
    // For example, with 6 rows, picture rows 0 to 5 go to image rows 3, 0, 4, 1, 5, 2.
    return pictureRow % 2 == 0 ? rows / 2 + pictureRow / 2 : pictureRow / 2;
}

void SceneRenderer::prepare(PixelLayout layout, std::size_t lineBytes) {
    const std::size_t period = kScene * pixelBytes(layout);
    const std::size_t planes = layout == PixelLayout::ColourPlanes ? kColourPlaneCount : 1;
    Tile tile;
    // One period plus lineBytes, so a line starting anywhere within the first period fits in the
    // row.
    tile.rowBytes = period + lineBytes;
    tile.bytes.resize(tile.rowBytes * kScene * planes);
    for (std::size_t plane = 0; plane < planes; ++plane) {
        for (std::size_t y = 0; y < kScene; ++y) {
            std::uint8_t* row = tile.bytes.data() + (plane * kScene + y) * tile.rowBytes;
            encodeRow(layout, plane, y, row);
            for (std::size_t i = period; i < tile.rowBytes; ++i) {
                // Copies byte by byte from one period back, so the pattern repeats correctly even
                // when lineBytes exceeds the period.
                row[i] = row[i - period];
            }
        }
    }
    // Built in a local and moved in, so tile_ is replaced only once it is complete.
    tile_ = std::move(tile);
    layout_ = layout;
    lineBytes_ = lineBytes;
}

void SceneRenderer::render(PixelLayout layout, std::size_t lineBytes, std::size_t rows, std::uint64_t frame,
                           std::uint8_t* image) {
    // Rebuilds only when the layout or line length changes; the frame number alone never forces a
    // rebuild.
    if (tile_.bytes.empty() || layout != layout_ || lineBytes != lineBytes_) {
        prepare(layout, lineBytes);
    }
    const std::uint64_t picture = pictureOfFrame(layout, frame);
    const std::size_t plane = layout == PixelLayout::ColourPlanes ? planeOfFrame(frame) : 0;
    // A byte offset inside the first period, so start + lineBytes stays within rowBytes.
    const std::size_t start = offsetX(picture) * pixelBytes(layout);
    const std::size_t top = offsetY(picture);
    const bool fields = layout == PixelLayout::TwoFields || layout == PixelLayout::TwoFieldSamples12;
    for (std::size_t pictureRow = 0; pictureRow < rows; ++pictureRow) {
        std::size_t imageRow = fields ? fieldRowOf(pictureRow, rows) : pictureRow;
        // Adding top modulo kScene wraps the scene vertically.
        std::memcpy(image + imageRow * lineBytes, tile_.row(plane, (pictureRow + top) % kScene) + start,
                    lineBytes);
    }
}

}  // namespace camsim
