// A shared block whose file is cut short or left at a wrong size: the processes that use it go on (no
// SIGBUS), and a file at a wrong size that nobody uses is replaced.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ipc_test_support.h"
#include "platform/ipc/shared_block.h"

namespace {

using ipctest::IpcTest;
using platform::SharedBlock;

constexpr std::size_t kBlockSize = 4784;

using SharedBlockTruncation = IpcTest;

// Returns -1 when stat fails, so a missing file never equals the expected size.
off_t fileSize(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

// Releases the lock right after opening, so one process can hold several handles to "block" at
// once. A failed open returns null.
std::unique_ptr<SharedBlock> openBlock() {
    auto block = SharedBlock::openOrCreate("block", kBlockSize);
    if (block) {
        block->unlock();
    }
    return block;
}

TEST_F(SharedBlockTruncation, ABlockCutShortWhileInUseReadsZerosAndStaysShared) {
    auto first = openBlock();
    auto second = openBlock();
    ASSERT_TRUE(first && second);
    // volatile makes each later read go to the mapping, instead of reusing the values just
    // written.
    auto* bytes = static_cast<volatile std::uint8_t*>(first->data());
    bytes[0] = 1;
    bytes[kBlockSize - 1] = 2;
    // Both handles still map all 4784 bytes when the file is cut to zero length.
    ASSERT_EQ(::truncate(first->path().c_str(), 0), 0);  // another process of the user cuts the file

    // Reading a mapped page beyond the end of its file normally raises SIGBUS. Here the read must
    // return zero, and the next check expects the file back at full size.
    EXPECT_EQ(bytes[kBlockSize - 1], 0) << "the lost part reads as zeros, without SIGBUS";
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(fileSize(first->path()), static_cast<off_t>(kBlockSize)) << "the file is grown back";
    static_cast<volatile std::uint8_t*>(second->data())[100] = 9;
    // A write through the second handle seen through the first shows that both still map one
    // shared block.
    EXPECT_EQ(bytes[100], 9) << "both mappings still share the block";
}

// The file is cut to 16 bytes while `user` is still open. The next open must grow it back, report
// that it opened rather than created the block, and keep the surviving byte 7.
TEST_F(SharedBlockTruncation, AFileAtAWrongSizeIsGrownBackWhileInUse) {
    auto user = openBlock();
    ASSERT_TRUE(user);
    static_cast<std::uint8_t*>(user->data())[0] = 7;
    ASSERT_EQ(::truncate(user->path().c_str(), 16), 0);

    auto opener = openBlock();
    ASSERT_TRUE(opener) << "the block is still in use: it is opened, not refused";
    EXPECT_FALSE(opener->created());
    EXPECT_EQ(fileSize(opener->path()), static_cast<off_t>(kBlockSize));
    EXPECT_EQ(static_cast<const std::uint8_t*>(opener->data())[0], 7) << "what was left of it is kept";
}

// Each size is tried in turn: 0, 100 and 2 × 4784. The inner scope destroys the only handle before
// the file is cut, so nothing uses the block, and the next open must create it anew with zeros.
TEST_F(SharedBlockTruncation, AFileAtAWrongSizeThatNobodyUsesIsReplaced) {
    for (off_t size : {off_t{0}, off_t{100}, static_cast<off_t>(2 * kBlockSize)}) {
        SCOPED_TRACE(size);
        const std::string path = runtimeDir() + "/block";
        {
            auto left = openBlock();  // a user that is gone now
            ASSERT_TRUE(left);
            static_cast<std::uint8_t*>(left->data())[0] = 7;
        }
        ASSERT_EQ(::truncate(path.c_str(), size), 0);

        auto block = openBlock();
        ASSERT_TRUE(block);
        EXPECT_TRUE(block->created()) << "a new block replaces the stale one";
        EXPECT_EQ(fileSize(path), static_cast<off_t>(kBlockSize));
        EXPECT_EQ(static_cast<const std::uint8_t*>(block->data())[0], 0);
        // Removes the name so that each round's first open starts with no file.
        ASSERT_TRUE(block->removeName());
    }
}

}  // namespace
