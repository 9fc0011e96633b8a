// Command packets byte for byte: pipe header (pipe, length word, little-endian) and the data bytes.
#include <gtest/gtest.h>

#include "packets.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the packet's input into a vector so whole packets compare with EXPECT_EQ and print on
// mismatch.
Bytes bytesOf(const linkwell::CommandPacket& packet) {
    auto input = packet.input();
    return {input.begin(), input.end()};
}

// name becomes the generated test's suffix through the naming lambda at the end of the
// instantiation.
struct PacketCase {
    const char* name;
    linkwell::CommandPacket packet;
    Bytes expected;
};

class Packets : public testing::TestWithParam<PacketCase> {};

TEST_P(Packets, ExactBytes) {
    EXPECT_EQ(bytesOf(GetParam().packet), GetParam().expected);
}

// Each expected packet is pipe 0 and the data length as little-endian words, then data whose words
// are big-endian: valueCommand(8, 0x81C, 0x0102, 3) gives 0, 8, 08 1C, 01 02, 00 03. The status
// request declares length 3 yet carries 4 data bytes, and the I2C packets put the address where
// the other commands carry 0.
INSTANTIATE_TEST_SUITE_P(
    Builders, Packets,
    testing::Values(PacketCase{"SetValue",
                               linkwell::valueCommand(8, 0x81C, 0x0102, 3),
                               {0, 0, 0, 0, 8, 0, 0, 0, 0, 8, 0x08, 0x1C, 0x01, 0x02, 0x00, 0x03}},
                    PacketCase{"WordsKeepOnlyTheirLow16Bits",
                               linkwell::valueCommand(18, 0x12345, 0xFFFF0001, 0x10000),
                               {0, 0, 0, 0, 8, 0, 0, 0, 0, 18, 0x23, 0x45, 0x00, 0x01, 0x00, 0x00}},
                    PacketCase{"StatusRequestSaysThreeButCarriesFour",
                               linkwell::statusRequest(12, 0x1E08),
                               {0, 0, 0, 0, 3, 0, 0, 0, 0, 12, 0x1E, 0x08}},
                    PacketCase{
                        "CameraStatus", linkwell::cameraStatusRequest(), {0, 0, 0, 0, 2, 0, 0, 0, 0, 100}},
                    PacketCase{"I2CWrite",
                               linkwell::i2cWrite(0x7A, 0x21, 0xBE, 0xEF),
                               {0, 0, 0, 0, 5, 0, 0, 0, 0x7A, 7, 0x21, 0xBE, 0xEF}},
                    PacketCase{"I2CRead", linkwell::i2cRead(0x7A, 1), {0, 0, 0, 0, 3, 0, 0, 0, 0x7A, 9, 1}},
                    PacketCase{"I2CWriteOneByte",
                               linkwell::i2cWriteByte(0x50, 4, 0x99),
                               {0, 0, 0, 0, 4, 0, 0, 0, 0x50, 10, 4, 0x99}},
                    PacketCase{"IdentificationRead",
                               linkwell::identificationRead(0x0140),
                               {0, 0, 0, 0, 5, 0, 0, 0, 0, 11, 0x01, 0x40, 64}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Reads use pipe 1 and always ask for 64 bytes.
TEST(Packets, ReplyReadHeaderIsPipeOneLength64) {
    auto header = linkwell::replyReadHeader();
    EXPECT_EQ(Bytes(header.begin(), header.end()), (Bytes{1, 0, 0, 0, 64, 0, 0, 0}));
}

// The first byte is the most significant: 12 34 56 78 gives 0x12345678.
TEST(Packets, BigEndianWord) {
    const std::uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(linkwell::readBigEndian32(bytes), 0x12345678u);
}

}  // namespace
