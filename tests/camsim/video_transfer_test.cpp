// The layout of one transfer: frames back to back, header and trailing lines, markers, the colour
// component of quasi-colour frames and the information block.
#include "camsim/video_transfer.h"

#include <gtest/gtest.h>

#include "camsim_requests.h"
#include "platform/device_wire.h"

namespace camsim {
namespace {

using test::Bytes;
using test::PrintTo;

// The transfer is sized by the request and pre-filled with 0xEE, so bytes composeTransfer does not
// write stay visible. A fresh renderer is used each time.
Bytes compose(const TransferContent& content) {
    Bytes transfer(content.request.transferBytes(), 0xEE);
    SceneRenderer renderer;
    composeTransfer(content, renderer, transfer);
    return transfer;
}

// Bytes [from, from + count) of line `line` of frame `frame`.
Bytes lineBytes(const Bytes& transfer, const StreamRequest& request, std::size_t frame, std::size_t line,
                std::size_t from = 0, std::size_t count = SIZE_MAX) {
    // Offset of a line: whole frames, then whole lines, then from. The length is clamped to the
    // end of the line, so the default count returns the rest of the line.
    std::size_t start = frame * request.frameBytes() + line * request.lineBytes() + from;
    std::size_t length = std::min(count, request.lineBytes() - from);
    return Bytes(transfer.begin() + static_cast<std::ptrdiff_t>(start),
                 transfer.begin() + static_cast<std::ptrdiff_t>(start + length));
}

struct LayoutCase {
    const char* name;
    StreamRequest request;
    PixelLayout layout;
    std::uint64_t firstFrame;
    StreamMarkers markers;
};

class TransferLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// Each frame must contain two header lines, the image rows as a standalone render of frame
// firstFrame + k produces them, and two trailing lines. Every other byte is zero except the
// markers and, for colour planes, the component byte.
TEST_P(TransferLayoutTest, FramesBetweenHeaderAndTrailingLinesOpenedAndClosedByTheMarkers) {
    const LayoutCase& c = GetParam();
    TransferContent content{c.request, c.layout, c.firstFrame, std::nullopt, false};
    Bytes transfer = compose(content);
    ASSERT_EQ(transfer.size(), c.request.transferBytes());
    // The start marker is the first byte of the whole transfer and the end marker its last, not
    // per frame.
    EXPECT_EQ(transfer.front(), c.markers.start);
    EXPECT_EQ(transfer.back(), c.markers.end);

    const std::size_t line = c.request.lineBytes();
    const std::size_t rows = c.request.imageRows();
    SceneRenderer renderer;
    for (std::size_t k = 0; k < c.request.framesPerTransfer; ++k) {
        Bytes image(rows * line);
        renderer.render(c.layout, line, rows, c.firstFrame + k, image.data());
        std::size_t start = k * c.request.frameBytes();
        EXPECT_EQ(Bytes(transfer.begin() + static_cast<std::ptrdiff_t>(start + 2 * line),
                        transfer.begin() + static_cast<std::ptrdiff_t>(start + (2 + rows) * line)),
                  image)
            << "frame " << k;

        Bytes header = lineBytes(transfer, c.request, k, 0);
        // Only frame 0's header opens with the start marker. It is zeroed here so that every
        // header can be compared with an all-zero line.
        header.front() = k == 0 ? 0 : header.front();  // the start marker
        Bytes expectedSecond(line, 0);
        if (c.layout == PixelLayout::ColourPlanes) {
            expectedSecond[kComponentByte] = planeOfFrame(c.firstFrame + k);
        }
        Bytes trailing = lineBytes(transfer, c.request, k, rows + 2);
        Bytes last = lineBytes(transfer, c.request, k, rows + 3);
        // Only the last frame's last line ends with the end marker. It is zeroed here for the same
        // all-zero comparison.
        last.back() = k + 1 == c.request.framesPerTransfer ? 0 : last.back();  // the end marker
        EXPECT_EQ(header, Bytes(line, 0)) << "frame " << k;
        EXPECT_EQ(lineBytes(transfer, c.request, k, 1), expectedSecond) << "frame " << k;
        EXPECT_EQ(trailing, Bytes(line, 0)) << "frame " << k;
        EXPECT_EQ(last, Bytes(line, 0)) << "frame " << k;
    }
}

// The cases named for firmware five with two-byte samples expect 0xFF and 0xFE. The firmware-four
// and one-byte cases expect 0x01 and 0x02.
INSTANTIATE_TEST_SUITE_P(
    Streams, TransferLayoutTest,
    ::testing::Values(
        LayoutCase{"OneColourFrame", {64, 20, 1, 1, 3}, PixelLayout::Mosaic, 0, {0x01, 0x02}},
        LayoutCase{"BatchedGreyFrames", {32, 12, 1, 5, 1}, PixelLayout::Grey, 10, {0x01, 0x02}},
        LayoutCase{"UyvyOfFirmwareFive", {64, 10, 1, 2, 5}, PixelLayout::Uyvy, 3, {0x01, 0x02}},
        // Components 1, 2, 0, 1: the frame number decides, not the place in the transfer.
        LayoutCase{"QuasiColourPlanes", {32, 8, 1, 4, 3}, PixelLayout::ColourPlanes, 4, {0x01, 0x02}},
        LayoutCase{"TwoFields", {32, 10, 1, 3, 3}, PixelLayout::TwoFields, 0, {0x01, 0x02}},
        LayoutCase{"TwelveBitOfFirmwareFour", {40, 8, 2, 2, 4}, PixelLayout::Samples12, 0, {0x01, 0x02}},
        LayoutCase{"TwelveBitOfFirmwareFive", {40, 8, 2, 2, 5}, PixelLayout::Samples12, 0, {0xFF, 0xFE}},
        LayoutCase{"TenBitOfFirmwareFive", {40, 8, 2, 1, 5}, PixelLayout::Samples10, 0, {0xFF, 0xFE}},
        LayoutCase{"TwelveBitTwoFields", {40, 8, 2, 1, 9}, PixelLayout::TwoFieldSamples12, 2, {0xFF, 0xFE}}),
    test::caseName<LayoutCase>);

// With the spoil flag set, the first and last bytes are the bitwise complements of the markers
// streamMarkers gives. The cast drops the high bits that ~ produces after promotion to int.
TEST(Transfer, SpoiltMarkersAreTheComplements) {
    for (std::uint32_t firmware : {3u, 5u}) {
        TransferContent content{{16, 6, 2, 2, firmware}, PixelLayout::Samples12, 0, std::nullopt, true};
        Bytes transfer = compose(content);
        StreamMarkers good = streamMarkers(firmware, 2);
        EXPECT_EQ(transfer.front(), static_cast<std::uint8_t>(~good.start)) << firmware;
        EXPECT_EQ(transfer.back(), static_cast<std::uint8_t>(~good.end)) << firmware;
    }
}

// The four bytes platform::putU32 writes for value.
Bytes le32(std::uint32_t value) {
    Bytes bytes(4);
    platform::putU32(bytes.data(), value);
    return bytes;
}

// Tag, count, then the words.
Bytes block(std::uint16_t count, const std::vector<std::uint32_t>& words) {
    // Tag 0x77 0x77, then the count as two little-endian bytes, then four bytes per word. So
    // block(3, ...) is 4 + 12 = 16 bytes.
    Bytes bytes = {0x77, 0x77, static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8)};
    for (std::uint32_t word : words) {
        Bytes encoded = le32(word);
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    return bytes;
}

struct BlockCase {
    const char* name;
    StreamRequest request;
    PixelLayout layout;
    std::vector<std::uint32_t> words;  // after the frame number
    // expected holds one entry per frame checked, and its length also sets where the zero check
    // after the block begins.
    std::vector<Bytes> expected;       // the start of line 1 of each frame, as long as the block
};

class InformationBlockTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(InformationBlockTest, OpensLineOneOfEveryFrame) {
    const BlockCase& c = GetParam();
    // Frame number 0x100000005 has low 32 bits of 5, so frame 0's block starts with 5 and frame
    // 1's with 6.
    Bytes transfer = compose({c.request, c.layout, 0x100000005, c.words, false});
    for (std::size_t k = 0; k < c.expected.size(); ++k) {
        Bytes line = lineBytes(transfer, c.request, k, 1);
        EXPECT_EQ(Bytes(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(c.expected[k].size())),
                  c.expected[k])
            << "frame " << k;
        // Between the block and kComponentByte (or the line end, if shorter) every byte must be
        // zero.
        EXPECT_EQ(
            Bytes(line.begin() + static_cast<std::ptrdiff_t>(c.expected[k].size()),
                  line.begin() + static_cast<std::ptrdiff_t>(std::min(line.size(), kComponentByte))),
            Bytes(std::min(line.size(), kComponentByte) - std::min(line.size(), c.expected[k].size()), 0))
            << "nothing else before the component byte, frame " << k;
    }
}

// Whole words only. A 14-byte line holds the 4 header bytes and two words (12 bytes), so the count
// says 2. A 6-byte line holds the header but no word, so the count is 0. A 3-byte line cannot hold
// the header and stays empty.
INSTANTIATE_TEST_SUITE_P(
    Blocks, InformationBlockTest,
    ::testing::Values(
        // The frame number's low 32 bits, then the words, in every frame.
        BlockCase{"FrameNumberAndWords",
                  {64, 8, 1, 2, 3},
                  PixelLayout::Grey,
                  {9, 0xA1B2C3D4},
                  {block(3, {5, 9, 0xA1B2C3D4}), block(3, {6, 9, 0xA1B2C3D4})}},
        BlockCase{"FrameNumberAlone", {64, 8, 1, 1, 3}, PixelLayout::Mosaic, {}, {block(1, {5})}},
        // 21 bytes before the component byte: room for the tag, the count and four words.
        BlockCase{"QuasiColourBlockEndsBeforeTheComponent",
                  {64, 8, 1, 1, 3},
                  PixelLayout::ColourPlanes,
                  {1, 2, 3, 4, 5},
                  {block(4, {5, 1, 2, 3})}},
        BlockCase{"BlockCutToTheLine", {14, 8, 1, 1, 3}, PixelLayout::Grey, {1, 2, 3}, {block(2, {5, 1})}},
        BlockCase{"LineWithRoomForTheCountOnly", {6, 8, 1, 1, 3}, PixelLayout::Grey, {1}, {block(0, {})}},
        BlockCase{"LineTooShortForABlock", {3, 8, 1, 1, 3}, PixelLayout::Grey, {1}, {Bytes{}}}),
    test::caseName<BlockCase>);

TEST(Transfer, NoBlockWithoutInformation) {
    StreamRequest request{64, 8, 1, 1, 3};
    Bytes transfer = compose({request, PixelLayout::Grey, 0, std::nullopt, false});
    EXPECT_EQ(lineBytes(transfer, request, 0, 1), Bytes(64, 0));
}

}  // namespace
}  // namespace camsim
