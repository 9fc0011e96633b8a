// Memory for the saturation table. The read thread looks up one entry of its 48 MiB for every pixel of
// a colour frame, scattered over the whole table, so the table asks the kernel for 2 MiB pages: a few
// dozen TLB entries then cover it instead of twelve thousand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace optiport::tables {

struct TableMemoryRelease {
    std::size_t bytes = 0;
    void operator()(std::uint8_t* table) const;
};
using TableMemory = std::unique_ptr<std::uint8_t, TableMemoryRelease>;

// `bytes` of zeroed memory aligned to 2 MiB, with huge pages requested (the kernel may decline them; the
// memory serves all the same). Empty when the memory cannot be had.
TableMemory allocateTableMemory(std::size_t bytes);

}  // namespace optiport::tables
