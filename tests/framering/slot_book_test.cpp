/*
 * Checks SlotBook, which tracks a ring's slots by index: one slot is landing, and each other slot
 * is either held or free. handOverLanded marks the landing slot held and moves landing to the slot
 * that has been free longest. If no slot is free, it counts a drop and leaves landing where it
 * was. release turns a held slot free again, queued behind slots freed before it. Each case runs a
 * sequence of these calls and checks the resulting indices, held count and drop count.
 */
#include "framering/slot_book.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace framering {
namespace {

TEST(SlotBook, HandsTheLandingSlotOverAndLandsNextInTheLongestFreeSlot) {
    SlotBook book(4);
    EXPECT_EQ(book.landing(), 0u);
    struct Step {
        std::size_t landed;
        std::size_t nextLanding;
    };
    // With four slots, slots 1, 2 and 3 start free in index order, so each hand-over lands next in
    // the following index.
    for (const Step expected : {Step{0, 1}, Step{1, 2}, Step{2, 3}}) {
        const auto handOver = book.handOverLanded();
        ASSERT_TRUE(handOver);
        EXPECT_EQ(handOver->landed, expected.landed);
        EXPECT_EQ(handOver->nextLanding, expected.nextLanding);
        EXPECT_EQ(book.landing(), expected.nextLanding);
    }
    EXPECT_EQ(book.held(), 3u);
    EXPECT_EQ(book.dropped(), 0u);
}

TEST(SlotBook, WithEverySlotHeldTheFrameIsDroppedAndTheLandingSlotStays) {
    SlotBook book(3);
    ASSERT_TRUE(book.handOverLanded());  // 0 held, 1 lands
    ASSERT_TRUE(book.handOverLanded());  // 1 held, 2 lands
    // Slot 2 is landing and slots 0 and 1 are held, so no slot is free: nothing is handed over,
    // and each call only adds to dropped.
    EXPECT_FALSE(book.handOverLanded());
    EXPECT_FALSE(book.handOverLanded());
    EXPECT_EQ(book.dropped(), 2u);
    EXPECT_EQ(book.landing(), 2u);
    EXPECT_EQ(book.held(), 2u);

    ASSERT_TRUE(book.release(1));
    // Slot 1, freed just above, is the only free slot, so landing moves there.
    const auto handOver = book.handOverLanded();
    ASSERT_TRUE(handOver);
    EXPECT_EQ(handOver->landed, 2u);
    EXPECT_EQ(handOver->nextLanding, 1u);
}

TEST(SlotBook, SlotsGivenBackInAnyOrderAreTakenInThatOrder) {
    SlotBook book(5);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(book.handOverLanded());  // 0..3 held, 4 lands
    }
    // After four hand-overs no slot is free, so the free queue fills in release order: 2, 0, 3.
    for (const std::size_t slot : {2u, 0u, 3u}) {
        ASSERT_TRUE(book.release(slot));
    }
    for (const std::size_t expected : {2u, 0u, 3u}) {
        const auto handOver = book.handOverLanded();
        ASSERT_TRUE(handOver);
        EXPECT_EQ(handOver->nextLanding, expected);
    }
}

TEST(SlotBook, OnlyAHeldSlotCanBeGivenBack) {
    SlotBook book(3);
    ASSERT_TRUE(book.handOverLanded());  // 0 held, 1 lands, 2 free
    struct Case {
        const char* what;
        std::size_t slot;
    };
    // Slot 3 is beyond a ring of three, and none of these slots is held, so each release is
    // refused.
    for (const Case c : {Case{"the landing slot", 1}, Case{"a free slot", 2}, Case{"no slot", 3}}) {
        EXPECT_FALSE(book.release(c.slot)) << c.what;
    }
    EXPECT_TRUE(book.release(0));
    EXPECT_FALSE(book.release(0)) << "given back twice";
    EXPECT_EQ(book.held(), 0u);
    // The slot given back once is free once: the ring still has exactly two slots to land in.
    ASSERT_TRUE(book.handOverLanded());
    ASSERT_TRUE(book.handOverLanded());
    EXPECT_FALSE(book.handOverLanded());
}

TEST(SlotBook, ARingNeedsTwoSlots) {
    EXPECT_THROW(SlotBook(1), std::invalid_argument);
    EXPECT_THROW(SlotBook(0), std::invalid_argument);
}

}  // namespace
}  // namespace framering
