// The timers of one thread's message windows: which timer is due when, without any clock or I/O of its
// own (the caller passes the time), so the scheduling can be checked directly.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

class TimerSchedule {
public:
    using Clock = std::chrono::steady_clock;

    struct Due {
        std::uint32_t window = 0;
        std::uintptr_t id = 0;
    };

    // Starts timer (window, id), first due one interval after `now`; an existing one is restarted.
    void set(std::uint32_t window, std::uintptr_t id, std::chrono::milliseconds interval,
             Clock::time_point now);
    // False when there was no such timer.
    bool kill(std::uint32_t window, std::uintptr_t id);
    void killAll(std::uint32_t window);

    // The timer that has been due longest at `now`, rescheduled one interval after `now` (so a timer that
    // fell behind fires once, not once per missed interval). nullopt when none is due.
    std::optional<Due> takeDue(Clock::time_point now);

    // When the next timer falls due; nullopt when there are no timers.
    std::optional<Clock::time_point> nextDue() const;

private:
    struct Timer {
        std::uint32_t window;
        std::uintptr_t id;
        std::chrono::milliseconds interval;
        Clock::time_point due;
    };
    std::vector<Timer> timers_;
};

}  // namespace platform
