/*
 * Builds the byte images of the commands sent to the camera. Each builder lays out its data bytes
 * and hands them to makeCommandPacket, which puts the pipe-0 header (pipe number, then a length
 * word) in front and clips the data to kMaxPacketData bytes. Multi-byte fields inside the data are
 * split into a high byte and a low byte, so only bits 0 to 15 of a word travel. replyReadHeader
 * gives the matching header for reading a 64-byte reply on pipe 1, and readBigEndian32 decodes
 * four reply bytes.
 */
#include "packets.h"

#include <cstring>

#include "platform/device_wire.h"

namespace linkwell {

namespace {

using platform::putU32;

// Only bits 8 to 15 are kept, so 0x12345 gives 0x23.
std::uint8_t highByte(std::uint32_t word) {
    return static_cast<std::uint8_t>(word >> 8);
}
std::uint8_t lowByte(std::uint32_t word) {
    return static_cast<std::uint8_t>(word);
}

}  // namespace

// The data is clipped to kMaxPacketData bytes, but the length word is written as given and is not
// compared with the copied count. packet.size counts the header plus the copied bytes, so 5 data
// bytes give a size of 13.
CommandPacket makeCommandPacket(std::span<const std::uint8_t> data, std::uint32_t lengthWord) {
    CommandPacket packet;
    std::size_t length = data.size() < kMaxPacketData ? data.size() : kMaxPacketData;
    putU32(packet.bytes.data(), kCommandPipe);
    putU32(packet.bytes.data() + 4, lengthWord);
    // An empty span may have a null data pointer, so memcpy is skipped when there is nothing to
    // copy.
    if (length > 0) {
        std::memcpy(packet.bytes.data() + kPipeHeaderSize, data.data(), length);
    }
    packet.size = kPipeHeaderSize + length;
    return packet;
}

// The length word is the data length before any clipping.
CommandPacket makeCommandPacket(std::span<const std::uint8_t> data) {
    return makeCommandPacket(data, static_cast<std::uint32_t>(data.size()));
}

// This is a header only: no data follows, and the length word announces the 64-byte reply.
std::array<std::uint8_t, kPipeHeaderSize> replyReadHeader() {
    std::array<std::uint8_t, kPipeHeaderSize> header{};
    putU32(header.data(), kReplyPipe);
    putU32(header.data() + 4, kReplySize);
    return header;
}

// Eight data bytes: a zero, the code, then each word as a high and a low byte. For example, word1
// 0x81C becomes 0x08, 0x1C.
CommandPacket valueCommand(std::uint8_t code, std::uint32_t word1, std::uint32_t word2, std::uint32_t word3) {
    const std::uint8_t data[] = {0,
                                 code,
                                 highByte(word1),
                                 lowByte(word1),
                                 highByte(word2),
                                 lowByte(word2),
                                 highByte(word3),
                                 lowByte(word3)};
    return makeCommandPacket(data);
}

CommandPacket statusRequest(std::uint8_t code, std::uint32_t word) {
    const std::uint8_t data[] = {0, code, highByte(word), lowByte(word)};
    // Four data bytes are copied, so packet.size is 12, while the header's length word says 3.
    return makeCommandPacket(data, 3);
}

CommandPacket cameraStatusRequest() {
    const std::uint8_t data[] = {0, kCmdCameraStatus};
    return makeCommandPacket(data);
}

// The first byte carries the I2C device address; value commands put a zero there.
CommandPacket i2cWrite(std::uint8_t deviceAddress, std::uint8_t reg, std::uint8_t high, std::uint8_t low) {
    const std::uint8_t data[] = {deviceAddress, kCmdI2CWrite, reg, high, low};
    return makeCommandPacket(data);
}

CommandPacket i2cRead(std::uint8_t deviceAddress, std::uint8_t reg) {
    const std::uint8_t data[] = {deviceAddress, kCmdI2CRead, reg};
    return makeCommandPacket(data);
}

CommandPacket i2cWriteByte(std::uint8_t deviceAddress, std::uint8_t reg, std::uint8_t value) {
    const std::uint8_t data[] = {deviceAddress, kCmdI2CWriteByte, reg, value};
    return makeCommandPacket(data);
}

// The last data byte asks for kReplySize (64) bytes back.
CommandPacket identificationRead(std::uint16_t offset) {
    const std::uint8_t data[] = {0, kCmdIdentRead, highByte(offset), lowByte(offset), kReplySize};
    return makeCommandPacket(data);
}

CommandPacket tableHeader(std::uint8_t table) {
    // The table number appears both before and after the command code, and two 0xFF bytes follow.
    const std::uint8_t data[] = {table, kCmdTableHeader, table, 0xFF, 0xFF};
    return makeCommandPacket(data);
}

// Padded with zeros to eight data bytes, the same length as a value command.
CommandPacket flashStatusRequest(std::uint8_t block) {
    const std::uint8_t data[] = {block, kCmdFlashStatus, 0, 0, 0, 0, 0, 0};
    return makeCommandPacket(data);
}

CommandPacket flashErase(std::uint8_t block) {
    const std::uint8_t data[] = {block, kCmdFlashErase, 0, 0, 0, 0, 0, 0};
    return makeCommandPacket(data);
}

// At most kFlashChunk (51) bytes of the chunk are used, so five lead bytes plus 51 make 56, the
// most a command packet fills. Byte 4 holds the count actually copied: a 70-byte chunk sends 51,
// and the other 19 are not sent.
CommandPacket flashWrite(std::uint8_t block, std::uint16_t offset, std::span<const std::uint8_t> chunk) {
    std::array<std::uint8_t, 5 + kFlashChunk> data{};
    std::size_t count = chunk.size() < kFlashChunk ? chunk.size() : kFlashChunk;
    data[0] = block;
    data[1] = kCmdFlashWrite;
    data[2] = highByte(offset);
    data[3] = lowByte(offset);
    data[4] = static_cast<std::uint8_t>(count);
    if (count > 0) {
        std::memcpy(data.data() + 5, chunk.data(), count);
    }
    return makeCommandPacket({data.data(), 5 + count});
}

CommandPacket flashRead(std::uint8_t block, std::uint16_t offset) {
    // Asks for 64 bytes at the offset and is padded to eight data bytes.
    const std::uint8_t data[] = {block, kCmdFlashRead, highByte(offset), lowByte(offset), kReplySize, 0, 0,
                                 0};
    return makeCommandPacket(data);
}

// The most significant byte comes first, so bytes 00 00 08 1C give 0x81C.
std::uint32_t readBigEndian32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

}  // namespace linkwell
