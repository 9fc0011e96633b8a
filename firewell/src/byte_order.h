// Register contents travel on the bus most significant byte first; the host keeps them in its own order.
#pragma once

#include <cstdint>

namespace firewell {

// The value with its byte order reversed: bus order to host order and back.
constexpr std::uint32_t invertQuadlet(std::uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) | (value << 24);
}

}  // namespace firewell
