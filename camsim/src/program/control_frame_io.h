// Receiving one frame of the control protocol (control_protocol.h) from a connected socket.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace camsim {

// The payload of the next frame on `fd`; nullopt when the peer closes, announces a payload above the
// limit, or leaves `timeoutMs` without sending what it owes.
std::optional<std::vector<std::uint8_t>> receiveControlPayload(int fd, int timeoutMs);

}  // namespace camsim
