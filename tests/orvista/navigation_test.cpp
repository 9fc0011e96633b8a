// The frame set: allocation, navigation that skips deleted slots and wraps round, and deletion.
#include <QtTest>

#include "frame_set.h"

using orvista::FrameSet;
using Deletion = orvista::FrameSet::Deletion;

namespace {

// A set of `count` captured 2 × 2 grey frames, frame i filled with the value i + 1.
void capture(FrameSet& frames, unsigned count) {
    // A failed QVERIFY here returns from this helper only. The failure is still recorded, but the
    // calling test keeps running.
    QVERIFY(frames.allocate(count, 2, 2, 8));
    for (unsigned slot = 0; slot < count; ++slot) {
        // Each frame is 2 × 2 pixels of one byte, so 4 bytes. Slot i gets the value i + 1, which
        // makes slot 0 hold 1 and keeps every filled slot different from its neighbours.
        std::fill_n(frames.slotTable()[slot], 4, static_cast<std::uint8_t>(slot + 1));
    }
    // Allocation alone leaves the captured count at 0. The count is set only after the slots hold
    // data.
    frames.setCaptured(count);
}

// Deletes the frame at `slot` by moving there first.
void deleteSlot(FrameSet& frames, unsigned slot) {
    // This relies on next() skipping deleted slots and wrapping round. The slot asked for must be
    // a live, captured one, or the loop never reaches it.
    while (frames.current() != slot) {
        QVERIFY(frames.next());
    }
    // The deletion moves the current frame on to the next live one. The next call therefore starts
    // from there.
    QVERIFY(frames.deleteCurrent() == Deletion::Deleted);
}

// Records the current slot after each step, so the starting slot is not in the list. The result of
// next() or previous() is ignored, so a step that cannot move records the same slot again.
QList<unsigned> walk(FrameSet& frames, bool forward, int steps) {
    QList<unsigned> visited;
    for (int i = 0; i < steps; ++i) {
        forward ? frames.next() : frames.previous();
        visited << frames.current();
    }
    return visited;
}

}  // namespace

// Each slot builds its own FrameSet, so no state carries over from one test to the next.
class NavigationTest : public QObject {
    Q_OBJECT

private slots:
    void allocationFillsTheFirstSlots();
    void navigation_data();
    void navigation();
    void emptySetDoesNotMove();
    void deletingMovesToTheNextFrame();
    void deletingTheLastFrameEmptiesTheSet();
    void anEmptySlotIsNotDeleted();
};

// A 16-bit frame takes 2 bytes a pixel, so 640 × 480 × 2 = 614400 bytes. Slots past the third stay
// null. A refused request for 61 frames also leaves slot 0 empty, so the three slots allocated
// before it are not kept.
void NavigationTest::allocationFillsTheFirstSlots() {
    FrameSet frames;
    QVERIFY(frames.allocate(3, 640, 480, 16));
    QCOMPARE(frames.frameBytes(), std::size_t{640 * 480 * 2});
    for (unsigned slot = 0; slot < orvista::kFrameSlots; ++slot) {
        QCOMPARE(frames.slotTable()[slot] != nullptr, slot < 3);
    }
    QCOMPARE(frames.captured(), 0u);  // until the capture wrote them
    QVERIFY(!frames.allocate(61, 2, 2, 8));
    QVERIFY(frames.slotTable()[0] == nullptr);
}

// A worked row, "next skips deleted": of 5 frames, deleting 1 moves the set to 2, and deleting 3
// moves it to 4. Stepping on to 0 and then forwards gives 2, 4, 0, 2.
void NavigationTest::navigation_data() {
    QTest::addColumn<unsigned>("captured");
    QTest::addColumn<QList<unsigned>>("deleted");
    QTest::addColumn<unsigned>("start");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QList<unsigned>>("visited");

    QTest::newRow("next wraps to 0") << 3u << QList<unsigned>{} << 0u << true << QList<unsigned>{1, 2, 0, 1};
    QTest::newRow("previous wraps to the end")
        << 3u << QList<unsigned>{} << 0u << false << QList<unsigned>{2, 1, 0, 2};
    QTest::newRow("next skips deleted")
        << 5u << QList<unsigned>{1, 3} << 0u << true << QList<unsigned>{2, 4, 0, 2};
    QTest::newRow("previous skips deleted")
        << 5u << QList<unsigned>{1, 4} << 0u << false << QList<unsigned>{3, 2, 0, 3};
    // Only slot 1 is live, so next() lands on it again each time.
    QTest::newRow("one frame left") << 3u << QList<unsigned>{0, 2} << 1u << true << QList<unsigned>{1, 1};
}

void NavigationTest::navigation() {
    QFETCH(unsigned, captured);
    QFETCH(QList<unsigned>, deleted);
    QFETCH(unsigned, start);
    QFETCH(bool, forward);
    QFETCH(QList<unsigned>, visited);

    FrameSet frames;
    capture(frames, captured);
    for (unsigned slot : deleted) {
        deleteSlot(frames, slot);
    }
    // The deletions leave the set somewhere else, so it steps forward to the start slot before the
    // walk.
    while (frames.current() != start) {
        QVERIFY(frames.next());
    }
    QCOMPARE(walk(frames, forward, static_cast<int>(visited.size())), visited);
}

// A set that was never allocated counts as all deleted, stays at 0 and has nothing to delete.
void NavigationTest::emptySetDoesNotMove() {
    FrameSet frames;
    QVERIFY(!frames.next());
    QVERIFY(!frames.previous());
    QCOMPARE(frames.current(), 0u);
    QVERIFY(frames.allDeleted());
    QVERIFY(frames.deleteCurrent() == Deletion::NothingToDelete);
}

// Deleting the last slot wraps the current frame to 0. The captured count stays 3 while the
// deleted count rises, so captured counts frames taken, not frames left.
void NavigationTest::deletingMovesToTheNextFrame() {
    FrameSet frames;
    capture(frames, 3);
    frames.next();
    frames.next();  // at 2
    QVERIFY(frames.deleteCurrent() == Deletion::Deleted);
    QVERIFY(frames.slotTable()[2] == nullptr);
    QCOMPARE(frames.deleted(), 1u);
    QCOMPARE(frames.current(), 0u);  // wrapped round
    QCOMPARE(frames.captured(), 3u);
}

// Deleting the only remaining frame returns LastDeleted and resets the captured count, the deleted
// count and the current slot to 0. After that nothing moves and nothing can be deleted.
void NavigationTest::deletingTheLastFrameEmptiesTheSet() {
    FrameSet frames;
    capture(frames, 2);
    QVERIFY(frames.deleteCurrent() == Deletion::Deleted);
    QCOMPARE(frames.current(), 1u);
    QVERIFY(frames.deleteCurrent() == Deletion::LastDeleted);
    QCOMPARE(frames.captured(), 0u);
    QCOMPARE(frames.deleted(), 0u);
    QCOMPARE(frames.current(), 0u);
    QVERIFY(frames.deleteCurrent() == Deletion::NothingToDelete);
    QVERIFY(!frames.next());
}

// A null slot is refused as SlotEmpty and is not counted as deleted. Navigation skips it, so from
// 1 a full round comes back to 1.
void NavigationTest::anEmptySlotIsNotDeleted() {
    FrameSet frames;
    capture(frames, 2);
    delete[] frames.slotTable()[0];  // a slot emptied behind the set's back, as a failed capture leaves
    frames.slotTable()[0] = nullptr;
    QVERIFY(frames.deleteCurrent() == Deletion::SlotEmpty);
    QCOMPARE(frames.deleted(), 0u);
    QVERIFY(frames.next());
    QCOMPARE(frames.current(), 1u);
    QVERIFY(frames.next());  // the empty slot is skipped: back to 1 after one round
    QCOMPARE(frames.current(), 1u);
}

// The appless main creates no application object before the tests run.
QTEST_APPLESS_MAIN(NavigationTest)
#include "navigation_test.moc"
