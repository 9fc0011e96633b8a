#include "control_frame_io.h"

#include <array>

#include "control_protocol.h"
#include "platform/device_wire.h"

namespace camsim {

std::optional<std::vector<std::uint8_t>> receiveControlPayload(int fd, int timeoutMs) {
    std::array<std::uint8_t, kControlLengthSize> length{};
    if (!platform::receiveAll(fd, length.data(), length.size(), timeoutMs)) {
        return std::nullopt;
    }
    std::optional<std::uint32_t> payloadLength = decodeControlLength(length);
    if (!payloadLength) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> payload(*payloadLength);
    if (!payload.empty() && !platform::receiveAll(fd, payload.data(), payload.size(), timeoutMs)) {
        return std::nullopt;
    }
    return payload;
}

}  // namespace camsim
