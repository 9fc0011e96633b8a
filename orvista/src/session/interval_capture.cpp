/*
 * Reads digit edits as numbers and runs interval capture over an injected timer. toggle either
 * stops a running capture or starts the timer with the period in milliseconds. Each tick then asks
 * for a frame and reports the count left, and the tick after the last frame stops the timer.
 */
#include "session/interval_capture.h"

#include <cstdint>

namespace orvista {

namespace {

constexpr int kEditNumberDigits = 9;
constexpr unsigned kMillisecondsPerSecond = 1000;

}  // namespace

unsigned editNumber(const QString& text) {
    unsigned number = 0;
    // Only the first nine characters are read, so the value stays below 10^9 and fits in an
    // unsigned. "123abc" gives 123; "" or "x1" gives 0.
    for (QChar character : text.left(kEditNumberDigits)) {
        if (character < QLatin1Char('0') || character > QLatin1Char('9')) {
            break;
        }
        number = 10 * number + static_cast<unsigned>(character.unicode() - '0');
    }
    return number;
}

IntervalCapture::IntervalCapture(IntervalTimer& timer, std::function<void()> capture,
                                 std::function<void(unsigned)> remaining)
    : timer_(timer), capture_(std::move(capture)), remaining_(std::move(remaining)) {}

void IntervalCapture::toggle(const QString& intervalText, const QString& numberText) {
    if (running_) {
        stop();
        return;
    }
    unsigned seconds = editNumber(intervalText);
    frames_ = editNumber(numberText);
    // The edit holds five digits; a longer interval whose period in milliseconds would not fit counts as
    // none rather than as a wrapped-round shorter one.
    bool periodFits = seconds <= UINT32_MAX / kMillisecondsPerSecond;
    // A timer that fails to start leaves running_ false and the counts unused.
    if (seconds == 0 || frames_ == 0 || !periodFits ||
        !timer_.start(seconds * kMillisecondsPerSecond, [this] { tick(); })) {
        return;
    }
    running_ = true;
    // requested_ is reset only when a start succeeds.
    requested_ = 0;
}

void IntervalCapture::tick() {
    // ticking_ guards against re-entry: a tick delivered while capture_ is still running, such as
    // one from a nested event loop, is dropped rather than queued.
    if (!running_ || ticking_) {
        return;
    }
    if (requested_ < frames_) {
        ticking_ = true;
        capture_();
        ticking_ = false;
        ++requested_;
        // The tick after the last frame is the one that stops the timer, so stopping takes one
        // more period.
        remaining_(frames_ - requested_);
    } else {
        stop();
    }
}

void IntervalCapture::stop() {
    timer_.stop();
    running_ = false;
}

}  // namespace orvista
