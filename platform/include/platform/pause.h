// Fixed pauses of the device protocol, scaled by LINKWELL_PAUSE_SCALE.
#pragma once

namespace platform {

// The factor every fixed pause is multiplied by: LINKWELL_PAUSE_SCALE as a non-negative decimal number,
// 1 when unset or unreadable. Read once per process.
double pauseScale();

// Sleeps for `milliseconds` times the pause scale (no sleep at all when the product is 0).
void pauseMs(unsigned milliseconds);

}  // namespace platform
