#include "table_memory.h"

#include <sys/mman.h>

#include "platform/saturation_declaration.h"

namespace optiport::tables {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

void TableMemoryRelease::operator()(std::uint8_t* table) const {
    // Whatever the memory was declared to hold, it holds nothing once it is given back.
    platform::withdrawSaturationTable(table);
    ::munmap(table, bytes);
}

TableMemory allocateTableMemory(std::size_t bytes) {
    // Map a huge page more than needed and give back the parts before and after the aligned range.
    const std::size_t mapped = bytes + kHugePage;
    void* block = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
        return TableMemory(nullptr, TableMemoryRelease{bytes});
    }
    auto* start = static_cast<std::uint8_t*>(block);
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    const std::size_t head = (kHugePage - address % kHugePage) % kHugePage;
    if (head > 0) {
        ::munmap(start, head);
    }
    const std::size_t tail = mapped - head - bytes;
    if (tail > 0) {
        ::munmap(start + head + bytes, tail);
    }
    ::madvise(start + head, bytes, MADV_HUGEPAGE);
    return TableMemory(start + head, TableMemoryRelease{bytes});
}

}  // namespace optiport::tables
