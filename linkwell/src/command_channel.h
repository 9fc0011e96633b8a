// The command channel on an open device: command writes and 64-byte reply reads through the camera
// driver's two requests, with the fixed pause between them.
#pragma once

#include <array>
#include <cstdint>

#include "device_table.h"
#include "packets.h"

namespace linkwell {

using Reply = std::array<std::uint8_t, kReplySize>;

// Pauses between a command write and its reply read, in milliseconds.
inline constexpr unsigned kCommandPauseMs = 100;
inline constexpr unsigned kIdentPauseMs = 50;

bool writeCommand(const Device& device, const CommandPacket& packet);

// Reads one reply into `reply`. The reply is zeroed first, so a failed read leaves zeros behind.
bool readReply(const Device& device, Reply& reply);

// Opens the device of `index`, writes the packet, pauses, reads the reply and closes the device. The
// reply is untouched when there is no device or the write fails, and zeroed when the read fails.
enum class Exchange { kNoDevice, kWriteFailed, kReadFailed, kDone };
Exchange commandWithReply(int index, const CommandPacket& packet, unsigned pauseMs, Reply& reply);

// Opens the device of `index`, writes the packet, closes the device and pauses. Returns the write's
// result; the pause is made whether the write succeeded or not, but not when there is no device.
bool commandWithoutReply(int index, const CommandPacket& packet, unsigned pauseMs);

}  // namespace linkwell
