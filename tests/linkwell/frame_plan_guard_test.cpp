// The frame plan on the smallest scan areas: every frame reads the component byte of its header line 1,
// so a frame too short to hold that byte is refused before any transfer is read, never read past.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "stream_plan.h"

namespace {

struct Area {
    std::uint32_t width, height, bytesPerPixel;
    bool accepted;
};

// Line L = width × bytes; a frame of (height + 4) lines must reach past byte L + 21.
constexpr Area kAreas[] = {
    {0, 16, 1, false},  // no line at all
    {7, 0, 1, false},   // 28-byte frame, component byte 28
    {8, 0, 1, true},    // 32-byte frame, component byte 29
    {4, 2, 1, false},   // 24-byte frame, component byte 25
    {1, 18, 1, false},  // 22-byte frame, component byte 22: one past the end
    {1, 19, 1, true},   // 23-byte frame: the component byte is its last
    {2, 0, 2, false},   // 16-byte frame of 16-bit pixels
    {4, 0, 2, true},    // 32-byte frame of 16-bit pixels
    {32, 16, 1, true},  // the smallest window a camera takes
};

struct Format {
    std::uint32_t bytesPerPixel, outputBits, pixelCode;
};

constexpr Format kFormats[] = {{1, 24, 1}, {1, 24, 10}, {1, 24, 255}, {1, 8, 1},   {1, 8, 2},
                               {2, 8, 12}, {2, 8, 100}, {2, 8, 110},  {2, 8, 115}, {2, 24, 200}};

TEST(FramePlanGuard, FramesTooShortForTheComponentByteAreRefused) {
    for (const Area& area : kAreas) {
        SCOPED_TRACE(testing::Message() << area.width << " x " << area.height << ", " << area.bytesPerPixel
                                        << " bytes per pixel");
        const auto sizes = linkwell::streamSizes(area.width, area.height, area.bytesPerPixel, 2, 1);
        EXPECT_EQ(sizes.has_value(), area.accepted);
    }
}

// Each frame of a transfer of exactly the planned size goes through its plan and conversion; a read past
// the transfer or a write past the room the plan asks for shows under AddressSanitizer.
TEST(FramePlanGuard, AcceptedAreasAreConvertedInsideTheirTransfer) {
    for (const Area& area : kAreas) {
        for (const Format& format : kFormats) {
            if (format.bytesPerPixel != area.bytesPerPixel) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << area.width << " x " << area.height << ", code "
                                            << format.pixelCode << ", " << format.outputBits << " bits");
            const std::uint32_t frames = 2;
            const auto sizes = linkwell::streamSizes(area.width, area.height, format.bytesPerPixel, frames,
                                                     format.pixelCode);
            if (!sizes) {
                continue;
            }
            const auto plan =
                linkwell::liveFramePlan(format.bytesPerPixel, format.outputBits, format.pixelCode, *sizes);
            std::vector<std::uint8_t> transfer(sizes->transfer, 0x2A);
            std::vector<std::uint8_t> destination(plan.writableBytes);
            for (std::uint32_t k = 0; k < frames; ++k) {
                const auto conversion =
                    linkwell::frameConversion(transfer.data() + k * sizes->stride, destination.data(),
                                              area.width, area.height, *sizes, format.pixelCode);
                EXPECT_EQ(conversion.component, 0x2Au);
                if (plan.writableBytes != 0) {
                    linkwell::convert::convert(plan.conversion, conversion);
                }
            }
        }
    }
}

}  // namespace
