// The statistics of a live stream as 'stream' shows them: frames received, the frame rate, frames the
// library dropped (a transfer of the wrong size) or could not deliver (no room in the buffer), and the
// time elapsed. Times are seconds since the stream started, given by the caller.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace cameratool {

// The frame-error message's lParam: a transfer of the wrong size was dropped, or the destination had no
// room for a frame.
inline constexpr std::intptr_t kFrameErrorWrongSize = 5;
inline constexpr std::intptr_t kFrameErrorNoRoom = 4;

class StreamStatistics {
public:
    void frame(double time);
    void frameError(std::intptr_t kind);

    std::uint64_t frames() const { return frames_; }
    std::uint64_t dropped() const { return dropped_; }
    std::uint64_t errors() const { return errors_; }
    std::optional<double> lastFrameTime() const { return frames_ == 0 ? std::nullopt : std::optional(last_); }

    // Frames per second between the first and the last frame; 0 before the second frame.
    double averageRate() const;

    // Frames per second over the last second before `now`; 0 with fewer than two frames in it.
    double currentRate(double now);

    // The line of the moment: frames, the current rate, dropped and error frames, elapsed time.
    std::string progressLine(double now);
    // The closing line: frames, average rate, dropped and error frames, elapsed time.
    std::string summaryLine(double now) const;

private:
    std::string line(double rate, double now) const;

    std::uint64_t frames_ = 0;
    std::uint64_t dropped_ = 0;
    std::uint64_t errors_ = 0;
    double first_ = 0;
    double last_ = 0;
    std::deque<double> recent_;  // times of the frames of the last second
};

}  // namespace cameratool
