// The session's logic without widgets: the elapsed time with its borrows, adding frames up to the
// 50th, stepping and deleting, interval capture on a timer the test drives, the command rules and the
// overlay's lines.
#include <QtTest>

#include <cstdint>
#include <vector>

#include "manual_timer.h"
#include "session/elapsed_time.h"
#include "session/interval_capture.h"
#include "session/session_commands.h"
#include "session/session_model.h"
#include "session/session_overlay.h"

using orvista::SessionModel;
using namespace orvista::session_command;

namespace {

// Flattens an ElapsedTime into a list so that QCOMPARE can compare hours, minutes and seconds in
// one step and print all three when they differ.
QList<int> hms(const orvista::session::ElapsedTime& time) {
    return {time.hours, time.minutes, time.seconds};
}

// Every frame in these tests falls on the same day, so only the clock part of the timestamp
// differs between frames.
QDateTime at(int hour, int minute, int second) {
    return QDateTime(QDate(2026, 12, 17), QTime(hour, minute, second));
}

// A one-byte "picture" whose value tells the frames apart.
std::vector<std::uint8_t> picture(std::uint8_t value) {
    // The buffer holds four bytes, all equal to value; values() and the pixel comparisons below
    // tell frames apart by this repeated byte.
    return std::vector<std::uint8_t>(4, value);
}

// Adds frames of values 1, 2, ... one second apart from 12:00:00.
void addFrames(SessionModel& session, int count) {
    // Frame i gets value i + 1 and comment number i + 1, so the 50th frame carries value 50 and
    // "кадр 50", which captureBeyondTheFiftiethSlotDoesNothing checks.
    for (int i = 0; i < count; ++i) {
        // The seconds wrap with i % 60 to stay a valid QTime; for 50 frames the last is taken at
        // 12:00:49. The final false makes each call add a new frame rather than replace the
        // current one.
        session.addFrame(picture(static_cast<std::uint8_t>(i + 1)), at(12, 0, i % 60),
                         QStringLiteral("кадр %1").arg(i + 1), false);
    }
}

// The values of the filled slots in order.
QList<int> values(SessionModel& session) {
    // Walks the frames the session reports, in order, and returns the first byte of each.
    QList<int> result;
    for (const orvista::FrameRecord& frame : session.frames()) {
        // A record with no pixels shows as -1, so an empty record still appears in the comparison
        // instead of shortening the list.
        result << (frame.pixels.empty() ? -1 : frame.pixels[0]);
    }
    return result;
}

}  // namespace

// Registers SessionState with Qt's metatype system, which QTest::addColumn and QFETCH need before
// commandRules_data can carry the struct in its rows.
Q_DECLARE_METATYPE(orvista::SessionState)

class SessionModelTest : public QObject {
    Q_OBJECT

private slots:
    // Each slot ending in _data supplies the rows for the slot of the same name, and QtTest runs
    // that slot once per row.
    void elapsedTimeBorrows_data();
    void elapsedTimeBorrows();
    void elapsedTimeRestartsAfterAllFramesAreDeleted();
    void captureBeyondTheFiftiethSlotDoesNothing();
    void commentsAreCutTo49Characters();
    void steppingStopsAtBothEnds();
    void deleting_data();
    void deleting();
    void intervalModeReplacesTheCurrentFrame();
    void intervalOfTwentyAtOneSecondCountsDownToZero();
    void aTickDuringACaptureIsNotTaken();
    void intervalNeedsBothNumbersAndATimer_data();
    void intervalNeedsBothNumbersAndATimer();
    void editNumbers_data();
    void editNumbers();
    void commandRules_data();
    void commandRules();
    void overlayLines();
};

void SessionModelTest::elapsedTimeBorrows_data() {
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QTime>("capture");
    QTest::addColumn<QString>("elapsed");
    QTest::newRow("same minute") << QTime(9, 0, 5) << QTime(9, 0, 20) << "0:00:15";
    // 09:59:50 to 10:00:05: 5 is less than 50, so a minute is borrowed (65 − 50 = 15 seconds),
    // then an hour is borrowed for the minutes, leaving 0:00:15.
    QTest::newRow("across the hour") << QTime(9, 59, 50) << QTime(10, 0, 5) << "0:00:15";
    QTest::newRow("one minute five") << QTime(12, 0, 0) << QTime(12, 1, 5) << "0:01:05";
    // Only the seconds borrow here: 10 − 40 becomes 70 − 40 = 30, and the minutes become 12 − 1 −
    // 10 = 1, giving 0:01:30.
    QTest::newRow("second borrow only") << QTime(8, 10, 40) << QTime(8, 12, 10) << "0:01:30";
    QTest::newRow("hours") << QTime(8, 30, 0) << QTime(11, 15, 30) << "2:45:30";
    // The capture is earlier on the clock than the start, so the difference wraps past midnight to
    // 2 seconds instead of going negative.
    QTest::newRow("across midnight") << QTime(23, 59, 59) << QTime(0, 0, 1) << "0:00:02";
    QTest::newRow("same time") << QTime(7, 7, 7) << QTime(7, 7, 7) << "0:00:00";
}

void SessionModelTest::elapsedTimeBorrows() {
    QFETCH(QTime, start);
    QFETCH(QTime, capture);
    QFETCH(QString, elapsed);
    // The text shows the hours without padding and the minutes and seconds as two digits each, as
    // in "2:45:30".
    orvista::session::ElapsedTime time = orvista::elapsedBetween(start, capture);
    QCOMPARE(orvista::session::elapsedTimeText(time), elapsed);

    // The same through the session: the first frame sets the start.
    SessionModel session;
    // The first frame added to an empty session fixes the start time that later frames are
    // measured from.
    session.addFrame(picture(1), QDateTime(QDate(2026, 1, 1), start), {}, false);
    session.addFrame(picture(2), QDateTime(QDate(2026, 1, 1), capture), {}, false);
    // The first frame is the start itself, so its elapsed time is always zero.
    QCOMPARE(hms(session.frame(0).elapsed), (QList<int>{0, 0, 0}));
    QCOMPARE(hms(session.frame(1).elapsed), hms(time));
}

void SessionModelTest::elapsedTimeRestartsAfterAllFramesAreDeleted() {
    SessionModel session;
    session.addFrame(picture(1), at(9, 0, 0), {}, false);
    // Deleting the only frame reports Emptied, which is what lets the next frame start the clock
    // again.
    QCOMPARE(session.deleteCurrent(), SessionModel::Deletion::Emptied);
    session.addFrame(picture(2), at(9, 30, 0), {}, false);
    session.addFrame(picture(3), at(9, 30, 7), {}, false);
    // The start comes from the first frame added after emptying. If 09:00:00 had been kept,
    // frame(1) would read 0:30:07 instead of 0:00:07.
    QCOMPARE(session.startTime(), QTime(9, 30, 0));
    QCOMPARE(hms(session.frame(1).elapsed), (QList<int>{0, 0, 7}));
}

void SessionModelTest::captureBeyondTheFiftiethSlotDoesNothing() {
    SessionModel session;
    addFrames(session, 50);
    QCOMPARE(session.frameCount(), 50);
    QCOMPARE(session.current(), 49);
    // With all 50 slots filled, an append is refused.
    QVERIFY(!session.addFrame(picture(99), at(13, 0, 0), QStringLiteral("лишний"), false));
    // An interval capture, which otherwise replaces the current frame, is refused here too and
    // leaves frame 50 untouched.
    QVERIFY(!session.addFrame(picture(99), at(13, 0, 0), QStringLiteral("лишний"), true));
    QCOMPARE(session.frameCount(), 50);
    QCOMPARE(session.current(), 49);
    QCOMPARE(session.frame(49).pixels, picture(50));
    QCOMPARE(session.frame(49).comment, QStringLiteral("кадр 50"));
}

void SessionModelTest::commentsAreCutTo49Characters() {
    SessionModel session;
    // 49 copies of 'ж' plus '!' make 50 characters; the cut keeps the 49 letters and drops the
    // '!'.
    QString fifty = QString(49, QChar(u'ж')) + QLatin1Char('!');
    session.addFrame(picture(1), at(9, 0, 0), fifty, false);
    QCOMPARE(session.frame(0).comment, fifty.left(49));
    // Six letters plus 50 characters make 56; setting the comment keeps its first 49, so the cut
    // is taken from the end.
    session.setCurrentComment(QStringLiteral("другой") + fifty);
    QCOMPARE(session.frame(0).comment.size(), 49);
    QVERIFY(session.frame(0).comment.startsWith(QStringLiteral("другой")));
}

void SessionModelTest::steppingStopsAtBothEnds() {
    SessionModel session;
    // With no frames, stepping in either direction yields nothing.
    QVERIFY(!session.previous());
    QVERIFY(!session.next());
    addFrames(session, 3);
    // Adding frames leaves the last one current (index 2), so stepping forward has nowhere to go.
    QVERIFY(!session.next());
    // Each successful step returns the frame it moved to, here the one holding value 2.
    QCOMPARE(session.previous()->pixels, picture(2));
    QCOMPARE(session.previous()->pixels, picture(1));
    QVERIFY(!session.previous());
    QCOMPARE(session.current(), 0);
    QCOMPARE(session.next()->pixels, picture(2));
    QCOMPARE(session.current(), 1);
}

void SessionModelTest::deleting_data() {
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("deletion");
    QTest::addColumn<int>("currentAfter");
    QTest::addColumn<QList<int>>("left");
    using D = SessionModel::Deletion;
    // From values {1, 2, 3} with index 1 shown, deleting leaves {1, 3}. Index 1 now shows 3, and
    // the deletion result asks for the current frame to be redrawn.
    QTest::newRow("middle of three") << 3 << 1 << int(D::ShowCurrent) << 1 << QList<int>{1, 3};
    QTest::newRow("first of three") << 3 << 0 << int(D::ShowCurrent) << 0 << QList<int>{2, 3};
    // Deleting the last frame moves the current index back by one, to the new last frame, which
    // holds value 2.
    QTest::newRow("last of three") << 3 << 2 << int(D::ShowCurrent) << 1 << QList<int>{1, 2};
    QTest::newRow("the only one") << 1 << 0 << int(D::Emptied) << 0 << QList<int>{};
    // With no frames, nothing is deleted and the current index stays at 0.
    QTest::newRow("none") << 0 << 0 << int(D::Nothing) << 0 << QList<int>{};
}

void SessionModelTest::deleting() {
    QFETCH(int, frames);
    QFETCH(int, current);
    QFETCH(int, deletion);
    QFETCH(int, currentAfter);
    QFETCH(QList<int>, left);
    SessionModel session;
    addFrames(session, frames);
    // addFrames leaves the last frame current, so the loop steps back until the row's index is
    // shown. With zero frames the index is already 0 and the loop does not run.
    while (session.current() > current) {
        session.previous();
    }
    QCOMPARE(int(session.deleteCurrent()), deletion);
    QCOMPARE(session.current(), currentAfter);
    QCOMPARE(values(session), left);
    // The slot after the last frame is empty again, comment and all.
    QVERIFY(session.frame(session.frameCount()).pixels.empty());
    QVERIFY(session.frame(session.frameCount()).comment.isEmpty());
    if (!left.isEmpty()) {
        // In the "middle of three" row, left is {1, 3} and currentAfter is 1, so the shown frame
        // must hold value 3.
        QCOMPARE(int(session.currentFrame().pixels[0]), left[currentAfter]);
    }
}

void SessionModelTest::intervalModeReplacesTheCurrentFrame() {
    SessionModel session;
    addFrames(session, 3);
    session.previous();  // frame 2 of 3 shown
    // In interval mode the shown frame (index 1) is overwritten and its index is returned; the
    // frame after it is dropped, as the next two checks show.
    QCOMPARE(session.addFrame(picture(7), at(12, 1, 0), QStringLiteral("серия"), true), 1);
    QCOMPARE(values(session), (QList<int>{1, 7}));
    QVERIFY(session.frame(2).pixels.empty());
    QCOMPARE(session.addFrame(picture(8), at(12, 1, 1), {}, true), 1);
    QCOMPARE(values(session), (QList<int>{1, 8}));
    // The replaced frame's elapsed time is measured from the unchanged start: 12:00:00 to 12:01:01
    // gives 0:01:01.
    QCOMPARE(hms(session.frame(1).elapsed), (QList<int>{0, 1, 1}));

    SessionModel fresh;  // an interval series into an empty session starts it
    // In an empty session there is no frame to replace, so the interval frame becomes the first
    // frame at index 0 and sets the start.
    QCOMPARE(fresh.addFrame(picture(5), at(8, 0, 0), {}, true), 0);
    QCOMPARE(fresh.frameCount(), 1);
    QCOMPARE(fresh.startTime(), QTime(8, 0, 0));
}

void SessionModelTest::intervalOfTwentyAtOneSecondCountsDownToZero() {
    ManualTimer timer;
    int captures = 0;
    QStringList shown;
    orvista::IntervalCapture interval(
        timer, [&] { ++captures; }, [&](unsigned remaining) { shown << QString::number(remaining); });
    // The first argument is the interval in seconds and the second the number of frames. Both are
    // text from edit fields, and the timer period comes out in milliseconds, so "1" gives 1000.
    interval.toggle(QStringLiteral("1"), QStringLiteral("20"));
    QVERIFY(interval.isRunning());
    QCOMPARE(timer.period, 1000u);
    QStringList expected;
    // Tick n takes frame n and reports 20 − n remaining, so the reports run from 19 down to 0. The
    // interval stays running through the 20th tick.
    for (int tick = 1; tick <= 20; ++tick) {
        timer.fire();
        QCOMPARE(captures, tick);
        expected << QString::number(20 - tick);
        QVERIFY(interval.isRunning());
    }
    QCOMPARE(shown, expected);
    QCOMPARE(shown.last(), QStringLiteral("0"));
    timer.fire();  // the tick after the last frame switches it off
    QVERIFY(!interval.isRunning());
    QVERIFY(!timer.running);
    QCOMPARE(captures, 20);

    // Switched off by the operator half-way.
    interval.toggle(QStringLiteral("3"), QStringLiteral("5"));
    // The second series starts from fresh text, so the period follows the new interval: 3 seconds
    // gives 3000.
    QCOMPARE(timer.period, 3000u);
    timer.fire();
    // A toggle while running switches the series off after one of its five frames, bringing the
    // total to 20 + 1 = 21.
    interval.toggle(QStringLiteral("3"), QStringLiteral("5"));
    QVERIFY(!interval.isRunning());
    QVERIFY(!timer.running);
    QCOMPARE(captures, 21);
}

void SessionModelTest::aTickDuringACaptureIsNotTaken() {
    // A message box inside a capture (the save's) runs the event loop, and with it the timer.
    ManualTimer timer;
    int captures = 0;
    unsigned lastRemaining = 99;
    orvista::IntervalCapture interval(
        timer,
        [&] {
            ++captures;
            // Firing the timer from inside the capture copies a nested event loop delivering a
            // tick during the capture.
            timer.fire();
        },
        [&](unsigned remaining) { lastRemaining = remaining; });
    interval.toggle(QStringLiteral("1"), QStringLiteral("3"));
    timer.fire();
    // The nested tick is ignored, so only one frame is taken and the count drops from 3 to 2, not
    // to 1.
    QCOMPARE(captures, 1);
    QCOMPARE(lastRemaining, 2u);
}

void SessionModelTest::intervalNeedsBothNumbersAndATimer_data() {
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("refuseTimer");
    QTest::addColumn<bool>("running");
    // Both numbers must be positive and the timer must start for the series to run.
    QTest::newRow("both") << "2"
                          << "3" << false << true;
    QTest::newRow("zero interval") << "0"
                                   << "20" << false << false;
    QTest::newRow("zero number (after a finished series)") << "1"
                                                           << "0" << false << false;
    QTest::newRow("empty number") << "1"
                                  << "" << false << false;
    QTest::newRow("no timer") << "1"
                              << "20" << true << false;
    // 5,000,000 seconds is 5,000,000,000 milliseconds, more than an unsigned 32-bit period can
    // hold, so the series is refused instead of running with a wrapped period.
    QTest::newRow("period beyond 32 bits") << "5000000"
                                           << "1" << false << false;
}

void SessionModelTest::intervalNeedsBothNumbersAndATimer() {
    QFETCH(QString, interval);
    QFETCH(QString, number);
    QFETCH(bool, refuseTimer);
    QFETCH(bool, running);
    ManualTimer timer;
    // refuse is set before toggle, so the timer's start fails and the interval must report itself
    // as not running.
    timer.refuse = refuseTimer;
    orvista::IntervalCapture capture(
        timer, [] {}, [](unsigned) {});
    capture.toggle(interval, number);
    QCOMPARE(capture.isRunning(), running);
    QCOMPARE(timer.running, running);
}

void SessionModelTest::editNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<unsigned>("number");
    QTest::newRow("digits") << "20" << 20u;
    // An empty edit field reads as 0, which intervalNeedsBothNumbersAndATimer treats as "no
    // series".
    QTest::newRow("empty") << "" << 0u;
    // Leading digits are read up to the first non-digit, so "12с" gives 12.
    QTest::newRow("leading digits") << "12с" << 12u;
    QTest::newRow("not a number") << "м" << 0u;
    // Only the first nine characters are read: "1234567890" gives 123456789.
    QTest::newRow("first nine characters") << "1234567890" << 123456789u;
}

void SessionModelTest::editNumbers() {
    QFETCH(QString, text);
    QFETCH(unsigned, number);
    QCOMPARE(orvista::editNumber(text), number);
}

void SessionModelTest::commandRules_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<orvista::SessionState>("state");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checked");
    // The default state has no session information set, which disables capture, interval and
    // ruler.
    orvista::SessionState none;
    orvista::SessionState set{.sessionSet = true};
    // The designated initializers leave every unnamed field at its default. zoom 1 is the lowest
    // level and 5 the highest, as the zoom rows show.
    orvista::SessionState three{.sessionSet = true, .frameCount = 3, .current = 1, .zoom = 1};
    orvista::SessionState interval = three;
    interval.intervalMode = true;
    orvista::SessionState first = three;
    first.current = 0;
    orvista::SessionState last = three;
    last.current = 2;
    orvista::SessionState zoomed = three;
    zoomed.zoom = 5;
    // The "overlay on" row expects a default state to count the overlay as shown, so this state
    // must turn it off explicitly.
    orvista::SessionState ruler{.rulerAvailable = true, .rulerOn = true, .overlayOn = false};
    QTest::newRow("capture before the information") << kCapture << none << false << false;
    QTest::newRow("capture once set") << kCapture << set << true << false;
    QTest::newRow("capture in interval mode") << kCapture << interval << false << false;
    QTest::newRow("information in interval mode") << kInformation << interval << false << false;
    QTest::newRow("information at first") << kInformation << none << true << false;
    QTest::newRow("overlay on") << kOverlay << none << true << true;
    QTest::newRow("overlay off") << kOverlay << ruler << true << false;
    QTest::newRow("ruler without bitmap") << kRuler << none << false << false;
    QTest::newRow("ruler on") << kRuler << ruler << true << true;
    QTest::newRow("zoom in without frames") << kZoomIn << set << false << false;
    QTest::newRow("zoom in") << kZoomIn << three << true << false;
    QTest::newRow("zoom in at 5") << kZoomIn << zoomed << false << false;
    QTest::newRow("zoom out at 1") << kZoomOut << three << false << false;
    QTest::newRow("zoom out at 5") << kZoomOut << zoomed << true << false;
    QTest::newRow("previous at the first") << kPrevious << first << false << false;
    QTest::newRow("previous") << kPrevious << three << true << false;
    QTest::newRow("next at the last") << kNext << last << false << false;
    QTest::newRow("next") << kNext << three << true << false;
    QTest::newRow("next in interval mode") << kNext << interval << false << false;
    QTest::newRow("delete") << kDelete << three << true << false;
    QTest::newRow("delete without frames") << kDelete << set << false << false;
    QTest::newRow("save all") << kSaveAll << three << true << false;
    QTest::newRow("save all in interval mode") << kSaveAll << interval << false << false;
    QTest::newRow("interval before the information") << kInterval << none << false << false;
    QTest::newRow("interval running") << kInterval << interval << true << true;
    // kRulerEdits is treated as a separator: it is neither enabled nor checked, even with frames
    // present.
    QTest::newRow("a separator") << kRulerEdits << three << false << false;
}

void SessionModelTest::commandRules() {
    QFETCH(int, id);
    QFETCH(orvista::SessionState, state);
    QFETCH(bool, enabled);
    QFETCH(bool, checked);
    // The expected update is built from the row's two flags, so enabled and checked are compared
    // together.
    QCOMPARE(orvista::sessionCommandUpdate(id, state), (orvista::SessionCommandUpdate{enabled, checked}));
}

void SessionModelTest::overlayLines() {
    SessionModel session;
    session.addFrame(picture(1), at(9, 59, 50), QStringLiteral("начало"), false);
    session.addFrame(picture(2), at(10, 0, 5), QStringLiteral("через час"), false);
    // The five lines are the shown frame's capture date and time, its elapsed time, its comment,
    // its 1-based number, and the total frame count. 09:59:50 to 10:00:05 gives 0:00:15, as in the
    // borrow rows.
    QCOMPARE(orvista::overlayLines(session),
             (QStringList{QStringLiteral("Дата и время захвата: 17.12.2026 - 10:00:05"),
                          QStringLiteral("Время от начала захвата: 0:00:15"),
                          QStringLiteral("Комментарий: через час"), QStringLiteral("Номер кадра: 2"),
                          QStringLiteral("Общее число кадров: 2")}));
    session.previous();
    // After stepping back, the first frame is shown; it is the start, so its elapsed time is
    // 0:00:00 and its number is 1.
    QCOMPARE(orvista::overlayLines(session)[1], QStringLiteral("Время от начала захвата: 0:00:00"));
    QCOMPARE(orvista::overlayLines(session)[3], QStringLiteral("Номер кадра: 1"));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, since nothing here draws or reads
// images.
QTEST_GUILESS_MAIN(SessionModelTest)
#include "session_model_test.moc"
