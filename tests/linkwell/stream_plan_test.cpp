// The arithmetic of streams: sizes, frames per transfer, markers, and what each kind of frame gets.
#include <vector>

#include <gtest/gtest.h>

#include "stream_plan.h"

namespace {

using linkwell::FramePlan;
using linkwell::StreamSizes;
using C = linkwell::convert::Conversion;

// A 640 × 480 area gives one frame per transfer. The stride is 640 × 484 = 309760, four lines more
// than the picture. The transfer is that stride times one frame. The image is 640 × 480 = 307200,
// and a demosaiced colour frame needs three times that, 921600 bytes.
TEST(StreamSizes, ColourFrameOfTheLiveStart) {
    const std::uint32_t frames = linkwell::framesPerTransfer(640 * 480);
    EXPECT_EQ(frames, 1u);
    StreamSizes sizes = linkwell::streamSizes(640, 480, 1, frames, 1).value();
    EXPECT_EQ(sizes.line, 640u);
    EXPECT_EQ(sizes.stride, 309760u);
    EXPECT_EQ(sizes.transfer, 309760u);
    EXPECT_EQ(sizes.image, 307200u);
    EXPECT_EQ(linkwell::liveFramePlan(1, 24, 1, sizes).writableBytes, 921600u);
}

// A 64 × 32 area is batched 33 frames to a transfer. Each frame takes 32 + 4 = 36 lines of 64
// bytes, so the transfer is 33 × 36 × 64. An empty area still counts one frame.
TEST(StreamSizes, SmallAreasAreBatched) {
    const std::uint32_t frames = linkwell::framesPerTransfer(64 * 32);
    EXPECT_EQ(frames, 33u);
    EXPECT_EQ(linkwell::streamSizes(64, 32, 1, frames, 1)->transfer, 33u * 36u * 64u);
    EXPECT_EQ(linkwell::framesPerTransfer(1280 * 480), 1u) << "UYVY: the doubled width counts";
    EXPECT_EQ(linkwell::framesPerTransfer(0), 1u);
}

// For pixel code 10 the image is half of line × lines: 1280 × 480 / 2 = 640 × 480. The colour plan
// writes three bytes for each of those.
TEST(StreamSizes, UyvyImageIsHalfItsLines) {
    StreamSizes sizes = linkwell::streamSizes(1280, 480, 1, 1, 10).value();
    EXPECT_EQ(sizes.line, 1280u);
    EXPECT_EQ(sizes.image, 640u * 480u);
    EXPECT_EQ(linkwell::liveFramePlan(1, 24, 10, sizes).writableBytes, 3u * 640u * 480u);
}

TEST(StreamSizes, SizesBeyond32BitsAreRefusedNotWrapped) {
    // The largest partial area: 65532 x 21848 at one byte per pixel. Its transfer fits, but the colour
    // picture (3 x F) would wrap round to 262,112 bytes and let a small destination pass for one.
    EXPECT_EQ(linkwell::streamSizes(65532, 21848, 1, 1, 1), std::nullopt);
    EXPECT_EQ(linkwell::streamSizes(65532, 21848, 1, 2, 1), std::nullopt) << "a transfer beyond 32 bits";
    // Four lines fewer keeps both sizes in range. The transfer is 65532 × (21844 + 4) = 65532 ×
    // 21848, and 3 × 65532 × 21844 = 4,294,443,024 stays below 2^32 = 4,294,967,296.
    const auto largest = linkwell::streamSizes(65532, 21844, 1, 1, 1);
    ASSERT_TRUE(largest.has_value());
    EXPECT_EQ(std::uint64_t{3} * largest->image, 3ull * 65532 * 21844)
        << "the largest colour picture that fits";
    EXPECT_EQ(largest->transfer, 65532u * 21848u);
}

// Only firmware 5 with two bytes per pixel gets 0xFF/0xFE. Firmware 4 with two bytes and firmware
// 5 with one byte keep 0x01/0x02.
TEST(StreamMarkers, SixteenBitStreamsOfNewFirmwareUseTheirOwn) {
    EXPECT_EQ(linkwell::streamMarkers(5, 2).start, 0xFF);
    EXPECT_EQ(linkwell::streamMarkers(5, 2).end, 0xFE);
    for (auto [firmware, bytes] : {std::pair{4u, 2u}, std::pair{5u, 1u}, std::pair{1u, 1u}}) {
        EXPECT_EQ(linkwell::streamMarkers(firmware, bytes).start, 0x01);
        EXPECT_EQ(linkwell::streamMarkers(firmware, bytes).end, 0x02);
    }
    // transferMarked looks at the first and last byte only. The ten-byte buffer is zero between
    // them, and changing only the last byte turns a match into a refusal.
    std::vector<std::uint8_t> transfer(10, 0);
    transfer.front() = 0x01;
    transfer.back() = 0x02;
    EXPECT_TRUE(linkwell::transferMarked(transfer, {0x01, 0x02}));
    EXPECT_FALSE(linkwell::transferMarked(transfer, {0xFF, 0xFE}));
    transfer.back() = 0x03;
    EXPECT_FALSE(linkwell::transferMarked(transfer, {0x01, 0x02}));
}

// One row per format. The expected writable size is image × writable / writableDivisor, and the
// two-byte-to-eight-bit rows use a divisor of 2.
struct PlanCase {
    std::uint32_t bytes, bits, code;
    C conversion;
    std::uint32_t writable;  // in units of F
    bool delivered, advances, lastPlane;
    std::uint32_t writableDivisor = 1;
};

class FramePlans : public testing::TestWithParam<PlanCase> {};

TEST_P(FramePlans, FollowTheFormat) {
    const PlanCase& c = GetParam();
    StreamSizes sizes = linkwell::streamSizes(64, 32, c.bytes, 1, c.code).value();
    FramePlan plan = linkwell::liveFramePlan(c.bytes, c.bits, c.code, sizes);
    EXPECT_EQ(plan.conversion, c.conversion);
    EXPECT_EQ(plan.writableBytes, c.writable * sizes.image / c.writableDivisor);
    EXPECT_EQ(plan.delivered, c.delivered);
    EXPECT_EQ(plan.advances, c.advances);
    EXPECT_EQ(plan.onlyLastPlane, c.lastPlane);
}

// Two-byte, 24-bit codes 200 and 210 are delivered and advance but write nothing. Code 12 is
// delivered without advancing. Only code 255 delivers on its last plane. Codes outside each group
// get neither a conversion nor a delivery.
INSTANTIATE_TEST_SUITE_P(Formats, FramePlans,
                         testing::Values(PlanCase{1, 24, 1, C::bayerDemosaic, 3, true, true, false},
                                         PlanCase{1, 24, 10, C::uyvyToBgr, 3, true, true, false},
                                         PlanCase{1, 24, 255, C::quasiColourPlane, 3, true, true, true},
                                         PlanCase{1, 24, 7, C::none, 3, true, true, false},
                                         PlanCase{1, 8, 1, C::bottomUpCopy, 1, true, true, false},
                                         PlanCase{1, 8, 2, C::twoFieldInterleave, 1, true, true, false},
                                         PlanCase{1, 8, 3, C::none, 0, false, false, false},
                                         PlanCase{2, 24, 200, C::none, 0, true, true, false},
                                         PlanCase{2, 24, 210, C::none, 0, true, true, false},
                                         PlanCase{2, 24, 1, C::none, 0, false, false, false},
                                         PlanCase{2, 8, 12, C::shift16To8, 1, true, false, false, 2},
                                         PlanCase{2, 8, 100, C::log10Bit, 1, true, true, false, 2},
                                         PlanCase{2, 8, 110, C::log12Bit, 1, true, true, false, 2},
                                         PlanCase{2, 8, 115, C::log12BitTwoFields, 1, true, true, false, 2},
                                         PlanCase{2, 8, 1, C::none, 0, false, false, false},
                                         PlanCase{3, 24, 1, C::none, 0, false, false, false}));

}  // namespace
