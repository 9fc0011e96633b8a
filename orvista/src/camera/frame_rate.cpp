#include "frame_rate.h"

#include <cstdio>

namespace orvista {

namespace {
constexpr std::uint32_t kFramesPerRate = 20;
}

std::optional<std::string> FrameRateMeter::idleUpdate(std::uint32_t nowMs) {
    if (!newFrame_) {
        return std::nullopt;
    }
    newFrame_ = false;
    std::optional<std::string> text;
    if (counter_ % kFramesPerRate == 0) {
        // Two updates within the same millisecond would divide by zero: the elapsed time is at least 1.
        const std::uint32_t elapsed = nowMs - lastTick_ == 0 ? 1 : nowMs - lastTick_;
        const double rate = 1000.0 * kFramesPerRate / elapsed;
        lastTick_ = nowMs;
        char buffer[32];
        std::snprintf(buffer, sizeof(buffer), "ч/к %.1f", rate);
        text = buffer;
    }
    ++counter_;
    return text;
}

}  // namespace orvista
