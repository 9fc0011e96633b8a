/*
 * Issues each stream request to the driver as a single call: the FIFO reset as a command packet,
 * and the stream start, stop and video read as device controls on the device's handle. Each
 * returns only whether that call succeeded.
 */
#include "stream_requests.h"

#include <array>

#include "command_channel.h"
#include "packets.h"
#include "platform/device_socket.h"
#include "platform/device_wire.h"
#include "stream_plan.h"

namespace linkwell {

namespace {

constexpr std::uint32_t kVideoPipe = 3;

}  // namespace

bool resetFifo(const Device& device, bool beforeStream) {
    // Byte 0 is 0, byte 1 is the command and byte 2 is the before-stream flag.
    const std::uint8_t data[] = {0, kCmdFifoReset, static_cast<std::uint8_t>(beforeStream ? 1 : 0)};
    return writeCommand(device, makeCommandPacket(data));
}

bool startStream(const Device& device, std::uint32_t width, std::uint32_t height, std::uint32_t bytesPerPixel,
                 std::uint32_t framesPerTransfer, std::uint32_t firmwareVersion) {
    // The height sent includes the header lines, matching the stride that streamSizes computes.
    const std::array<std::uint32_t, 9> words = {
        kVideoPipe, width, height + kHeaderLines, bytesPerPixel, 0, framesPerTransfer, firmwareVersion, 0, 0};
    std::array<std::uint8_t, 36> request{};
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Word i fills bytes 4i to 4i+3: width 640 goes to bytes 4 to 7.
        platform::putU32(request.data() + 4 * i, words[i]);
    }
    return platform::deviceControl(device.handle(), platform::kIoctlStartStream, request.data(),
                                   static_cast<std::uint32_t>(request.size()), nullptr, 0, nullptr);
}

bool stopStream(const Device& device) {
    return platform::deviceControl(device.handle(), platform::kIoctlStopStream, nullptr, 0, nullptr, 0,
                                   nullptr);
}

bool readTransfer(const Device& device, std::span<std::uint8_t> buffer, std::uint32_t* returned) {
    // The size is narrowed to 32 bits; the transfers that streamSizes accepts fit.
    return platform::deviceControl(device.handle(), platform::kIoctlReadVideo, nullptr, 0, buffer.data(),
                                   static_cast<std::uint32_t>(buffer.size()), returned, -1);
}

}  // namespace linkwell
