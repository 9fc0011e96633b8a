// The saturation formula for one colour, stated term by term in exact arithmetic, against which the
// table builder is checked: s = value · 0.01f (the exact value of the single-precision constant), o = 0
// when M = m and otherwise min(s, M / (M − m)), each component c becomes ⌊M − o·(M − c)⌋.
#pragma once

#include <array>
#include <cstdint>

namespace optiport_tables_test {

// Blue, green, red.
using Colour = std::array<int, 3>;

Colour referenceSaturatedColour(std::uint32_t value, Colour colour);

// How many entries of `table` (the saturation table of `value`) differ from the formula; the first few
// are described on standard error.
std::size_t countEntriesOffFormula(std::uint32_t value, const std::uint8_t* table);

}  // namespace optiport_tables_test
