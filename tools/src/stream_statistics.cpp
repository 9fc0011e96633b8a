/*
 * Keeps counters and frame times for a stream. frame and frameError update them as events arrive,
 * and the line methods format them with either the long-run or the recent rate.
 */
#include "stream_statistics.h"

#include <cstdio>

namespace cameratool {

namespace {

constexpr double kRateWindowSeconds = 1.0;

}  // namespace

void StreamStatistics::frame(double time) {
    if (frames_++ == 0) {
        first_ = time;
    }
    last_ = time;
    recent_.push_back(time);
}

void StreamStatistics::frameError(std::intptr_t kind) {
    // Only the wrong-size kind counts as dropped; the no-room kind and any other value count as
    // errors.
    if (kind == kFrameErrorWrongSize) {
        ++dropped_;
    } else {
        ++errors_;
    }
}

double StreamStatistics::averageRate() const {
    // Counts gaps, not frames: 31 frames from 0.5 s to 2.0 s give 30 / 1.5 = 20 fps.
    return frames_ >= 2 && last_ > first_ ? static_cast<double>(frames_ - 1) / (last_ - first_) : 0.0;
}

double StreamStatistics::currentRate(double now) {
    // Old times are removed only here. With frames at 1.0, 1.5 and 2.0 and now 2.2, the 1.0 goes,
    // giving 1 / 0.5 = 2 fps.
    while (!recent_.empty() && recent_.front() < now - kRateWindowSeconds) {
        recent_.pop_front();
    }
    if (recent_.size() < 2 || recent_.back() <= recent_.front()) {
        return 0.0;
    }
    return static_cast<double>(recent_.size() - 1) / (recent_.back() - recent_.front());
}

std::string StreamStatistics::progressLine(double now) {
    return line(currentRate(now), now);
}

std::string StreamStatistics::summaryLine(double now) const {
    return line(averageRate(), now);
}

std::string StreamStatistics::line(double rate, double now) const {
    char text[160];
    std::snprintf(text, sizeof text, "frames %llu  fps %.1f  dropped %llu  errors %llu  elapsed %.1f s",
                  static_cast<unsigned long long>(frames_), rate, static_cast<unsigned long long>(dropped_),
                  static_cast<unsigned long long>(errors_), now);
    return text;
}

}  // namespace cameratool
