// Turns the camera API's pictures right side up: its rows come bottom row first without padding, a
// GStreamer video frame wants the top row first with its own row stride. Pure, no I/O.
#pragma once

#include <cstddef>
#include <cstdint>

namespace optiportgst {

// Copies `rows` rows of `rowBytes` bytes from the bottom-up picture `bottomUp` to `topDown`, whose
// rows start `stride` bytes apart (at least `rowBytes`).
void copyRowsFlipped(const std::uint8_t* bottomUp, std::size_t rowBytes, std::size_t rows,
                     std::uint8_t* topDown, std::size_t stride);

}  // namespace optiportgst
