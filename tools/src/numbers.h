// Strict parsing of the numbers given on the command line: nothing but the number, no sign, no
// overflow.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace cameratool {

// A decimal number, or a hexadecimal one after "0x", that fits 32 bits.
std::optional<std::uint32_t> parseUnsigned(std::string_view text);

// A positive decimal number of seconds, at most `limit`.
std::optional<double> parseSeconds(std::string_view text, double limit);

}  // namespace cameratool
