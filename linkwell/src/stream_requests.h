// The driver requests of a stream on an open device: FIFO reset, stream start, bulk video read, stream
// stop.
#pragma once

#include <cstdint>
#include <span>

#include "device_table.h"

namespace linkwell {

// Command 5: data byte 2 is 1 before a stream starts, 0 after an extended capture ends.
bool resetFifo(const Device& device, bool beforeStream);

// The nine-word stream request: 3, line width, lines per frame + 4, bytes per pixel, 0, frames per
// transfer, firmware version, 0, 0.
bool startStream(const Device& device, std::uint32_t width, std::uint32_t height, std::uint32_t bytesPerPixel,
                 std::uint32_t framesPerTransfer, std::uint32_t firmwareVersion);

bool stopStream(const Device& device);

// Reads one transfer into `buffer`; waits as long as the camera takes. The count of bytes delivered goes
// to *returned.
bool readTransfer(const Device& device, std::span<std::uint8_t> buffer, std::uint32_t* returned);

}  // namespace linkwell
