// The operations of the command channel behind its exports: generic commands and value reads, the camera
// status word, I2C register access, the identification block, and the link and reset entry points.
#include <array>
#include <cstring>

#include "command_channel.h"
#include "device_table.h"
#include "entry_points.h"
#include "linkwell/linkwell.h"
#include "packets.h"
#include "platform/device_wire.h"
#include "platform/memory_check.h"
#include "platform/pause.h"

namespace linkwell {

namespace {

// getCameraId always copies out exactly this many bytes, so the caller's buffer must hold 128.
constexpr std::size_t kIdentificationSize = 128;

// A null descriptor, or a name deviceIndexOfName does not know, gives no index, and every
// descriptor entry point then returns 0.
std::optional<int> indexOfDescriptor(const CameraDescriptor* descriptor) {
    return descriptor == nullptr ? std::nullopt : deviceIndexOfName(descriptor->szName);
}

}  // namespace

std::int32_t sendCommand(int8_t BusIndex, uint32_t uCommand, uint32_t uWord1, uint32_t uWord2,
                         uint32_t uWord3) {
    // Only the low 8 bits of uCommand reach the packet, so 0x108 goes out as command 8.
    return commandWithoutReply(BusIndex, valueCommand(static_cast<uint8_t>(uCommand), uWord1, uWord2, uWord3),
                               kCommandPauseMs);
}

std::int32_t receiveStatus(int8_t BusIndex, uint32_t uCommand, uint32_t uWord, uint32_t* puFirst,
                           uint32_t* puSecond) {
    if (puFirst == nullptr || puSecond == nullptr) {
        return 0;
    }
    Reply reply{};
    Exchange exchange = commandWithReply(BusIndex, statusRequest(static_cast<uint8_t>(uCommand), uWord),
                                         kCommandPauseMs, reply);
    // No device or a failed write returns 0 with the outputs untouched. Any other outcome fills
    // them from the zero-initialised reply (bytes 0 to 3 and 4 to 7), yet only kDone returns 1.
    if (exchange == Exchange::kNoDevice || exchange == Exchange::kWriteFailed) {
        return 0;
    }
    *puFirst = platform::getU32(reply.data());
    *puSecond = platform::getU32(reply.data() + 4);
    return exchange == Exchange::kDone ? 1 : 0;
}

std::int32_t getCameraStatus(int8_t BusIndex, uint32_t* puStatus) {
    if (puStatus == nullptr) {
        return 0;
    }
    Reply reply{};
    Exchange exchange = commandWithReply(BusIndex, cameraStatusRequest(), kCommandPauseMs, reply);
    if (exchange == Exchange::kNoDevice || exchange == Exchange::kWriteFailed) {
        return 0;
    }
    *puStatus = readBigEndian32(reply.data());
    return exchange == Exchange::kDone ? 1 : 0;
}

std::int32_t sendI2c(int8_t BusIndex, uint8_t uDevAddr, uint8_t uRegAddr, uint8_t uDataHigh,
                     uint8_t uDataLow) {
    return commandWithoutReply(BusIndex, i2cWrite(uDevAddr, uRegAddr, uDataHigh, uDataLow), kCommandPauseMs);
}

std::int32_t receiveI2c(int8_t BusIndex, uint8_t uDevAddr, uint8_t uRegAddr, uint8_t* puDataHigh,
                        uint8_t* puDataLow) {
    if (puDataHigh == nullptr || puDataLow == nullptr) {
        return 0;
    }
    Reply reply{};
    Exchange exchange = commandWithReply(BusIndex, i2cRead(uDevAddr, uRegAddr), kCommandPauseMs, reply);
    if (exchange == Exchange::kNoDevice || exchange == Exchange::kWriteFailed) {
        return 0;
    }
    *puDataHigh = reply[0];
    *puDataLow = reply[1];
    return exchange == Exchange::kDone ? 1 : 0;
}

std::int32_t sendI2cOneDataByte(int8_t BusIndex, uint8_t uDevAddr, uint8_t uRegAddr, uint8_t uData) {
    return commandWithoutReply(BusIndex, i2cWriteByte(uDevAddr, uRegAddr, uData), kCommandPauseMs);
}

std::int32_t setRegister(const CameraDescriptor* pDescriptor, uint8_t uRegAddr, uint16_t uValue) {
    auto index = indexOfDescriptor(pDescriptor);
    if (!index) {
        return 0;
    }
    // Split high byte first: 0x1234 goes out as 0x12 then 0x34, through the SendI2C entry point.
    return SendI2C(static_cast<int8_t>(*index), LINKWELL_REGISTER_DEVICE, uRegAddr,
                   static_cast<uint8_t>(uValue >> 8), static_cast<uint8_t>(uValue));
}

std::int32_t getCameraId(const CameraDescriptor* pDescriptor, uint8_t* pBuffer) {
    auto index = indexOfDescriptor(pDescriptor);
    // The whole 128-byte range is checked before anything is sent, so a short buffer fails without
    // traffic.
    if (!index || !platform::isWritableRange(pBuffer, kIdentificationSize)) {
        return 0;
    }
    Device device(*index);
    if (!device.valid()) {
        return 0;
    }
    // Read in whole 64-byte replies into a work buffer, then hand over exactly the block.
    std::array<uint8_t, (kIdentificationSize + kReplySize - 1) / kReplySize * kReplySize> work{};
    for (std::size_t offset = 0; offset < work.size(); offset += kReplySize) {
        // Each request names its byte offset. Any failed write or read returns 0 with pBuffer
        // untouched, since it is filled only at the end.
        if (!writeCommand(device, identificationRead(static_cast<uint16_t>(offset)))) {
            return 0;
        }
        platform::pauseMs(kIdentPauseMs);
        Reply reply{};
        if (!readReply(device, reply)) {
            return 0;
        }
        std::memcpy(work.data() + offset, reply.data(), kReplySize);
    }
    std::memcpy(pBuffer, work.data(), kIdentificationSize);
    return 1;
}

std::int32_t controlLink(const CameraDescriptor* pDescriptor) {
    // Only checks that the descriptor resolves to a device; nothing is sent.
    return indexOfDescriptor(pDescriptor) ? 1 : 0;
}

std::int32_t resetDevice(const CameraDescriptor* pDescriptor) {
    if (auto index = indexOfDescriptor(pDescriptor)) {
        Device device(*index);  // opened and closed again; nothing is sent
    }
    return 0;
}

}  // namespace linkwell
