/*
 * Sleeps for the given milliseconds times a scale read once from LINKWELL_PAUSE_SCALE. A missing,
 * empty, partly numeric, non-finite or negative value leaves the scale at 1.
 */
#include "platform/pause.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace platform {

double pauseScale() {
    // The scale is computed on first use, so later changes to the environment have no effect.
    static const double scale = [] {
        const char* text = std::getenv("LINKWELL_PAUSE_SCALE");
        if (text == nullptr || *text == '\0') {
            return 1.0;
        }
        char* end = nullptr;
        double value = std::strtod(text, &end);
        if (end == text || *end != '\0' || !std::isfinite(value) || value < 0.0) {
            return 1.0;
        }
        return value;
    }();
    return scale;
}

void pauseMs(unsigned milliseconds) {
    double scaled = milliseconds * pauseScale();
    // A scale of 0 skips the sleep entirely; 200 ms at scale 0.5 sleeps 100 ms.
    if (scaled <= 0.0) {
        return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(scaled));
}

}  // namespace platform
