/*
 * Splits the runner's one argument into a library path and an export name.
 */
#include "run_target.h"

namespace runner {

std::optional<RunTarget> parseRunTarget(std::string_view argument) {
    // With "a,b,c" the library is "a,b" and the export "c".
    std::size_t comma = argument.rfind(',');
    if (comma == std::string_view::npos || comma == 0 || comma + 1 == argument.size()) {
        return std::nullopt;
    }
    std::string_view name = argument.substr(comma + 1);
    if (name.find_first_of(" \t") != std::string_view::npos) {
        return std::nullopt;
    }
    return RunTarget{std::string(argument.substr(0, comma)), std::string(name)};
}

}  // namespace runner
