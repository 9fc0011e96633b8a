// The entries of the saturation table computed from the colour instead of read: the same bytes that the
// camera API front's table builder writes for the same value, in integer arithmetic.
//
// The table of value v maps each colour to: with s = v · 0.01f (single precision, 0.0099999998), M and m
// the largest and smallest component, o = 0 when M = m and otherwise min(s, M / (M − m)), each component
// c becomes ⌊M − o·(M − c)⌋, exactly. Since M − c ≥ 0, taking the smaller of the two factors gives the
// larger of the two results, and the floor of a maximum is the maximum of the floors, so for M > m
//     c′ = max(M − ⌈s·(M − c)⌉, ⌊M·(c − m) / (M − m)⌋)                 (scaled, stretched)
// and c′ = M for a grey (M = m), which the scaled term alone gives. Both terms are whole-number work:
//   - ⌈s·d⌉ = ⌈v·d / 100⌉ for d = 0 to 255: s is v/100 less v · 0.24 / 2^30, which moves v·d / 100 by
//     less than 0.002 (v ≤ 25501), too little to cross a whole number from a fraction of at least 1/100,
//     and just enough to leave a whole number as its own ceiling;
//   - the stretched term is M for the largest component and 0 for the smallest; only the middle one
//     needs the division.
// For v below 100, s < 1 and the scaled term is never below the stretched one. From 25501 on, s exceeds
// 255 ≥ M / (M − m): every colour with two different components is stretched and the table no longer
// changes with the value, so larger values are taken as 25501.
#pragma once

#include <cstdint>

#include "convert/row_kernels.h"

namespace linkwell::convert::detail {

// The saturation value split as the computation uses it (capped at 25501).
SaturationSteps saturationSteps(std::uint32_t value);

// Writes the saturated colour of (b, g, r) to out[0..2] as B, G, R.
void saturateColour(const SaturationSteps& steps, unsigned b, unsigned g, unsigned r, std::uint8_t* out);

}  // namespace linkwell::convert::detail
