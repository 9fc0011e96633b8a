// The frame-rate pane: frames are marked as they arrive; the idle update counts one frame per update
// that found a mark and, every 20 counted frames, shows the rate over them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvista {

class FrameRateMeter {
public:
    void markFrame() { newFrame_ = true; }

    // The idle update at millisecond tick `nowMs`: the pane's new text, or nothing when it stays.
    std::optional<std::string> idleUpdate(std::uint32_t nowMs);

private:
    bool newFrame_ = false;
    std::uint32_t counter_ = 0;
    std::uint32_t lastTick_ = 0;
};

}  // namespace orvista
