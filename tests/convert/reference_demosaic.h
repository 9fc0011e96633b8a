// A direct, unoptimised statement of the Bayer demosaic rules, pixel by pixel, against which the
// library's demosaic is checked.
#pragma once

#include <cstddef>

#include "test_frames.h"

namespace convert_test {

// B, G, R output of an RGGB mosaic of width × height (both at least 2), bottom row first.
Bytes referenceDemosaic(const Bytes& mosaic, std::size_t width, std::size_t height);

}  // namespace convert_test
