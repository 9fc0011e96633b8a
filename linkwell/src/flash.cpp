/*
 * Moves data between the host and a camera's numbered flash blocks through the command channel.
 * readFlash requests kReplySize-byte pieces by offset, pauses before each reply, collects them in
 * a rounded-up work buffer and copies out exactly `size` bytes. writeFlash erases the block and
 * polls until the erase reports done, fails or runs out of polls, then sends the data in
 * kFlashChunk pieces with a pause after each. Both check block, size and pointer before opening
 * the device themselves, and return false at the first failed step.
 */
#include "flash.h"

#include <cstring>
#include <memory>
#include <new>

#include "command_channel.h"
#include "device_table.h"
#include "linkwell/linkwell.h"
#include "packets.h"
#include "platform/pause.h"
#include "platform/trace.h"

namespace linkwell {

namespace {

// Pause between each read request and its reply.
constexpr unsigned kFlashReadPauseMs = 25;
constexpr unsigned kErasePauseMs = 30;
constexpr unsigned kFlashWritePauseMs = 50;
// Bit 5 of the erase status word.
constexpr unsigned kEraseFailedBit = 0x20;

bool validTransfer(std::uint32_t block, std::uint32_t size, const void* buffer) {
    // Block 0 to 2 and size 1 to 16834 bytes; zero size or a null pointer fails before the device
    // is opened.
    return block <= kMaxFlashBlock && size > 0 && size <= kMaxFlashTransfer && buffer != nullptr;
}

// Erases the block and polls its status until the camera reports the block number (done) or bit 5
// (failed), or the poll bound is reached.
bool eraseBlock(const Device& device, std::uint8_t block) {
    if (!writeCommand(device, flashErase(block))) {
        return false;
    }
    platform::pauseMs(kErasePauseMs);
    for (int poll = 0; poll < kMaxErasePolls; ++poll) {
        if (!writeCommand(device, flashStatusRequest(block))) {
            return false;
        }
        platform::pauseMs(kFlashWritePauseMs);
        Reply reply{};
        if (!readReply(device, reply)) {
            return false;
        }
        // Reply byte 0 is the high byte and byte 1 the low byte. The failure bit is tested first;
        // valid block numbers (0 to 2) never have bit 5 set.
        unsigned status = static_cast<unsigned>(reply[0]) << 8 | reply[1];
        if (status & kEraseFailedBit) {
            platform::trace("WriteDataToFlash: erase of block %u failed, status %x\r\n", block, status);
            return false;
        }
        // Done when the status equals the block number: erasing block 1 completes when the status
        // reads 0x0001.
        if (status == block) {
            return true;
        }
    }
    platform::trace("WriteDataToFlash: erase of block %u did not complete\r\n", block);
    return false;
}

}  // namespace

bool readFlash(int index, std::uint32_t block, std::uint32_t size, std::uint8_t* buffer) {
    if (!validTransfer(block, size, buffer)) {
        return false;
    }
    // With 64-byte replies, size 100 rounds to 128 (two reads). The largest size, 16834, rounds to
    // 16896, which fits the 16-bit offset below.
    const auto rounded = static_cast<std::uint32_t>((size + kReplySize - 1) / kReplySize * kReplySize);
    Device device(index);
    // A failed allocation returns false instead of throwing.
    std::unique_ptr<std::uint8_t[]> work(new (std::nothrow) std::uint8_t[rounded]);
    if (!device.valid() || !work) {
        return false;
    }
    for (std::uint32_t offset = 0; offset < rounded; offset += static_cast<std::uint32_t>(kReplySize)) {
        if (!writeCommand(device,
                          flashRead(static_cast<std::uint8_t>(block), static_cast<std::uint16_t>(offset)))) {
            return false;
        }
        platform::pauseMs(kFlashReadPauseMs);
        Reply reply{};
        if (!readReply(device, reply)) {
            return false;
        }
        std::memcpy(work.get() + offset, reply.data(), kReplySize);
    }
    // Only `size` bytes reach the caller; on any earlier failure the buffer stays untouched.
    std::memcpy(buffer, work.get(), size);
    return true;
}

bool writeFlash(int index, std::uint32_t block, std::uint32_t size, const std::uint8_t* data) {
    if (!validTransfer(block, size, data)) {
        return false;
    }
    const auto blockNumber = static_cast<std::uint8_t>(block);
    bool lastWritten = false;
    {
        Device device(index);
        if (!device.valid() || !eraseBlock(device, blockNumber)) {
            return false;
        }
        // Full 51-byte chunks, then always one final chunk with the remainder, even when that is empty.
        std::uint32_t offset = 0;
        // With 51-byte chunks and size 120, chunks go at offsets 0 and 51, then the final 18 bytes
        // at 102. With size 102 the final chunk at 102 is empty. Offset never passes size, so the
        // subtraction cannot wrap.
        for (; size - offset >= kFlashChunk; offset += kFlashChunk) {
            if (!writeCommand(device, flashWrite(blockNumber, static_cast<std::uint16_t>(offset),
                                                 {data + offset, kFlashChunk}))) {
                return false;
            }
            platform::pauseMs(kFlashWritePauseMs);
        }
        // An earlier chunk failure returns at once; otherwise the result of this last write
        // decides.
        lastWritten = writeCommand(device, flashWrite(blockNumber, static_cast<std::uint16_t>(offset),
                                                      {data + offset, size - offset}));
    }
    // Runs after the inner scope has closed the device, so the final pause happens with the device
    // released.
    platform::pauseMs(kFlashWritePauseMs);
    return lastWritten;
}

}  // namespace linkwell
