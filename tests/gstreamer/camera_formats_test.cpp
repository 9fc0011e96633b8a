// The pictures of a camera's formats as the element's caps describe them.
#include <gtest/gtest.h>

#include <cstring>

#include "camera_formats.h"

namespace {

using optiportgst::PixelFormat;
using optiportgst::VideoMode;

struct Format {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t outputBits;
};

// The record starts zeroed, and each format goes in at uFormatCount, which is then raised. current
// is stored unchecked, so a case can place it beyond the count.
CameraDataRecord recordOf(std::initializer_list<Format> formats, std::uint32_t current) {
    CameraDataRecord record{};
    for (const Format& format : formats) {
        FormatEntry& entry = record.Formats[record.uFormatCount++];
        entry.uWidth = format.width;
        entry.uHeight = format.height;
        entry.uOutputBits = format.outputBits;
    }
    record.uCurrentFormat = current;
    return record;
}

struct ModesCase {
    const char* name;
    CameraDataRecord record;
    std::vector<VideoMode> modes;
};

// Output bits choose the pixel format: 8 gives Gray8, 24 gives Bgr and 16 gives Gray16Le. Any
// other depth, or a zero size, leaves the format out. The mode's last field is the format's index
// in the record.
TEST(CameraFormats, TheCurrentFormatComesFirstAndOnlyPicturesCapsCanTellApart) {
    const ModesCase cases[] = {
        {"grey, colour and 16-bit grey by output bits",
         recordOf({{640, 480, 8}, {1280, 1024, 24}, {320, 240, 16}}, 0),
         {{PixelFormat::Gray8, 640, 480, 0},
          {PixelFormat::Bgr, 1280, 1024, 1},
          {PixelFormat::Gray16Le, 320, 240, 2}}},
        {"current format in the middle",
         recordOf({{640, 480, 24}, {1280, 1024, 24}, {320, 240, 24}}, 1),
         {{PixelFormat::Bgr, 1280, 1024, 1},
          {PixelFormat::Bgr, 640, 480, 0},
          {PixelFormat::Bgr, 320, 240, 2}}},
        {"a second format of the same picture is left out, the current one kept",
         recordOf({{1024, 768, 24}, {1024, 768, 24}}, 1),
         {{PixelFormat::Bgr, 1024, 768, 1}}},
        {"unknown depth and empty size are left out",
         recordOf({{640, 480, 12}, {0, 480, 8}, {640, 480, 8}}, 0),
         {{PixelFormat::Gray8, 640, 480, 2}}},
        {"a current format beyond the count",
         recordOf({{640, 480, 8}}, 5),
         {{PixelFormat::Gray8, 640, 480, 0}}},
        {"no formats", recordOf({}, 0), {}},
    };
    // After the current format, the others keep record order. A repeat of an earlier format and
    // size is dropped, and the current one counts as earliest. A current index past the count just
    // gives record order.
    for (const ModesCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(optiportgst::videoModes(c.record), c.modes);
    }
}

// Widths 8, 16, ... 128 keep all sixteen entries distinct, so none is dropped as a repeat. The
// count of 1000 then must be capped at the array's sixteen entries.
TEST(CameraFormats, AFormatCountBeyondTheRecordReadsOnlyItsSixteenEntries) {
    CameraDataRecord record = recordOf({}, 0);
    for (FormatEntry& entry : record.Formats) {
        entry.uWidth = 8 + 8 * record.uFormatCount++;
        entry.uHeight = 2;
        entry.uOutputBits = 8;
    }
    record.uFormatCount = 1000;
    EXPECT_EQ(optiportgst::videoModes(record).size(), 16u);
}

// A 10 x 4 picture has 40 pixels, at 1, 3 and 2 bytes each for these formats.
TEST(CameraFormats, NamesAndSizesOfThePixelFormats) {
    const struct {
        PixelFormat format;
        const char* name;
        std::size_t bytes;  // of a 10 x 4 picture
    } cases[] = {{PixelFormat::Gray8, "GRAY8", 40},
                 {PixelFormat::Bgr, "BGR", 120},
                 {PixelFormat::Gray16Le, "GRAY16_LE", 80}};
    // Each name must map back to the same format; a name outside the three, like "RGB", gives
    // none.
    for (const auto& c : cases) {
        EXPECT_STREQ(optiportgst::pixelFormatName(c.format), c.name);
        EXPECT_EQ(optiportgst::pixelFormatNamed(c.name), c.format);
        EXPECT_EQ(optiportgst::pictureBytes(VideoMode{c.format, 10, 4, 0}), c.bytes);
    }
    EXPECT_EQ(optiportgst::pixelFormatNamed("RGB"), std::nullopt);
}

// The format, width and height must all match; a mode matching only some of them is not chosen.
TEST(CameraFormats, TheModeOfNegotiatedCaps) {
    const std::vector<VideoMode> modes = {{PixelFormat::Bgr, 1280, 1024, 0}, {PixelFormat::Bgr, 640, 512, 1}};
    EXPECT_EQ(optiportgst::modeFor(modes, PixelFormat::Bgr, 640, 512), modes[1]);
    EXPECT_EQ(optiportgst::modeFor(modes, PixelFormat::Gray8, 640, 512), std::nullopt);
    EXPECT_EQ(optiportgst::modeFor(modes, PixelFormat::Bgr, 640, 480), std::nullopt);
}

}  // namespace
