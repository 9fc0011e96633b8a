// What the tool writes: snapshot file names, BMP and PNG files right side up in true colours, the
// camera list for people and as JSON, the cameras that came and went, and the stream statistics.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "file_pattern.h"
#include "image_files.h"
#include "image_reading.h"
#include "listing.h"
#include "stream_statistics.h"

namespace {

using namespace cameratool;
using Bytes = std::vector<std::uint8_t>;

// %0Nd pads to N digits and %% is a literal percent. The ending is matched regardless of case. A
// pattern without %d is accepted for a single frame and then names every frame the same.
TEST(ToolFilePattern, NumbersTheFramesAndChoosesTheTypeByTheEnding) {
    struct Case {
        const char* pattern;
        std::uint32_t frames;
        std::vector<std::string> names;  // of frames 1, 2, 12
        ImageType type;
    };
    const Case cases[] = {
        {"snapshot-%03d.png",
         3,
         {"snapshot-001.png", "snapshot-002.png", "snapshot-012.png"},
         ImageType::Png},
        {"dir/%d.BMP", 3, {"dir/1.BMP", "dir/2.BMP", "dir/12.BMP"}, ImageType::Bmp},
        {"100%%-%d.bmp", 2, {"100%-1.bmp", "100%-2.bmp", "100%-12.bmp"}, ImageType::Bmp},
        {"shot.png", 1, {"shot.png", "shot.png", "shot.png"}, ImageType::Png},
    };
    for (const auto& c : cases) {
        const PatternResult result = parsePattern(c.pattern, c.frames);
        ASSERT_TRUE(result.pattern.has_value()) << c.pattern << ": " << result.error;
        EXPECT_EQ(result.pattern->type, c.type) << c.pattern;
        EXPECT_EQ((std::vector<std::string>{fileName(*result.pattern, 1), fileName(*result.pattern, 2),
                                            fileName(*result.pattern, 12)}),
                  c.names);
    }
}

// With 2 frames, a pattern needs exactly one %d. The only other allowed % forms are %0Nd with N
// from 1 to 9 and %%; a lone trailing % counts as invalid.
TEST(ToolFilePattern, RefusesAnythingButOneFrameNumberAndAnImageEnding) {
    const std::pair<const char*, std::string> cases[] = {
        {"%s.png", "the pattern '%s.png' has a % that is not %d, %0Nd (N 1 to 9) or %%"},
        {"%n%d.png", "the pattern '%n%d.png' has a % that is not %d, %0Nd (N 1 to 9) or %%"},
        {"%010d.png", "the pattern '%010d.png' has a % that is not %d, %0Nd (N 1 to 9) or %%"},
        {"a%", "the pattern 'a%' has a % that is not %d, %0Nd (N 1 to 9) or %%"},
        {"%d-%d.png", "the pattern '%d-%d.png' has more than one frame number"},
        {"shot-%d.jpg", "the file name 'shot-%d.jpg' must end in .bmp or .png"},
        {"shot.png", "the pattern 'shot.png' needs %d for the frame number of 2 frames"},
    };
    for (const auto& [pattern, error] : cases) {
        const PatternResult result = parsePattern(pattern, 2);
        EXPECT_FALSE(result.pattern.has_value()) << pattern;
        EXPECT_EQ(result.error, error);
    }
}

// A colour picture of 3 x 2 pixels as the camera API delivers it: bottom row first, B, G, R. The top row
// is red, green, blue; the bottom row white, grey, black.
const Bytes kColourBottomUp = {255, 255, 255, 128, 128, 128, 0,   0, 0,   // bottom: white, grey, black
                               0,   0,   255, 0,   255, 0,   255, 0, 0};  // top: red, green, blue
// The same picture as kColourBottomUp, top row first and each pixel reordered to R, G, B.
const Bytes kColourTopDownRgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 128, 128, 128, 0, 0, 0};
// The top row is 40 50 60, so a top-down copy starts there.
const Bytes kGreyBottomUp = {10, 20, 30, 40, 50, 60};  // 3 x 2, bottom row 10 20 30

// Colour pictures get their rows reversed and B swapped with R; grey ones only get their rows
// reversed.
TEST(ToolImageFiles, TopDownRgbTurnsThePictureRightSideUpInTrueColours) {
    EXPECT_EQ(topDownRgb({kColourBottomUp.data(), 3, 2, 3}), kColourTopDownRgb);
    EXPECT_EQ(topDownRgb({kGreyBottomUp.data(), 3, 2, 1}), (Bytes{40, 50, 60, 10, 20, 30}));
}

TEST(ToolImageFiles, BmpFilesHoldThePictureWithPaddedRowsAndAGreyPalette) {
    const Bytes colourFile = encodeBmp({kColourBottomUp.data(), 3, 2, 3});
    // BMP rows are written bottom-up as B, G, R and padded to four bytes, so readBmp has to undo
    // both the order and the padding.
    EXPECT_EQ(colourFile.size(), 54u + 2 * 12);  // rows of 9 bytes padded to 12
    const tooltest::Image colour = tooltest::readBmp(colourFile);
    EXPECT_EQ(colour.pixels, kColourTopDownRgb);
    EXPECT_EQ(colour.width, 3u);
    EXPECT_EQ(colour.height, 2u);
    EXPECT_EQ(colour.channels, 3u);

    const Bytes greyFile = encodeBmp({kGreyBottomUp.data(), 3, 2, 1});
    // 54 header bytes, then 256 four-byte palette entries, then two 3-byte rows padded to 4: 54 +
    // 1024 + 8 = 1086.
    EXPECT_EQ(greyFile.size(), 54u + 1024 + 2 * 4);
    for (int i = 0; i < 256; ++i) {  // B, G, R, 0: grey i
        EXPECT_EQ(Bytes(greyFile.begin() + 54 + 4 * i, greyFile.begin() + 58 + 4 * i),
                  (Bytes{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0}));
    }
    const tooltest::Image grey = tooltest::readBmp(greyFile);
    EXPECT_EQ(grey.pixels, (Bytes{40, 50, 60, 10, 20, 30}));
    EXPECT_EQ(grey.channels, 1u);
}

TEST(ToolImageFiles, PngFilesHoldThePictureRightSideUp) {
    const auto colour = encodePng({kColourBottomUp.data(), 3, 2, 3});
    ASSERT_TRUE(colour.has_value());
    const tooltest::Image colourImage = tooltest::readPng(*colour, true);
    EXPECT_EQ(colourImage.pixels, kColourTopDownRgb);
    EXPECT_EQ(colourImage.width, 3u);
    EXPECT_EQ(colourImage.height, 2u);
    const auto grey = encodePng({kGreyBottomUp.data(), 3, 2, 1});
    ASSERT_TRUE(grey.has_value());
    EXPECT_EQ(tooltest::readPng(*grey, false).pixels, (Bytes{40, 50, 60, 10, 20, 30}));
}

// The third name holds a quote, a backslash and the control byte 0x01, and it has no
// identification.
const std::vector<ListedCamera> kCameras = {
    {"IIDC Colour CF-200 #1", Identity{0x0120, 70213}},
    {"USB Colour LC130-0", Identity{0x000A, 1021}},
    {"USB \"Odd\"\\\x01-1", std::nullopt},
};

TEST(ToolListing, JsonListsEveryCameraWithItsIdentification) {
    EXPECT_EQ(
        listJson(kCameras),
        "[\n"
        "  {\"index\": 0, \"bus\": \"IEEE 1394\", \"name\": \"IIDC Colour CF-200 #1\", \"modelCode\": "
        "\"0120\", "
        "\"serial\": 70213},\n"
        "  {\"index\": 1, \"bus\": \"USB\", \"name\": \"USB Colour LC130-0\", \"modelCode\": \"000a\", "
        "\"serial\": 1021},\n"
        "  {\"index\": 2, \"bus\": \"USB\", \"name\": \"USB \\\"Odd\\\"\\\\\\u0001-1\", \"modelCode\": null, "
        "\"serial\": null}\n"
        "]");
    EXPECT_EQ(listJson({}), "[]");
}

// The bus column is as wide as "IEEE 1394" and the name column as wide as the longest name (21
// characters), each followed by two spaces. The name is written here without replacing the control
// byte.
TEST(ToolListing, LinesAlignTheColumns) {
    EXPECT_EQ(listLines(kCameras), (std::vector<std::string>{
                                       "0  IEEE 1394  IIDC Colour CF-200 #1  model 0120  serial 00070213",
                                       "1  USB        USB Colour LC130-0     model 000a  serial 00001021",
                                       "2  USB        USB \"Odd\"\\\x01-1          no identification",
                                   }));
    EXPECT_EQ(listLines({}), (std::vector<std::string>{"no camera"}));
}

// Cameras are matched by identity, so the mono camera renamed from -1 to -0 neither leaves nor
// arrives. A camera with no identity counts as new.
TEST(ToolListing, CamerasAreTheSameByIdentificationThoughTheirNumberChanges) {
    const ListedCamera colour{"USB Colour LC130-0", Identity{0x000A, 1021}};
    const ListedCamera mono{"USB Mono LM030-1", Identity{0x0013, 507}};
    const ListedCamera monoRenumbered{"USB Mono LM030-0", Identity{0x0013, 507}};
    const ListedCamera unanswered{"USB Silent-1", std::nullopt};

    CameraChanges changes = compareLists({colour, mono}, {monoRenumbered});
    EXPECT_TRUE(changes.arrived.empty());
    ASSERT_EQ(changes.left.size(), 1u);
    EXPECT_EQ(changes.left[0].name, "USB Colour LC130-0");

    changes = compareLists({monoRenumbered}, {monoRenumbered, unanswered});
    ASSERT_EQ(changes.arrived.size(), 1u);
    EXPECT_EQ(changes.arrived[0].name, "USB Silent-1");
    EXPECT_TRUE(changes.left.empty());
    EXPECT_EQ(cameraSummary(mono), "USB Mono LM030-1 (USB, model 0013, serial 00000507)");
    EXPECT_EQ(cameraSummary(unanswered), "USB Silent-1 (USB)");
}

// Before any frame every figure is zero. WrongSize errors are counted as dropped and NoRoom as
// errors. The expected average of 25.0 matches 49 gaps of 0.04 s between the first and last frame.
// The progress rate covers only recent frames and falls to 0.0 at 3.2 s, while the summary keeps
// the average.
TEST(ToolStreamStatistics, CountsFramesRateAndTheFramesLost) {
    StreamStatistics statistics;
    EXPECT_EQ(statistics.progressLine(0.5), "frames 0  fps 0.0  dropped 0  errors 0  elapsed 0.5 s");
    // 25 frames a second for two seconds, then a pause.
    for (int k = 0; k < 50; ++k) {
        statistics.frame(0.1 + k * 0.04);
    }
    statistics.frameError(kFrameErrorWrongSize);
    statistics.frameError(kFrameErrorWrongSize);
    statistics.frameError(kFrameErrorNoRoom);
    EXPECT_EQ(statistics.frames(), 50u);
    EXPECT_DOUBLE_EQ(statistics.averageRate(), 25.0);
    EXPECT_EQ(statistics.progressLine(2.1), "frames 50  fps 25.0  dropped 2  errors 1  elapsed 2.1 s");
    // A second later no frame is left in the rate's window, while the average stays.
    EXPECT_EQ(statistics.progressLine(3.2), "frames 50  fps 0.0  dropped 2  errors 1  elapsed 3.2 s");
    EXPECT_EQ(statistics.summaryLine(3.2), "frames 50  fps 25.0  dropped 2  errors 1  elapsed 3.2 s");
    // The expected time is built with the same double expression, so an exact comparison holds.
    EXPECT_EQ(statistics.lastFrameTime(), 0.1 + 49 * 0.04);
}

}  // namespace
