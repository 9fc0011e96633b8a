/*
 * Checks platform::isReadableRange and isWritableRange against memory whose rights are known. The
 * cases are a stack array, a constant string, null, a low address, three mmap pages given
 * different protections with mprotect, the same pages after munmap, and a length that wraps the
 * address space.
 */
#include <array>
#include <cstdint>

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/memory_check.h"

namespace {

const char kConstantText[] = "read only";

TEST(MemoryCheck, OrdinaryBuffers) {
    std::array<std::uint8_t, 128> stackBuffer{};
    EXPECT_TRUE(platform::isWritableRange(stackBuffer.data(), stackBuffer.size()));
    EXPECT_TRUE(platform::isReadableRange(stackBuffer.data(), stackBuffer.size()));
    EXPECT_TRUE(platform::isReadableRange(kConstantText, sizeof(kConstantText)));
    EXPECT_FALSE(platform::isWritableRange(kConstantText, sizeof(kConstantText)));
    EXPECT_FALSE(platform::isReadableRange(nullptr, 1));
    EXPECT_FALSE(platform::isWritableRange(reinterpret_cast<void*>(std::uintptr_t{16}), 4));
}

// Three pages: readable-writable, inaccessible, read-only. Ranges that cross into the wrong page are
// refused; ranges inside the right ones are accepted.
TEST(MemoryCheck, RangesAcrossPagesOfDifferentRights) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    auto* base = static_cast<std::uint8_t*>(
        ::mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(base, MAP_FAILED);
    ASSERT_EQ(::mprotect(base + page, page, PROT_NONE), 0);
    ASSERT_EQ(::mprotect(base + 2 * page, page, PROT_READ), 0);

    EXPECT_TRUE(platform::isWritableRange(base, page));
    // One byte past the first page reaches the inaccessible one.
    EXPECT_FALSE(platform::isWritableRange(base, page + 1));
    // Eight bytes on each side of the boundary into the inaccessible page.
    EXPECT_FALSE(platform::isReadableRange(base + page - 8, 16));
    EXPECT_TRUE(platform::isReadableRange(base + 2 * page, page));
    EXPECT_FALSE(platform::isWritableRange(base + 2 * page, 1));

    ::munmap(base, 3 * page);
    // The same address must be refused now that it is unmapped.
    EXPECT_FALSE(platform::isReadableRange(base, 1));
}

TEST(MemoryCheck, WrapAroundIsRefused) {
    std::uint8_t byte = 0;
    // &byte plus SIZE_MAX runs past the end of the address space.
    EXPECT_FALSE(platform::isReadableRange(&byte, SIZE_MAX));
}

}  // namespace
