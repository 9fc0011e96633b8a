// The scene and the frames rendered from it: the bars and their motion, row order, grey, saturation.
#include <vector>

#include <gtest/gtest.h>

#include "scene.h"

namespace firewell {
namespace {

// Expected blue, green and red components of the scene at column x, row y of the given frame.
struct Expected {
    std::uint32_t x, y, frame;
    std::uint8_t b, g, r;
};

// The eight bars are 32 columns wide and repeat every 256 columns. Each frame moves them 4 columns
// left, so yellow starts at 32 in frame 0 and at 28 in frame 1. Brightness falls by 1 per row
// within 128-row bands: row 10 gives 245, row 127 gives 128, and row 128 starts again at 255.
TEST(FirewellScene, BarsMoveLeftOverABrightnessRamp) {
    for (const Expected& e : {
             Expected{0, 0, 0, 255, 255, 255},    // white
             Expected{32, 0, 0, 0, 255, 255},     // yellow
             Expected{64, 0, 0, 255, 255, 0},     // cyan
             Expected{96, 0, 0, 0, 255, 0},       // green
             Expected{128, 0, 0, 255, 0, 255},    // magenta
             Expected{160, 0, 0, 0, 0, 255},      // red
             Expected{192, 0, 0, 255, 0, 0},      // blue
             Expected{224, 0, 0, 0, 0, 0},        // black
             Expected{256, 0, 0, 255, 255, 255},  // the bars repeat
             Expected{28, 0, 1, 0, 255, 255},  // one frame later the yellow bar begins 4 columns further left
             Expected{31, 0, 0, 255, 255, 255},
             Expected{0, 10, 0, 245, 245, 245},  // darker further down the band
             Expected{0, 127, 0, 128, 128, 128}, Expected{0, 128, 0, 255, 255, 255},  // the next band
         }) {
        SCOPED_TRACE(testing::Message() << e.x << ", " << e.y << ", frame " << e.frame);
        const Colour colour = sceneColour(e.x, e.y, e.frame);
        EXPECT_EQ(colour.b, e.b);
        EXPECT_EQ(colour.g, e.g);
        EXPECT_EQ(colour.r, e.r);
    }
}

TEST(FirewellScene, GreyWeighsTheComponents) {
    EXPECT_EQ(greyOf({255, 255, 255}), 255);
    // Colour takes components in b, g, r order, so {0, 0, 255} is full red.
    EXPECT_EQ(greyOf({0, 0, 255}), 76);
    EXPECT_EQ(greyOf({0, 255, 0}), 149);
    EXPECT_EQ(greyOf({255, 0, 0}), 28);
}

// Columns 30 to 33 straddle the white-to-yellow edge at 32, so one small area holds two colours.
ImageGeometry area(std::uint32_t outputBits) {
    ImageGeometry geometry;
    geometry.left = 30;
    geometry.top = 1;
    geometry.width = 4;
    geometry.height = 3;
    geometry.outputBits = outputBits;
    return geometry;
}

TEST(FirewellScene, FramesHoldTheAreaBottomRowFirst) {
    for (std::uint32_t bits : {24u, 8u}) {
        SCOPED_TRACE(bits);
        const ImageGeometry geometry = area(bits);
        // One extra guard byte checks that renderFrame writes exactly geometry.bytes() and nothing
        // beyond.
        std::vector<std::uint8_t> frame(geometry.bytes() + 1, 0xAB);
        renderFrame(geometry, 0, nullptr, frame.data());
        EXPECT_EQ(frame.back(), 0xAB);  // nothing past the frame
        const std::uint32_t bytes = bits / 8;
        for (std::uint32_t row = 0; row < 3; ++row) {
            for (std::uint32_t column = 0; column < 4; ++column) {
                // Frame row 0 is the area's bottom row, so it holds scene row top + (height - 1 -
                // row), here 1 + (2 - row).
                const Colour colour = sceneColour(30 + column, 1 + (2 - row), 0);
                // Pixels are packed with no row padding: (row * width + column) times bytes per
                // pixel.
                const std::uint8_t* pixel = frame.data() + (row * 4 + column) * bytes;
                if (bits == 24) {
                    EXPECT_EQ(pixel[0], colour.b);
                    EXPECT_EQ(pixel[1], colour.g);
                    EXPECT_EQ(pixel[2], colour.r);
                } else {
                    EXPECT_EQ(pixel[0], greyOf(colour));
                }
            }
        }
    }
}

// tableNow() gives the table only when both pointers are set and the value is not 100; 150 and 0
// apply it, 100 does not.
TEST(FirewellScene, SaturationTableAppliesWhileTheValueIsNotOneHundred) {
    const std::uint8_t table[3] = {};
    std::uint32_t value = 150;
    struct Case {
        const char* what;
        Saturation saturation;
        bool applies;
    };
    for (const Case& c :
         {Case{"a value and a table", {&value, table}, true}, Case{"no table", {&value, nullptr}, false},
          Case{"no value", {nullptr, table}, false}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.saturation.tableNow(), c.applies ? table : nullptr);
    }
    // The saturation holds a pointer to `value`, so the changes below are seen without rebuilding
    // it.
    const Saturation saturation{&value, table};
    value = 100;
    EXPECT_EQ(saturation.tableNow(), nullptr);
    value = 0;
    EXPECT_EQ(saturation.tableNow(), table);
}

TEST(FirewellScene, ColourPixelsGoThroughTheTableAndGreyOnesDoNot) {
    // Every triple in the table maps to 1, 2, 3, so each colour pixel must come out as b = 1, g =
    // 2, r = 3 whatever the scene, making frame byte i equal to i % 3 + 1.
    std::vector<std::uint8_t> table(kSaturationTableBytes);
    for (std::size_t i = 0; i < table.size(); i += 3) {
        table[i] = 1;
        table[i + 1] = 2;
        table[i + 2] = 3;
    }
    const ImageGeometry colour = area(24);
    std::vector<std::uint8_t> frame(colour.bytes());
    renderFrame(colour, 0, table.data(), frame.data());
    for (std::size_t i = 0; i < frame.size(); ++i) {
        EXPECT_EQ(frame[i], i % 3 + 1);
    }
    const ImageGeometry grey = area(8);
    std::vector<std::uint8_t> plain(grey.bytes());
    std::vector<std::uint8_t> tabled(grey.bytes());
    renderFrame(grey, 0, nullptr, plain.data());
    renderFrame(grey, 0, table.data(), tabled.data());
    // Grey frames ignore the table and match the frame rendered without one byte for byte.
    EXPECT_EQ(tabled, plain);
}

TEST(FirewellScene, SuccessiveFramesDiffer) {
    const ImageGeometry geometry = area(24);
    std::vector<std::uint8_t> first(geometry.bytes());
    std::vector<std::uint8_t> second(geometry.bytes());
    renderFrame(geometry, 0, nullptr, first.data());
    // Frame 1 moves the bars 4 columns left, which shifts the white-to-yellow edge inside columns
    // 30 to 33.
    renderFrame(geometry, 1, nullptr, second.data());
    EXPECT_NE(first, second);
}

}  // namespace
}  // namespace firewell
