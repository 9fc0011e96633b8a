// The flash memory and its controller, without packets: erase and status, programming, bounds, faults.
#include "camsim/flash_memory.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "camsim_requests.h"

namespace camsim {
namespace {

using test::Bytes;
using test::PrintTo;

// Every block filled with a pattern of its own, so that an erase or a write in the wrong place shows.
FlashImage patternedImage() {
    // Each byte is 7 * index + block number, modulo 256, so a block that is overwritten, erased or
    // confused with another no longer matches its pattern.
    FlashImage image;
    for (std::size_t b = 0; b < image.size(); ++b) {
        for (std::size_t i = 0; i < kFlashBlockSize; ++i) {
            image[b][i] = static_cast<std::uint8_t>(i * 7 + b);
        }
    }
    return image;
}

// Copies `count` bytes from `offset`; callers keep the range inside the block.
Bytes blockBytes(const FlashMemory& flash, std::uint32_t block, std::size_t offset, std::size_t count) {
    const FlashBlock& bytes = flash.image()[block];
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                 bytes.begin() + static_cast<std::ptrdiff_t>(offset + count));
}

bool allErased(const FlashBlock& block) {
    return std::all_of(block.begin(), block.end(), [](std::uint8_t b) { return b == kErasedFlashByte; });
}

class FlashMemoryTest : public ::testing::Test {
protected:
    // `pattern` is declared first, so it is built before `flash` is constructed from it; tests
    // compare flash.image() against it after changes.
    FlashImage pattern = patternedImage();
    FlashMemory flash{pattern};
};

TEST_F(FlashMemoryTest, EraseOfOneBlockLeavesTheOthersAndReportsTheBlockNumber) {
    ASSERT_TRUE(flash.startErase(1));
    // A completed erase answers its poll with the block number.
    EXPECT_EQ(flash.pollStatus(1), 1);
    EXPECT_TRUE(allErased(flash.image()[1]));
    EXPECT_EQ(flash.image()[0], pattern[0]);
    EXPECT_EQ(flash.image()[2], pattern[2]);
}

TEST_F(FlashMemoryTest, ReadyFlashReportsThePolledBlock) {
    EXPECT_EQ(flash.pollStatus(0), 0);
    EXPECT_EQ(flash.pollStatus(2), 2);
    // Only blocks 0 to 2 exist, so polling block 3 gives no status.
    EXPECT_EQ(flash.pollStatus(3), std::nullopt);
}

TEST_F(FlashMemoryTest, ProgrammingOnlyClearsBitsUntilTheNextErase) {
    ASSERT_TRUE(flash.startErase(2));
    ASSERT_TRUE(flash.program(2, 100, Bytes{0xF0, 0x3C}));
    // Programming ANDs the new bytes into the old ones: 0xFF & 0xF0 = 0xF0 and then 0xF0 & 0x0F =
    // 0x00, while 0x3C & 0xFF stays 0x3C. Bytes 99 and 102 keep their erased 0xFF.
    ASSERT_TRUE(flash.program(2, 100, Bytes{0x0F, 0xFF}));  // over unerased bytes: old AND new
    EXPECT_EQ(blockBytes(flash, 2, 99, 4), (Bytes{0xFF, 0x00, 0x3C, 0xFF}));
    ASSERT_TRUE(flash.startErase(2));
    // After a new erase, the same 0x0F is stored exactly.
    ASSERT_TRUE(flash.program(2, 100, Bytes{0x0F}));
    EXPECT_EQ(blockBytes(flash, 2, 100, 1), Bytes{0x0F});
}

TEST_F(FlashMemoryTest, BusyEraseAnswersBusyForTheArmedPollsAndBlocksWrites) {
    // The next erase stays busy for three polls. During those polls, the block keeps its old
    // content, and both programming and a second erase are refused.
    flash.holdNextEraseBusy(3);
    ASSERT_TRUE(flash.startErase(0));
    for (int poll = 0; poll < 3; ++poll) {
        EXPECT_EQ(flash.pollStatus(0), kEraseBusyStatus) << poll;
        EXPECT_EQ(flash.image()[0], pattern[0]) << "erased before the erase completed";
        EXPECT_FALSE(flash.program(0, 0, Bytes{0})) << "written while busy";
        EXPECT_FALSE(flash.startErase(1)) << "a second erase while busy";
    }
    EXPECT_EQ(flash.pollStatus(0), 0);
    EXPECT_TRUE(allErased(flash.image()[0]));
    EXPECT_TRUE(flash.program(0, 0, Bytes{0}));

    // The busy fault is armed once, so this erase completes at its first poll.
    ASSERT_TRUE(flash.startErase(0));  // the fault was used up
    EXPECT_EQ(flash.pollStatus(0), 0);
}

TEST_F(FlashMemoryTest, FailedEraseKeepsTheBlockAndReportsBitFiveUntilTheNextErase) {
    flash.failNextErase();
    ASSERT_TRUE(flash.startErase(1));
    // A failed erase keeps reporting failure on every poll until the next erase.
    EXPECT_EQ(flash.pollStatus(1), kEraseFailedStatus);
    EXPECT_EQ(flash.pollStatus(1), kEraseFailedStatus);
    EXPECT_EQ(flash.image()[1], pattern[1]);

    ASSERT_TRUE(flash.startErase(1));
    EXPECT_EQ(flash.pollStatus(1), 1);
    EXPECT_TRUE(allErased(flash.image()[1]));
}

TEST_F(FlashMemoryTest, BusyThenFailedWhenBothFaultsAreArmed) {
    flash.holdNextEraseBusy(1);
    flash.failNextErase();
    ASSERT_TRUE(flash.startErase(2));
    EXPECT_EQ(flash.pollStatus(2), kEraseBusyStatus);
    // With both faults armed, the busy polls come first, and then the failure; the block is never
    // erased.
    EXPECT_EQ(flash.pollStatus(2), kEraseFailedStatus);
    EXPECT_EQ(flash.image()[2], pattern[2]);
}

TEST_F(FlashMemoryTest, RevisionCountsChangesOnly) {
    // A read, an empty program, a poll, a refused program and a failed erase leave the revision
    // unchanged. A completed erase and a non-empty program raise it.
    std::uint64_t start = flash.revision();
    Bytes out(64);
    ASSERT_TRUE(flash.read(0, 0, out));
    ASSERT_TRUE(flash.program(0, 0, Bytes{}));
    ASSERT_TRUE(flash.pollStatus(0));
    EXPECT_FALSE(flash.program(3, 0, Bytes{1}));
    EXPECT_EQ(flash.revision(), start);

    flash.failNextErase();
    ASSERT_TRUE(flash.startErase(0));
    EXPECT_EQ(flash.revision(), start) << "a failed erase changes nothing";
    ASSERT_TRUE(flash.startErase(0));
    EXPECT_GT(flash.revision(), start);
    std::uint64_t erased = flash.revision();
    ASSERT_TRUE(flash.program(0, 0, Bytes{1}));
    EXPECT_GT(flash.revision(), erased);
}

struct BoundsCase {
    const char* name;
    std::uint32_t block;
    std::uint32_t offset;
    std::size_t size;
    bool accepted;
};

class FlashBoundsTest : public ::testing::TestWithParam<BoundsCase> {};

// Reads and writes take the same bounds; a refused one changes nothing and hands out nothing.
TEST_P(FlashBoundsTest, TransfersStayInsideTheirBlock) {
    // A transfer is accepted only for blocks 0 to 2 and when offset + size is at most
    // kFlashBlockSize. The output is prefilled with 0x11 so that a refused read shows it wrote
    // nothing.
    const BoundsCase& c = GetParam();
    FlashMemory flash(erasedFlashImage());
    Bytes data(c.size, 0x5A);
    EXPECT_EQ(flash.program(c.block, c.offset, data), c.accepted);
    Bytes out(c.size, 0x11);
    EXPECT_EQ(flash.read(c.block, c.offset, out), c.accepted);
    // On erased flash, 0x5A ANDed into 0xFF is 0x5A, so an accepted read returns exactly the bytes
    // programmed.
    EXPECT_EQ(out, c.accepted ? data : Bytes(c.size, 0x11));
    if (!c.accepted) {
        EXPECT_EQ(flash.image(), erasedFlashImage());
    }
}

// An empty transfer exactly at the block end is accepted, but one byte further is refused.
INSTANTIATE_TEST_SUITE_P(
    Flash, FlashBoundsTest,
    ::testing::Values(BoundsCase{"StartOfBlock", 0, 0, 51, true},
                      BoundsCase{"EndsAtTheLastByte", 2, kFlashBlockSize - 51, 51, true},
                      BoundsCase{"LastReadOfTheLargestTransfer", 1, kFlashBlockSize - 64, 64, true},
                      BoundsCase{"OneBytePastTheEnd", 2, kFlashBlockSize - 50, 51, false},
                      BoundsCase{"EmptyAtTheEnd", 0, kFlashBlockSize, 0, true},
                      BoundsCase{"EmptyPastTheEnd", 0, kFlashBlockSize + 1, 0, false},
                      BoundsCase{"OffsetFarBeyond", 0, 0xFFFF, 1, false},
                      BoundsCase{"BlockThree", 3, 0, 1, false}),
    test::caseName<BoundsCase>);

TEST(FlashMemoryReplace, FillsTheRestErasedAndRefusesWhatDoesNotFit) {
    FlashMemory flash(patternedImage());
    ASSERT_TRUE(flash.replaceBlock(1, Bytes{1, 2, 3}));
    // Data shorter than the block fills the rest of the block with the erased value.
    EXPECT_EQ(blockBytes(flash, 1, 0, 4), (Bytes{1, 2, 3, 0xFF}));
    EXPECT_TRUE(std::all_of(flash.image()[1].begin() + 3, flash.image()[1].end(),
                            [](std::uint8_t b) { return b == kErasedFlashByte; }));

    FlashImage before = flash.image();
    // Data one byte longer than a block, or any data for block 3, is refused and leaves the image
    // unchanged. Data exactly one block long is accepted.
    EXPECT_FALSE(flash.replaceBlock(1, Bytes(kFlashBlockSize + 1, 0)));
    EXPECT_FALSE(flash.replaceBlock(3, Bytes{1}));
    EXPECT_EQ(flash.image(), before);
    EXPECT_TRUE(flash.replaceBlock(0, Bytes(kFlashBlockSize, 0)));
}

}  // namespace
}  // namespace camsim
