// The value commands a simulated camera received (command code 8, 18 or 28, feature identifier, value),
// in order: how the viewer's tests see which requests reached the camera.
#pragma once

#include <cstdint>
#include <vector>

#include "camsim/simulator.h"

namespace orvista::test {

struct Sent {
    int command;
    std::uint32_t id;
    std::uint32_t value;
    bool operator==(const Sent&) const = default;
};

inline std::vector<Sent> valueCommands(const camsim::SimulatedCamera& camera) {
    constexpr std::uint32_t kWriteCommand = 0x222050;
    std::vector<Sent> sent;
    for (const auto& request : camera.requests()) {
        const auto& in = request.input;  // an 8-byte pipe header, then the command's 8 bytes
        if (request.code == kWriteCommand && in.size() == 16 && (in[9] == 8 || in[9] == 18 || in[9] == 28)) {
            sent.push_back({in[9], static_cast<std::uint32_t>(in[10] << 8 | in[11]),
                            static_cast<std::uint32_t>(in[12] << 8 | in[13])});
        }
    }
    return sent;
}

}  // namespace orvista::test
