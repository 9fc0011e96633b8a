// The moving scene and its rendering in each pixel layout, checked pixel by pixel against the colours
// the scene shows.
#include "camsim/test_scene.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "camsim_requests.h"

namespace camsim {
namespace {

using test::Bytes;
using test::PrintTo;

// One row of the pixel-layout table: a pixel code, the output bit count and the bytes per pixel,
// with the layout pixelLayout must return for them; name is read by test::caseName, the name
// generator passed to the suite below.
struct LayoutCase {
    const char* name;
    std::uint32_t pixelCode;
    std::uint32_t outputBits;
    std::uint32_t bytesPerPixel;
    PixelLayout expected;
};

class PixelLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PixelLayoutTest, FollowsTheFormat) {
    EXPECT_EQ(pixelLayout(GetParam().pixelCode, GetParam().outputBits, GetParam().bytesPerPixel),
              GetParam().expected);
}

// The rows pin how the three inputs combine. Code 1 gives Mosaic at 24 bits but Grey at 8 bits. An
// unlisted one-byte code such as 7 falls to Grey. Two bytes per pixel gives Samples12 even for
// code 1 and code 200. Codes 100, 110 and 115 pick the ten-bit, twelve-bit and twelve-bit
// two-field sample layouts.
INSTANTIATE_TEST_SUITE_P(
    Formats, PixelLayoutTest,
    ::testing::Values(LayoutCase{"ColourMosaic", 1, 24, 1, PixelLayout::Mosaic},
                      LayoutCase{"MonochromeMosaicIsGrey", 1, 8, 1, PixelLayout::Grey},
                      LayoutCase{"Uyvy", 10, 24, 1, PixelLayout::Uyvy},
                      LayoutCase{"QuasiColour", 255, 24, 1, PixelLayout::ColourPlanes},
                      LayoutCase{"TwoFields", 2, 8, 1, PixelLayout::TwoFields},
                      LayoutCase{"OtherEightBitCode", 7, 24, 1, PixelLayout::Grey},
                      LayoutCase{"TwelveBit", 12, 8, 2, PixelLayout::Samples12},
                      LayoutCase{"TenBitLogarithmic", 100, 8, 2, PixelLayout::Samples10},
                      LayoutCase{"TwelveBitLogarithmic", 110, 8, 2, PixelLayout::Samples12},
                      LayoutCase{"TwelveBitTwoFields", 115, 8, 2, PixelLayout::TwoFieldSamples12},
                      LayoutCase{"SixteenBitColour", 200, 24, 2, PixelLayout::Samples12},
                      LayoutCase{"MosaicCodeSentInTwoBytes", 1, 24, 2, PixelLayout::Samples12}),
    test::caseName<LayoutCase>);

// Picture n is picture 0 shifted by 6n columns and 4n rows, so picture 9 at (x, y) equals picture
// 0 at (x + 54, y + 36). Points such as x = 510 step past 512 and so test the wrap as well. Adding
// 512 to x and 1024 to y (two whole repeats) must give the same colour.
TEST(TestScene, MovesBySixAndFourPixelsPerPictureAndRepeatsEvery512) {
    for (std::uint32_t y : {0u, 100u, 511u}) {
        for (std::uint32_t x : {0u, 7u, 300u, 510u}) {
            EXPECT_EQ(sceneColour(1, x, y), sceneColour(0, x + 6, y + 4)) << x << "," << y;
            EXPECT_EQ(sceneColour(9, x, y), sceneColour(0, x + 54, y + 36)) << x << "," << y;
            EXPECT_EQ(sceneColour(3, x + 512, y + 1024), sceneColour(3, x, y)) << x << "," << y;
        }
    }
}

// Samples every other row and column of picture 0. It asks for more than 5000 distinct colours, at
// least one strongly red pixel (r above 180, g and b below 60) and one near-white pixel (every
// channel above 230).
TEST(TestScene, IsAColourfulPicture) {
    std::set<std::uint32_t> colours;
    bool saturatedRed = false;
    bool white = false;
    for (std::uint32_t y = 0; y < kSceneSize; y += 2) {
        for (std::uint32_t x = 0; x < kSceneSize; x += 2) {
            Rgb c = sceneColour(0, x, y);
            // Packs each colour as 0xRRGGBB so that the set counts distinct colours, not distinct
            // channels.
            colours.insert(std::uint32_t{c.r} << 16 | c.g << 8 | c.b);
            saturatedRed = saturatedRed || (c.r > 180 && c.g < 60 && c.b < 60);
            white = white || (c.r > 230 && c.g > 230 && c.b > 230);
        }
    }
    EXPECT_GT(colours.size(), 5000u);
    EXPECT_TRUE(saturatedRed);
    EXPECT_TRUE(white);
}

// fieldRowOf maps a picture row to the row it is stored in. With 4 rows, picture rows 1 and 3 go
// to stored rows 0 and 1, and rows 0 and 2 go to 2 and 3. With 5 rows the even field gets the
// extra row, so picture row 4 lands last at stored row 4.
TEST(TestScene, FieldRowsCarryTheOddPictureRowsFirst) {
    std::vector<std::size_t> four;
    std::vector<std::size_t> five;
    for (std::size_t row = 0; row < 5; ++row) {
        if (row < 4) {
            four.push_back(fieldRowOf(row, 4));
        }
        five.push_back(fieldRowOf(row, 5));
    }
    EXPECT_EQ(four, (std::vector<std::size_t>{2, 0, 3, 1}));
    EXPECT_EQ(five, (std::vector<std::size_t>{2, 0, 3, 1, 4}));
}

// In the ColourPlanes layout three frames share one picture, and the plane runs 0, 1, 2 before the
// next picture starts. Frame 6 is therefore picture 2, plane 0. In other layouts the picture
// number is the frame number, as Mosaic frame 5 shows.
TEST(TestScene, QuasiColourFramesAreThePlanesOfOnePictureInTurn) {
    std::vector<std::uint64_t> pictures;
    std::vector<int> planes;
    for (std::uint64_t frame = 0; frame < 7; ++frame) {
        pictures.push_back(pictureOfFrame(PixelLayout::ColourPlanes, frame));
        planes.push_back(planeOfFrame(frame));
    }
    EXPECT_EQ(pictures, (std::vector<std::uint64_t>{0, 0, 0, 1, 1, 1, 2}));
    EXPECT_EQ(planes, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
    EXPECT_EQ(pictureOfFrame(PixelLayout::Mosaic, 5), 5u);
}

// A rendered frame, read pixel by pixel.
struct Rendered {
    Bytes image;
    std::size_t lineBytes;
    // Row-major: each row starts lineBytes after the previous one.
    std::uint8_t byte(std::size_t row, std::size_t at) const { return image[row * lineBytes + at]; }
    // Little-endian 16-bit sample: the low byte is at 2 * pixel and the high byte follows, so
    // bytes 0x34, 0x12 read as 0x1234.
    std::uint16_t sample(std::size_t row, std::size_t pixel) const {
        return static_cast<std::uint16_t>(byte(row, 2 * pixel) | byte(row, 2 * pixel + 1) << 8);
    }
};

// The buffer starts filled with 0xEE, not zero. Bytes the renderer does not write therefore keep
// that value and do not pass as black.
Rendered render(SceneRenderer& renderer, PixelLayout layout, std::size_t lineBytes, std::size_t rows,
                std::uint64_t frame) {
    Rendered rendered{Bytes(lineBytes * rows, 0xEE), lineBytes};
    renderer.render(layout, lineBytes, rows, frame, rendered.image.data());
    return rendered;
}

// Clamps to [0, 255] before rounding to the nearest level, with halves rounded away from zero. So
// -3.2 gives 0, 255.6 gives 255 and 100.5 gives 101.
std::uint8_t clampLevel(double value) {
    return static_cast<std::uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, value))));
}

// Counts the pixels of a frame whose check fails; the check gets picture row, column and the colour the
// scene shows there.
using PixelCheck = std::function<bool(const Rendered&, std::size_t row, std::size_t x, Rgb scene)>;

// One rendering case: the layout, its size in pixels and rows, the frame to render and the
// per-pixel check. allowedMisses defaults to 0, so only cases that set it may have any failing
// pixels.
struct RenderCase {
    const char* name;
    PixelLayout layout;
    std::size_t width;  // pixels per line
    std::size_t rows;
    std::uint64_t frame;
    PixelCheck check;
    std::size_t allowedMisses = 0;
};

class RenderTest : public ::testing::TestWithParam<RenderCase> {};

TEST_P(RenderTest, EveryPixelShowsTheScene) {
    const RenderCase& c = GetParam();
    // UYVY and the sample layouts take two bytes per pixel, the rest one. A 600-pixel UYVY line is
    // therefore 1200 bytes.
    const std::size_t pixelBytes = c.layout == PixelLayout::Uyvy || c.layout == PixelLayout::Samples10 ||
                                           c.layout == PixelLayout::Samples12 ||
                                           c.layout == PixelLayout::TwoFieldSamples12
                                       ? 2
                                       : 1;
    SceneRenderer renderer;
    Rendered frame = render(renderer, c.layout, c.width * pixelBytes, c.rows, c.frame);
    // The expected colours come from the picture the frame belongs to. A colour-plane frame is
    // therefore compared against its picture, not against the frame number.
    const std::uint64_t picture = pictureOfFrame(c.layout, c.frame);
    std::size_t misses = 0;
    for (std::size_t row = 0; row < c.rows; ++row) {
        for (std::size_t x = 0; x < c.width; ++x) {
            // row and x are picture coordinates. Checks for field layouts find the stored row
            // themselves through fieldRowOf.
            Rgb scene = sceneColour(picture, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(row));
            misses += c.check(frame, row, x, scene) ? 0 : 1;
        }
    }
    // Failing pixels are counted rather than stopping at the first one, so the UYVY case can allow
    // a share of edge pixels.
    EXPECT_LE(misses, c.allowedMisses);
}

// Sites follow an R G / G B pattern: red at even row and even column, blue at odd row and odd
// column, green elsewhere.
bool mosaicSite(const Rendered& frame, std::size_t row, std::size_t x, Rgb scene) {
    std::uint8_t expected =
        row % 2 == 0 ? (x % 2 == 0 ? scene.r : scene.g) : (x % 2 == 0 ? scene.g : scene.b);
    return frame.byte(row, x) == expected;
}

bool greyPixel(const Rendered& frame, std::size_t row, std::size_t x, Rgb scene) {
    // Luma with the BT.601 weights. The byte may differ from it by at most 1: for scene (200, 0,
    // 0) the luma is 59.8, so 59 and 60 pass but 61 does not.
    double luminance = 0.299 * scene.r + 0.587 * scene.g + 0.114 * scene.b;
    return std::abs(frame.byte(row, x) - luminance) <= 1.0;
}

bool fieldPixel(const Rendered& frame, std::size_t row, std::size_t x, Rgb scene) {
    // The row count comes from the buffer size over the line length. The stored row is looked up
    // from it, and the byte must equal greyOf of the scene colour exactly.
    return frame.byte(fieldRowOf(row, frame.image.size() / frame.lineBytes), x) == greyOf(scene);
}

// The studio-range colour a UYVY pixel stands for, near the scene's: the chroma is shared by two
// pixels, so the few pixels at an edge between them are let off.
bool uyvyPixel(const Rendered& frame, std::size_t row, std::size_t x, Rgb scene) {
    // Every two pixels share four bytes, U Y0 V Y1. Pixel 5 uses the group at byte 8, with its
    // luma at byte 11 and U and V at bytes 8 and 10.
    std::size_t group = x / 2 * 4;
    // Studio-range luma: 16 maps to 0, and the 1.164 factor stretches the 16 to 235 range to full
    // range before the colour terms are added.
    double y = 1.164 * (frame.byte(row, group + (x % 2 == 0 ? 1 : 3)) - 16);
    double u = frame.byte(row, group) - 128;
    double v = frame.byte(row, group + 2) - 128;
    Rgb decoded{clampLevel(y + 1.596 * v), clampLevel(y - 0.813 * v - 0.391 * u), clampLevel(y + 2.018 * u)};
    // Each decoded channel may differ from the scene by up to 6 levels. This absorbs the rounding
    // of the studio-range round trip.
    return std::abs(decoded.r - scene.r) <= 6 && std::abs(decoded.g - scene.g) <= 6 &&
           std::abs(decoded.b - scene.b) <= 6;
}

bool plane(const Rendered& frame, std::size_t row, std::size_t x, Rgb scene, std::uint8_t component) {
    // Component 0 is blue, 1 green and 2 red. Each plane holds that channel's byte unchanged.
    return frame.byte(row, x) == (component == 0 ? scene.b : component == 1 ? scene.g : scene.r);
}

bool tenBitSample(const Rendered& frame, std::size_t row, std::size_t x, Rgb scene) {
    std::uint16_t sample = frame.sample(row, x);
    // The sample must fit in 10 bits, and its top 8 bits must equal the grey level. For grey 200
    // that accepts 800 to 803.
    return sample <= 0x3FF && sample >> 2 == greyOf(scene);
}

bool twelveBitSample(const Rendered& frame, std::size_t row, std::size_t x, Rgb scene) {
    std::uint16_t sample = frame.sample(row, x);
    // The sample must fit in 12 bits, and its top 8 bits must equal the grey level. For grey 200
    // that accepts 3200 to 3215.
    return sample <= 0xFFF && sample >> 4 == greyOf(scene);
}

bool twelveBitFieldSample(const Rendered& frame, std::size_t row, std::size_t x, Rgb scene) {
    // The twelve-bit check applied to the stored row that fieldRowOf gives for this picture row.
    std::size_t rows = frame.image.size() / frame.lineBytes;
    std::uint16_t sample = frame.sample(fieldRowOf(row, rows), x);
    return sample <= 0xFFF && sample >> 4 == greyOf(scene);
}

// Widths of 600, 700 and 1100 pixels go past the 512-pixel repeat of the scene. The UYVY case
// allows 600 * 64 / 100 = 384 misses, one pixel in a hundred. The plane cases read frame 0 as
// picture 0 blue, frame 1 as picture 0 green and frame 5 as picture 1 red. Seven rows test fields
// of unequal size.
INSTANTIATE_TEST_SUITE_P(
    Layouts, RenderTest,
    ::testing::Values(
        RenderCase{"MosaicFirstFrame", PixelLayout::Mosaic, 64, 16, 0, mosaicSite},
        // Picture 7 moves the scene by an even number of pixels: red stays on even rows and columns.
        RenderCase{"MosaicLaterFrameKeepsItsPhase", PixelLayout::Mosaic, 64, 16, 7, mosaicSite},
        RenderCase{"MosaicWiderThanTheScene", PixelLayout::Mosaic, 1100, 4, 3, mosaicSite},
        RenderCase{"Grey", PixelLayout::Grey, 96, 8, 5, greyPixel},
        RenderCase{"UyvyWiderThanTheScene", PixelLayout::Uyvy, 600, 64, 2, uyvyPixel, 600 * 64 / 100},
        RenderCase{
            "BluePlaneOfPictureZero", PixelLayout::ColourPlanes, 64, 8, 0,
            [](const Rendered& f, std::size_t r, std::size_t x, Rgb s) { return plane(f, r, x, s, 0); }},
        RenderCase{
            "GreenPlaneOfPictureZero", PixelLayout::ColourPlanes, 64, 8, 1,
            [](const Rendered& f, std::size_t r, std::size_t x, Rgb s) { return plane(f, r, x, s, 1); }},
        RenderCase{
            "RedPlaneOfPictureOne", PixelLayout::ColourPlanes, 64, 8, 5,
            [](const Rendered& f, std::size_t r, std::size_t x, Rgb s) { return plane(f, r, x, s, 2); }},
        RenderCase{"TwoFields", PixelLayout::TwoFields, 32, 10, 4, fieldPixel},
        RenderCase{"TwoFieldsOfOddHeight", PixelLayout::TwoFields, 32, 7, 4, fieldPixel},
        RenderCase{"TenBitSamples", PixelLayout::Samples10, 700, 6, 1, tenBitSample},
        RenderCase{"TwelveBitSamples", PixelLayout::Samples12, 700, 6, 2, twelveBitSample},
        RenderCase{"TwelveBitSamplesInTwoFields", PixelLayout::TwoFieldSamples12, 48, 12, 3,
                   twelveBitFieldSample}),
    test::caseName<RenderCase>);

// The scene moves between pictures, so frames 0 and 1 of the same size and layout cannot be
// byte-identical.
TEST(SceneRenderer, FramesOfAStreamDiffer) {
    SceneRenderer renderer;
    Rendered first = render(renderer, PixelLayout::Mosaic, 128, 64, 0);
    Rendered second = render(renderer, PixelLayout::Mosaic, 128, 64, 1);
    EXPECT_NE(first.image, second.image);
}

// One renderer asked for one layout and line after another gives what a fresh one gives each time.
TEST(SceneRenderer, FollowsChangesOfLayoutAndLine) {
    // The steps change the line length (100, then 40) and the layout, then return to the first
    // pair. Each result must match a newly made renderer, so nothing the reused one keeps between
    // calls may change its output.
    SceneRenderer reused;
    struct Step {
        PixelLayout layout;
        std::size_t lineBytes;
    };
    for (Step step :
         {Step{PixelLayout::Mosaic, 100}, Step{PixelLayout::Mosaic, 40}, Step{PixelLayout::Grey, 40},
          Step{PixelLayout::Samples12, 40}, Step{PixelLayout::Mosaic, 100}}) {
        SceneRenderer fresh;
        EXPECT_EQ(render(reused, step.layout, step.lineBytes, 6, 2).image,
                  render(fresh, step.layout, step.lineBytes, 6, 2).image)
            << static_cast<int>(step.layout) << " " << step.lineBytes;
    }
}

// A UYVY line of a whole number of groups and a half: it ends with the first two bytes of a group.
TEST(SceneRenderer, LineEndingInsideAPixelGroupEndsWithItsFirstBytes) {
    // 12 bytes is three UYVY groups (six pixels). 10 bytes is two groups plus the U and Y0 of a
    // third.
    SceneRenderer renderer;
    Rendered whole = render(renderer, PixelLayout::Uyvy, 12, 2, 0);
    Rendered partial = render(renderer, PixelLayout::Uyvy, 10, 2, 0);
    // Row 0 of the short line is the first 10 bytes of the full one.
    EXPECT_EQ(Bytes(partial.image.begin(), partial.image.begin() + 10),
              Bytes(whole.image.begin(), whole.image.begin() + 10));
    // Row 1 of the short line starts at byte 10 and matches bytes 12 to 21 of the full frame. Each
    // row restarts the pattern at the left edge, so it does not run on from where the previous row
    // was cut.
    EXPECT_EQ(Bytes(partial.image.begin() + 10, partial.image.end()),
              Bytes(whole.image.begin() + 12, whole.image.begin() + 22));
}

}  // namespace
}  // namespace camsim
