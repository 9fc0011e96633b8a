// Frames and saturation tables shared by the conversion tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert/row_kernels.h"

namespace convert_test {

using Bytes = std::vector<std::uint8_t>;

// Bytes drawn from a fixed-seed generator, so failures repeat.
Bytes randomBytes(std::size_t count, std::uint32_t seed);

// Destination rows, counted as stored (row 0 first), `rowBytes` bytes each.
Bytes rowOf(const Bytes& frame, std::size_t rowBytes, std::size_t row);

// A saturation table of 3 bytes per colour index (B << 16) | (G << 8) | R.
struct SaturationTable {
    enum class Kind { identity, scrambled };
    static const Bytes& get(Kind kind);
    // The entry the scrambled table holds for (b, g, r): every component depends on all three.
    static void scrambledEntry(unsigned b, unsigned g, unsigned r, std::uint8_t* entry);
};

// The kernel sets under test: every set this processor runs, then the scalar code alone (null).
std::vector<const linkwell::convert::detail::RowKernels*> kernelSetsUnderTest();
std::string kernelSetName(const linkwell::convert::detail::RowKernels* kernels);
std::string kernelSetTestName(
    const ::testing::TestParamInfo<const linkwell::convert::detail::RowKernels*>& test);

}  // namespace convert_test
