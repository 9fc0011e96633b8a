// The one argument of linkwell-run: "<library path>,<export>".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace runner {

struct RunTarget {
    std::string library;
    std::string exportName;
};

// Splits at the last comma (a path may contain commas, an export name cannot). nullopt when there is no
// comma, or the library path or the export name is empty or the name holds a space.
std::optional<RunTarget> parseRunTarget(std::string_view argument);

}  // namespace runner
