// The guard of the exported functions: a body's result passes through unchanged, and whatever the body
// throws becomes the failure value the export names, never an exception for the C caller.
#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "platform/export_guard.h"

namespace {

using platform::guarded;

TEST(ExportGuard, PassesTheBodysResultThrough) {
    EXPECT_EQ(guarded(0, []() -> std::int32_t { return 3; }), 3);
    EXPECT_EQ(guarded(0, []() -> std::uint32_t { return 2048; }), 2048u);
    EXPECT_EQ(guarded(7, []() -> std::int32_t { return 0; }), 0);  // the failure value only replaces a throw
}

TEST(ExportGuard, AnswersTheFailureValueForAnythingThrown) {
    static_assert(noexcept(guarded(0, []() -> int { throw 1; })));
    EXPECT_EQ(guarded(7, []() -> std::int32_t { throw std::bad_alloc(); }), 7);
    EXPECT_EQ(
        guarded(0, []() -> std::int32_t { return static_cast<std::int32_t>(std::vector<int>().at(1)); }), 0);
    EXPECT_EQ(guarded(2u, []() -> std::uint32_t { throw 42; }), 2u);  // not derived from std::exception
}

TEST(ExportGuard, ResultlessBodyRunsAndItsExceptionIsDropped) {
    std::vector<int> done;
    guarded([&] { done.push_back(1); });
    EXPECT_NO_THROW(guarded([&] {
        done.push_back(2);
        throw std::runtime_error("stopped");
    }));
    EXPECT_EQ(done, (std::vector<int>{1, 2}));
}

}  // namespace
