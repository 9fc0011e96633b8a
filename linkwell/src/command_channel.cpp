/*
 * Sends commands to a device and reads its replies through two driver control requests.
 * writeCommand and readReply act on a Device that is already open. commandWithReply and
 * commandWithoutReply open the device for one index themselves, then write, pause and read or skip
 * the read.
 */
#include "command_channel.h"

#include "platform/device_socket.h"
#include "platform/device_wire.h"
#include "platform/pause.h"

namespace linkwell {

bool writeCommand(const Device& device, const CommandPacket& packet) {
    auto input = packet.input();
    return platform::deviceControl(device.handle(), platform::kIoctlWriteCommand, input.data(),
                                   static_cast<std::uint32_t>(input.size()), nullptr, 0, nullptr);
}

bool readReply(const Device& device, Reply& reply) {
    reply.fill(0);
    // The read request carries a header as its input, and the reply array is its output buffer.
    auto header = replyReadHeader();
    bool done = platform::deviceControl(device.handle(), platform::kIoctlReadReply, header.data(),
                                        static_cast<std::uint32_t>(header.size()), reply.data(),
                                        static_cast<std::uint32_t>(reply.size()), nullptr);
    if (!done) {
        reply.fill(0);  // a reply broken off halfway must not pass for data
    }
    return done;
}

Exchange commandWithReply(int index, const CommandPacket& packet, unsigned pauseMs, Reply& reply) {
    Device device(index);
    if (!device.valid()) {
        return Exchange::kNoDevice;
    }
    if (!writeCommand(device, packet)) {
        return Exchange::kWriteFailed;
    }
    platform::pauseMs(pauseMs);
    return readReply(device, reply) ? Exchange::kDone : Exchange::kReadFailed;
}

bool commandWithoutReply(int index, const CommandPacket& packet, unsigned pauseMs) {
    bool written = false;
    {
        Device device(index);
        if (!device.valid()) {
            return false;
        }
        written = writeCommand(device, packet);
    }
    platform::pauseMs(pauseMs);
    return written;
}

}  // namespace linkwell
