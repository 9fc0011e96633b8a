// The process-wide declarations of saturation tables: a declared table answers the value it holds until
// it is withdrawn; any other address is unknown.
#include <array>
#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include "platform/saturation_declaration.h"

namespace {

TEST(SaturationDeclaration, ATableAnswersItsLatestValueUntilWithdrawn) {
    // Two one-byte arrays give two distinct addresses; their contents never matter, since tables
    // are known by address.
    const std::uint8_t table[1] = {};
    const std::uint8_t other[1] = {};
    EXPECT_EQ(platform::declaredSaturation(table), std::nullopt);
    ASSERT_TRUE(platform::declareSaturationTable(table, 150));
    EXPECT_EQ(platform::declaredSaturation(table), 150U);
    EXPECT_EQ(platform::declaredSaturation(other), std::nullopt) << "only the declared address is known";
    // Declaring the same address again replaces its value; 0 is still a value, distinct from the
    // nullopt of an unknown table.
    ASSERT_TRUE(platform::declareSaturationTable(table, 0));
    EXPECT_EQ(platform::declaredSaturation(table), 0U) << "a rebuilt table holds its new value";
    platform::withdrawSaturationTable(table);
    EXPECT_EQ(platform::declaredSaturation(table), std::nullopt);
    platform::withdrawSaturationTable(table);  // twice is harmless
}

TEST(SaturationDeclaration, NoTableIsNeverDeclared) {
    EXPECT_FALSE(platform::declareSaturationTable(nullptr, 150));
    EXPECT_EQ(platform::declaredSaturation(nullptr), std::nullopt);
}

// The number of slots is not known here, so declaring goes on until one is refused, with 16 as the
// cap. The refused table must then be unknown.
TEST(SaturationDeclaration, WhenEverySlotIsTakenANewTableStaysUnknown) {
    std::array<std::uint8_t, 16> tables{};
    std::size_t declared = 0;
    while (declared < tables.size() && platform::declareSaturationTable(&tables[declared], 200)) {
        ++declared;
    }
    ASSERT_LT(declared, tables.size()) << "the slots never ran out";
    EXPECT_EQ(platform::declaredSaturation(&tables[declared]), std::nullopt);
    platform::withdrawSaturationTable(&tables[0]);
    EXPECT_TRUE(platform::declareSaturationTable(&tables[declared], 200)) << "a withdrawn slot is free again";
    EXPECT_EQ(platform::declaredSaturation(&tables[declared]), 200U);
    // Every table is withdrawn, declared or not, so no declaration outlives this test.
    for (std::uint8_t& table : tables) {
        platform::withdrawSaturationTable(&table);
    }
}

}  // namespace
