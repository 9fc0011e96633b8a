// An interval timer the test ticks by hand, for interval capture without waiting for real seconds.
#pragma once

#include <functional>

#include "session/interval_capture.h"

class ManualTimer : public orvista::IntervalTimer {
public:
    bool start(unsigned periodMs, std::function<void()> tick) override {
        if (refuse) {
            return false;
        }
        period = periodMs;
        tick_ = std::move(tick);
        running = true;
        return true;
    }
    void stop() override { running = false; }
    // One tick, when it runs.
    void fire() {
        if (running) {
            tick_();
        }
    }

    bool refuse = false;  // no timer to be had
    bool running = false;
    unsigned period = 0;

private:
    std::function<void()> tick_;
};
