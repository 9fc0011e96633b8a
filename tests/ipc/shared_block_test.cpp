/*
 * Tests platform::SharedBlock, a named block of memory backed by a file in the fixture's runtime
 * directory. openOrCreate returns the block still holding its file lock. created() tells whether
 * this call made the block, which then starts zero-filled. Every later open of the same name waits
 * until unlock() is called, even from the same process. The tests cover the single creator among
 * racing processes, increments made under the lock, removing the name so the next open starts
 * fresh, a waiter on a block whose name is removed, refused names and sizes, and openIn without
 * creation.
 */
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ipc_test_support.h"
#include "peer_protocol.h"
#include "platform/ipc/shared_block.h"

namespace {

using ipctest::IpcTest;
using platform::SharedBlock;

// Every open of one name passes this same size, because opening an existing block at another size
// is refused.
constexpr std::size_t kBlockSize = 4784;

// Any stat failure counts as absent, not only a missing file.
bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

using SharedBlockTest = IpcTest;

TEST_F(SharedBlockTest, FirstOpenCreatesZeroFilledBlockThatLaterOpensShare) {
    auto first = SharedBlock::openOrCreate("LinkwellAPISharedDataMap", kBlockSize);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->created());
    EXPECT_EQ(first->path(), runtimeDir() + "/LinkwellAPISharedDataMap");
    ASSERT_EQ(first->size(), kBlockSize);
    const auto* bytes = static_cast<const std::uint8_t*>(first->data());
    EXPECT_TRUE(std::all_of(bytes, bytes + kBlockSize, [](std::uint8_t b) { return b == 0; }));
    // Marks the last byte so the second handle can show that it maps the same bytes. The unlock
    // that follows is needed: without it the second open would wait for the lock this handle still
    // holds.
    static_cast<std::uint8_t*>(first->data())[kBlockSize - 1] = 0x5A;
    first->unlock();

    auto second = SharedBlock::openOrCreate("LinkwellAPISharedDataMap", kBlockSize);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->created());
    EXPECT_EQ(static_cast<const std::uint8_t*>(second->data())[kBlockSize - 1], 0x5A);
}

// Four peer processes run "block-attach" on the name "counted". Each adds to the first word 300
// times under the lock and reports through its exit code whether it created the block or opened
// it.
TEST_F(SharedBlockTest, ProcessesAgreeOnOneCreatorAndCountUnderTheLock) {
    constexpr int kProcesses = 4;
    constexpr int kRounds = 300;
    std::vector<pid_t> children;
    for (int i = 0; i < kProcesses; ++i) {
        children.push_back(ipctest::startPeer(
            {"block-attach", "counted", std::to_string(kBlockSize), std::to_string(kRounds)}));
        ASSERT_GT(children.back(), 0);
    }
    int creators = 0;
    for (pid_t child : children) {
        int code = ipctest::waitExit(child);
        EXPECT_TRUE(code == peer::kCreated || code == peer::kOpened) << code;
        creators += code == peer::kCreated ? 1 : 0;
    }
    EXPECT_EQ(creators, 1);

    auto block = SharedBlock::openOrCreate("counted", kBlockSize);
    ASSERT_TRUE(block);
    // The parent opens only after every child has exited, so the block already exists and this
    // open must not report creation.
    EXPECT_FALSE(block->created());
    const auto* words = static_cast<const std::uint32_t*>(block->data());
    // 4 × 300 = 1200 is reached only if no two processes ever read and wrote the word at the same
    // moment.
    EXPECT_EQ(words[0], static_cast<std::uint32_t>(kProcesses * kRounds));  // no increment was lost
    EXPECT_EQ(words[1], peer::kCreatorMark);
}

// removeName deletes the file name while the mapping stays usable. A second removal reports false,
// and the next open of the name creates a new, zeroed block.
TEST_F(SharedBlockTest, RemovedNameLetsTheNextOpenCreateAFreshBlock) {
    auto last = SharedBlock::openOrCreate("block", 64);
    ASSERT_TRUE(last);
    static_cast<std::uint8_t*>(last->data())[0] = 7;
    EXPECT_TRUE(last->removeName());
    EXPECT_FALSE(exists(last->path()));
    EXPECT_FALSE(last->removeName());                           // nothing left to remove
    EXPECT_EQ(static_cast<std::uint8_t*>(last->data())[0], 7);  // the mapping outlives the name
    last->unlock();

    auto next = SharedBlock::openOrCreate("block", 64);
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->created());
    EXPECT_EQ(static_cast<std::uint8_t*>(next->data())[0], 0);
}

// Whether /proc/locks shows a process blocked on a flock of the file with inode `inode`.
bool someoneWaitsForLockOf(ino_t inode) {
    std::ifstream locks("/proc/locks");
    std::string line;
    std::string suffix = ":" + std::to_string(inode) + " ";
    while (std::getline(locks, line)) {
        if (line.find("-> FLOCK") != std::string::npos && line.find(suffix) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The thread's open blocks on the lock held by `last`. The test waits until /proc/locks shows it
// waiting, then removes the name and unlocks. The latecomer must see that the file it locked has
// lost its name and create a new block. It must not attach to the removed one.
TEST_F(SharedBlockTest, OpenerWaitingOnARemovedBlockCreatesItAnew) {
    auto last = SharedBlock::openOrCreate("block", 64);
    ASSERT_TRUE(last);
    struct stat info {};
    ASSERT_EQ(::stat(last->path().c_str(), &info), 0);

    // Written only by the thread and read only after join(), so no other synchronisation is
    // needed.
    std::unique_ptr<SharedBlock> latecomer;
    std::thread opener([&] {
        latecomer = SharedBlock::openOrCreate("block", 64);
        if (latecomer) {
            // Released on the opener thread itself, the thread that holds the lock.
            latecomer->unlock();  // the thread that took the lock gives it back
        }
    });
    // Without this wait, the removal could happen before the thread starts its open, and the
    // waiting path would never run.
    ASSERT_TRUE(ipctest::eventually([&] { return someoneWaitsForLockOf(info.st_ino); }));
    // The last user leaves while the latecomer waits for the lock of the block being removed.
    static_cast<std::uint8_t*>(last->data())[0] = 7;
    ASSERT_TRUE(last->removeName());
    last->unlock();
    opener.join();

    ASSERT_TRUE(latecomer);
    EXPECT_TRUE(latecomer->created());
    EXPECT_EQ(static_cast<std::uint8_t*>(latecomer->data())[0], 0);
    EXPECT_TRUE(exists(latecomer->path()));
}

// Empty, dot, dot-dot and slash-containing names are refused, each with a message, and size zero
// is refused. Reopening "sized" with 32 bytes fails, and the message quotes the existing size, 16.
TEST_F(SharedBlockTest, RefusesBadNamesAndAnExistingBlockOfAnotherSize) {
    for (const char* name : {"", ".", "..", "a/b"}) {
        std::string error;
        EXPECT_FALSE(SharedBlock::openOrCreate(name, 16, &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    EXPECT_FALSE(SharedBlock::openOrCreate("empty", 0));

    auto block = SharedBlock::openOrCreate("sized", 16);
    ASSERT_TRUE(block);
    block->unlock();
    std::string error;
    EXPECT_FALSE(SharedBlock::openOrCreate("sized", 32, &error));
    EXPECT_NE(error.find("16"), std::string::npos) << error;
}

// With creation off, openIn fails for a missing name and opens an existing one without reporting
// creation.
TEST_F(SharedBlockTest, OpeningWithoutCreatingNeedsAnExistingBlock) {
    EXPECT_FALSE(SharedBlock::openIn(runtimeDir(), "missing", 16, false));
    auto made = SharedBlock::openOrCreate("present", 16);
    ASSERT_TRUE(made);
    made->unlock();
    auto opened = SharedBlock::openIn(runtimeDir(), "present", 16, false);
    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened->created());
}

}  // namespace
