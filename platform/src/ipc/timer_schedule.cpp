/*
 * Keeps repeating timers, keyed by window and id, in an unsorted list that is scanned for the
 * earliest due time. set replaces any timer with the same key. takeDue hands out one expired timer
 * per call and reschedules it, and nextDue tells the caller when to wake next. Every call takes
 * the current time from the caller.
 */
#include "platform/ipc/timer_schedule.h"

#include <algorithm>

namespace platform {

namespace {

template <typename Timers>
auto earliestOf(Timers& timers) {
    return std::min_element(timers.begin(), timers.end(),
                            [](const auto& a, const auto& b) { return a.due < b.due; });
}

}  // namespace

void TimerSchedule::set(std::uint32_t window, std::uintptr_t id, std::chrono::milliseconds interval,
                        Clock::time_point now) {
    // Killing first keeps at most one timer per window and id pair.
    kill(window, id);
    timers_.push_back({window, id, interval, now + interval});
}

bool TimerSchedule::kill(std::uint32_t window, std::uintptr_t id) {
    return std::erase_if(timers_,
                         [&](const Timer& timer) { return timer.window == window && timer.id == id; }) > 0;
}

void TimerSchedule::killAll(std::uint32_t window) {
    std::erase_if(timers_, [&](const Timer& timer) { return timer.window == window; });
}

std::optional<TimerSchedule::Due> TimerSchedule::takeDue(Clock::time_point now) {
    auto earliest = earliestOf(timers_);
    // Only the single earliest timer is returned, so a caller drains several expired timers by
    // calling repeatedly.
    if (earliest == timers_.end() || earliest->due > now) {
        return std::nullopt;
    }
    // Reschedules from now, not from the old due time, so a late call fires once rather than in a
    // burst: with interval 100, due 1000 and now 1250, the next due is 1350.
    earliest->due = now + earliest->interval;
    return Due{earliest->window, earliest->id};
}

std::optional<TimerSchedule::Clock::time_point> TimerSchedule::nextDue() const {
    auto earliest = earliestOf(timers_);
    if (earliest == timers_.end()) {
        return std::nullopt;
    }
    return earliest->due;
}

}  // namespace platform
