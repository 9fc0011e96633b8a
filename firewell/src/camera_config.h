// Which model files describe the cameras of this process.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace firewell {

inline constexpr const char* kCamerasVariable = "FIREWELL_CAMERAS";
inline constexpr const char* kCamerasFileName = "firewell-cameras";
// The largest cameras file: far more lines than the cameras a process can have.
inline constexpr std::size_t kMaxCamerasFileBytes = 64 * 1024;

// The paths of a FIREWELL_CAMERAS value: the parts between ':' that are not empty.
std::vector<std::string> splitPathList(std::string_view value);

// The paths a cameras file lists, one a line, without the blanks around them; empty lines and lines
// beginning with '#' are skipped, and relative paths are taken from `folder`.
std::vector<std::string> parseCamerasFile(std::string_view text, const std::string& folder);

// FIREWELL_CAMERAS when it is set (empty: no cameras); otherwise the cameras file in the runtime
// directory when there is one; otherwise no model files. A cameras file that is not a regular file or is
// larger than kMaxCamerasFileBytes is refused (traced) and gives no model files; it is never waited on.
std::vector<std::string> configuredModelFiles();

}  // namespace firewell
