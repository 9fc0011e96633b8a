// Which saturation tables of this process are known to hold the table of a given saturation value. The
// camera API front builds the 48 MiB table that the USB library's colour conversion reads for every pixel;
// it declares the table here with the value it was built for, and withdraws the declaration before it
// rebuilds or frees it. The conversion may then compute the entries of a declared table instead of reading
// them: the results are the same bytes, without the table's memory traffic. A table nobody declared (a
// caller's own) is unknown and is always read.
//
// The declarations are process-wide: this layer is the one library that all of ours share.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// Declares that `table` holds the saturation table of `value` until it is withdrawn. False when no more
// tables can be declared (the table then stays unknown, which is always safe).
bool declareSaturationTable(const void* table, std::uint32_t value);

// Withdraws the declaration of `table`, if any.
void withdrawSaturationTable(const void* table);

// The value `table` was declared with; nothing when it is not declared.
std::optional<std::uint32_t> declaredSaturation(const void* table);

}  // namespace platform
