// The status check that cameras of firmware above 2 go through before an initialisation, a format or
// scan-area change and a stream start.
#pragma once

#include <cstdint>
#include <optional>

#include "linkwell/records.h"

namespace linkwell {

// Nothing when the call may go on (firmware 2 or lower, or status 0); otherwise its result: 0 when the
// status could not be read, 3 when the camera reports a non-zero status. With `traceCaller` the status
// is traced as "<caller>: Camera-<index> Status <status>".
std::optional<std::uint32_t> statusRefusal(int index, const CameraDataRecord& record,
                                           const char* traceCaller = nullptr);

}  // namespace linkwell
