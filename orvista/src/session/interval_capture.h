// Interval capture without widgets: switched on with the interval and number edits' texts, it asks for one
// frame on every tick of its timer until the number of frames is reached, counting the frames still to
// come, and then switches itself off. The timer is given from outside (a Qt timer in the window, one the
// test drives in the tests).
#pragma once

#include <QString>
#include <functional>

namespace orvista {

// A repeating timer; at most one period runs at a time.
class IntervalTimer {
public:
    virtual ~IntervalTimer() = default;
    // Starts (or restarts) calling `tick` every `periodMs`; false when no timer could be had.
    virtual bool start(unsigned periodMs, std::function<void()> tick) = 0;
    virtual void stop() = 0;
};

// An edit's text read as a number, as the window reads its digit edits: the leading digits of its first
// nine characters, 0 when there are none.
unsigned editNumber(const QString& text);

class IntervalCapture {
public:
    // `capture` is asked for a frame on each tick; `remaining` then gets the frames still to come.
    IntervalCapture(IntervalTimer& timer, std::function<void()> capture,
                    std::function<void(unsigned)> remaining);

    bool isRunning() const { return running_; }
    // Running: stops. Stopped: starts with the interval in seconds and the number of frames the texts
    // give; a zero in either, or no timer, leaves it stopped.
    void toggle(const QString& intervalText, const QString& numberText);
    // One tick of the timer (the timer calls it). A tick that comes while the capture of the one before
    // is still running (a message box open inside it) is not taken.
    void tick();

private:
    void stop();

    IntervalTimer& timer_;
    std::function<void()> capture_;
    std::function<void(unsigned)> remaining_;
    bool running_ = false;
    bool ticking_ = false;
    unsigned frames_ = 0;
    unsigned requested_ = 0;
};

}  // namespace orvista
