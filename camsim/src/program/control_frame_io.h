// Receiving and sending one frame of the control protocol (control_protocol.h) on a connected socket,
// each bounded in time as a whole: a peer that trickles its bytes or stops reading cannot hold the other
// side longer than the bound.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace camsim {

// The payload of the next frame on `fd`; nullopt when the peer closes, announces a payload above the
// limit, or has not sent the whole frame `timeoutMs` after the call.
std::optional<std::vector<std::uint8_t>> receiveControlPayload(int fd, int timeoutMs);

// Sends the whole frame; false when the peer goes away or has not taken all of it `timeoutMs` after the
// call.
bool sendControlFrame(int fd, const std::vector<std::uint8_t>& frame, int timeoutMs);

}  // namespace camsim
