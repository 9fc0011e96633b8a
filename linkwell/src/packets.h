// Command packets as the camera receives them: the 8-byte pipe header (pipe number, transfer length,
// both u32 little-endian) followed by the data bytes, whose multi-byte values are big-endian. Pure
// builders, no I/O; each packet lives in the storage of its caller.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace linkwell {

inline constexpr std::uint32_t kCommandPipe = 0;
inline constexpr std::uint32_t kReplyPipe = 1;
inline constexpr std::size_t kPipeHeaderSize = 8;
inline constexpr std::size_t kReplySize = 64;
inline constexpr std::size_t kMaxPacketData = 64;  // a raw table chunk; command packets fill at most 56

// Command codes the library sends.
enum CommandCode : std::uint8_t {
    kCmdFlashStatus = 0,
    kCmdFlashErase = 1,
    kCmdFlashWrite = 2,
    kCmdFlashRead = 3,
    kCmdFifoReset = 5,
    kCmdTableHeader = 6,
    kCmdI2CWrite = 7,
    kCmdSetValue = 8,
    kCmdI2CRead = 9,
    kCmdI2CWriteByte = 10,
    kCmdIdentRead = 11,
    kCmdReadValue = 12,
    kCmdSetOnOff = 18,
    kCmdSetAuto = 28,
    kCmdCameraStatus = 100,
};

// One command write's input: pipe header + data bytes.
struct CommandPacket {
    std::array<std::uint8_t, kPipeHeaderSize + kMaxPacketData> bytes{};
    std::size_t size = 0;  // input length of the write request

    std::span<const std::uint8_t> input() const { return {bytes.data(), size}; }
};

// A packet with the given data bytes; the length word is the data length unless given.
CommandPacket makeCommandPacket(std::span<const std::uint8_t> data);
CommandPacket makeCommandPacket(std::span<const std::uint8_t> data, std::uint32_t lengthWord);

// The pipe header of a reply read: pipe 1, length 64.
std::array<std::uint8_t, kPipeHeaderSize> replyReadHeader();

// 0, code, word 1, word 2, word 3 (low 16 bits each): codes 8, 18 and 28.
CommandPacket valueCommand(std::uint8_t code, std::uint32_t word1, std::uint32_t word2, std::uint32_t word3);
// 0, code, word: four data bytes under a length word of 3 (the camera's status request).
CommandPacket statusRequest(std::uint8_t code, std::uint32_t word);
CommandPacket cameraStatusRequest();
CommandPacket i2cWrite(std::uint8_t deviceAddress, std::uint8_t reg, std::uint8_t high, std::uint8_t low);
CommandPacket i2cRead(std::uint8_t deviceAddress, std::uint8_t reg);
CommandPacket i2cWriteByte(std::uint8_t deviceAddress, std::uint8_t reg, std::uint8_t data);
CommandPacket identificationRead(std::uint16_t offset);

// The header that announces a table: table number, 6, table number, 255, 255.
CommandPacket tableHeader(std::uint8_t table);

// Flash: status poll, erase, one data chunk (at most 51 bytes), one 64-byte read.
inline constexpr std::size_t kFlashChunk = 51;
CommandPacket flashStatusRequest(std::uint8_t block);
CommandPacket flashErase(std::uint8_t block);
CommandPacket flashWrite(std::uint8_t block, std::uint16_t offset, std::span<const std::uint8_t> chunk);
CommandPacket flashRead(std::uint8_t block, std::uint16_t offset);

std::uint32_t readBigEndian32(const std::uint8_t* bytes);

}  // namespace linkwell
