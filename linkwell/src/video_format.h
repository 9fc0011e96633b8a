// The checks of a scan area and of a camera window against a format entry (pure).
#pragma once

#include <cstdint>

#include "linkwell/records.h"

namespace linkwell {

enum class ScanAreaCheck { Accepted, FixedFormat, OutOfBounds, WrongUnit };

// A partial format takes an area inside its maximum size whose position and size are multiples of its
// units; a fixed format takes none (its whole picture is used).
ScanAreaCheck checkScanArea(const FormatEntry& format, std::uint32_t left, std::uint32_t top,
                            std::uint32_t width, std::uint32_t height);

// The window the camera is programmed with: inside the maximum size, at least 32 × 16, width a multiple
// of 4 and height of 2.
bool windowAcceptable(const FormatEntry& format, std::int32_t left, std::int32_t top, std::int32_t width,
                      std::int32_t height);

}  // namespace linkwell
