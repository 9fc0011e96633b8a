// The saturation table's memory: the whole requested range is there, zeroed and on a 2 MiB boundary,
// whatever the alignment of the mapping the kernel handed out first.
#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/saturation_declaration.h"
#include "tables/table_builders.h"
#include "tables/table_memory.h"

namespace {

using optiport::tables::allocateTableMemory;
using optiport::tables::TableMemory;

TEST(TableMemory, WholeRangeIsZeroedWritableAndAlignedToTwoMebibytes) {
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    // Several blocks at once, so that not every one can start on a huge page by chance.
    std::vector<TableMemory> blocks;
    for (std::size_t bytes : {optiport::tables::kSaturationTableBytes, kHugePage + 4096, std::size_t{4096}}) {
        blocks.push_back(allocateTableMemory(bytes));
        std::uint8_t* table = blocks.back().get();
        ASSERT_NE(table, nullptr) << bytes;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(table) % kHugePage, 0u) << bytes;
        for (std::size_t at : {std::size_t{0}, bytes / 2, bytes - 1}) {
            EXPECT_EQ(table[at], 0) << bytes << " at " << at;
            table[at] = 0xA5;
            EXPECT_EQ(table[at], 0xA5);
        }
    }
}

TEST(TableMemory, MemoryGivenBackIsNoLongerDeclaredAsASaturationTable) {
    TableMemory table = allocateTableMemory(4096);
    ASSERT_NE(table, nullptr);
    const std::uint8_t* address = table.get();
    ASSERT_TRUE(platform::declareSaturationTable(address, 150));
    table.reset();
    EXPECT_EQ(platform::declaredSaturation(address), std::nullopt);
}

}  // namespace
