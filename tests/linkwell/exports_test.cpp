// The shared library exports exactly Linkwell's named exports, and the ordinal table the front binds
// by is complete and consistent.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "linkwell/ordinals.h"
#include "test_support.h"

namespace {

TEST(Exports, OrdinalTableIsOneToThirtyWithDistinctNames) {
    std::set<std::string> names;
    for (int i = 0; i < LINKWELL_ORDINAL_COUNT; ++i) {
        EXPECT_EQ(g_LinkwellOrdinals[i].nOrdinal, i + 1);
        names.insert(g_LinkwellOrdinals[i].szExport);
    }
    for (const char* named : g_LinkwellNamedExports) {
        names.insert(named);
    }
    EXPECT_EQ(names.size(), std::size_t{LINKWELL_ORDINAL_COUNT + LINKWELL_NAMED_EXPORT_COUNT});
    EXPECT_STREQ(g_LinkwellOrdinals[21].szExport, "SendI2C");
}

TEST(Exports, SharedLibraryExportsExactlyTheNamedExports) {
    std::set<std::string> expected;
    for (const auto& entry : g_LinkwellOrdinals) {
        expected.insert(entry.szExport);
    }
    for (const char* named : g_LinkwellNamedExports) {
        expected.insert(named);
    }
    EXPECT_EQ(testsupport::definedDynamicSymbols(LINKWELL_SHARED_LIBRARY), expected);
}

}  // namespace
