// The contrast stretch Refinex applies: the samples' range becomes 0 to 255.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace refinex {

// Spreads the samples linearly so that the smallest becomes 0 and the largest 255 (rounded to the
// nearest value). Samples that are all equal stay as they are.
void stretchContrast(std::span<std::uint8_t> samples);

// The number of sample bytes of a frame, or 0 when the arguments do not describe one (a size that is
// not positive, bits other than 8 or 24, more bytes than the address space holds).
std::size_t frameSampleBytes(std::int64_t width, std::int64_t height, std::int64_t bits);

// Processing is on when the variable's value is exactly "1" (null: unset).
bool processingSwitchedOn(const char* variableValue);

}  // namespace refinex
