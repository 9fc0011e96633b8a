// The stream request as the camera takes it, the sizes it gives and the markers of its transfers.
#include "camsim/stream_request.h"

#include <gtest/gtest.h>

#include "camsim_requests.h"
#include "platform/device_wire.h"

namespace camsim {
namespace {

using test::Bytes;
using test::PrintTo;
using test::streamRequestInput;

// `name` gives the parameterised test its name; an empty `expected` means the input must be
// refused.
struct RequestCase {
    const char* name;
    Bytes input;
    std::optional<StreamRequest> expected;
};

class StreamRequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(StreamRequestTest, IsTakenOrRefused) {
    EXPECT_EQ(parseStreamRequest(GetParam().input), GetParam().expected);
}

// A request with word `index` replaced by `value`.
Bytes withWord(Bytes input, std::size_t index, std::uint32_t value) {
    platform::putU32(input.data() + 4 * index, value);
    return input;
}

const Bytes kColour = streamRequestInput(640, 484, 1, 1, 3);

// The arguments follow the field order of StreamRequest. 1024 × 1024 pixels × 2 bytes × 128 frames
// is 268435456 bytes and is accepted, while 129 frames are refused; a width of 2^28 + 1 makes one
// frame too large, and changing words 4, 7 and 8 leaves the result the same.
INSTANTIATE_TEST_SUITE_P(
    Requests, StreamRequestTest,
    ::testing::Values(
        RequestCase{"ColourFrame", kColour, StreamRequest{640, 484, 1, 1, 3}},
        RequestCase{"SmallFramesBatched", streamRequestInput(64, 36, 1, 33, 1),
                    StreamRequest{64, 36, 1, 33, 1}},
        RequestCase{"SixteenBitSamples", streamRequestInput(1392, 1044, 2, 1, 5),
                    StreamRequest{1392, 1044, 2, 1, 5}},
        RequestCase{"OneImageRow", streamRequestInput(8, 5, 1, 1, 1), StreamRequest{8, 5, 1, 1, 1}},
        RequestCase{"WordsThatCarryNothingIgnored", withWord(withWord(withWord(kColour, 4, 9), 7, 1), 8, 2),
                    StreamRequest{640, 484, 1, 1, 3}},
        RequestCase{"ExactlyTheLargestReply", streamRequestInput(1024, 1024, 2, 128, 1),
                    StreamRequest{1024, 1024, 2, 128, 1}},
        RequestCase{"OneByteShort", Bytes(kColour.begin(), kColour.end() - 1), std::nullopt},
        RequestCase{"OneByteLong", testsupport::concat({kColour, Bytes{0}}), std::nullopt},
        RequestCase{"Empty", Bytes{}, std::nullopt},
        RequestCase{"CommandPipe", streamRequestInput(640, 484, 1, 1, 3, 0), std::nullopt},
        RequestCase{"NoWidth", streamRequestInput(0, 484, 1, 1, 3), std::nullopt},
        RequestCase{"OnlyHeaderLines", streamRequestInput(640, 4, 1, 1, 3), std::nullopt},
        RequestCase{"NoBytesPerPixel", streamRequestInput(640, 484, 0, 1, 3), std::nullopt},
        RequestCase{"ThreeBytesPerPixel", streamRequestInput(640, 484, 3, 1, 3), std::nullopt},
        RequestCase{"NoFrames", streamRequestInput(640, 484, 1, 0, 3), std::nullopt},
        RequestCase{"FrameAboveAReply", streamRequestInput(1024 * 1024 * 256 + 1, 5, 1, 1, 1), std::nullopt},
        RequestCase{"TransferAboveAReply", streamRequestInput(1024, 1024, 2, 129, 1), std::nullopt},
        // 2^32 - 1 pixels of 2 bytes times 2^32 - 1 lines wraps 64 bits: refused all the same.
        RequestCase{"ProductThatWouldWrap", streamRequestInput(0xFFFFFFFF, 0xFFFFFFFF, 2, 0xFFFFFFFF, 1),
                    std::nullopt}),
    test::caseName<RequestCase>);

// lineBytes is 64 × 2 = 128, imageRows is 4 fewer than the 36 lines, frameBytes is 36 × 128 = 4608
// and transferBytes is 33 × 4608 = 152064; the fifth field takes no part in these sizes.
TEST(StreamRequestSizes, LineFrameAndTransfer) {
    StreamRequest request{64, 36, 2, 33, 5};
    EXPECT_EQ(request.lineBytes(), 128u);
    EXPECT_EQ(request.imageRows(), 32u);
    EXPECT_EQ(request.frameBytes(), 36u * 128u);
    EXPECT_EQ(request.transferBytes(), 33u * 36u * 128u);
}

struct MarkerCase {
    const char* name;
    std::uint32_t firmware;
    std::uint32_t bytesPerPixel;
    StreamMarkers expected;
};

class StreamMarkerTest : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(StreamMarkerTest, DependOnFirmwareAndPixelSize) {
    EXPECT_EQ(streamMarkers(GetParam().firmware, GetParam().bytesPerPixel), GetParam().expected);
}

// In these cases firmware 5 and above with two-byte pixels gives the markers 0xFF, 0xFE, while
// one-byte pixels or firmware 4 give 0x01, 0x02.
INSTANTIATE_TEST_SUITE_P(Markers, StreamMarkerTest,
                         ::testing::Values(MarkerCase{"Firmware1Byte", 1, 1, {0x01, 0x02}},
                                           MarkerCase{"Firmware4TwoBytes", 4, 2, {0x01, 0x02}},
                                           MarkerCase{"Firmware5OneByte", 5, 1, {0x01, 0x02}},
                                           MarkerCase{"Firmware5TwoBytes", 5, 2, {0xFF, 0xFE}},
                                           MarkerCase{
                                               "HighestFirmwareTwoBytes", 0xFFFFFFFF, 2, {0xFF, 0xFE}}),
                         test::caseName<MarkerCase>);

}  // namespace
}  // namespace camsim
