/*
 * Picks a camera's position in a name list. With no name it goes by index; otherwise it tries an
 * exact name first and only then the name plus a "-digits" suffix, so an exact match anywhere wins
 * over a suffixed one earlier in the list.
 */
#include "camera_choice.h"

#include <algorithm>

namespace optiportgst {

namespace {

// "name" followed by "-" and one or more digits.
bool isNameWithIndexSuffix(std::string_view listed, std::string_view name) {
    // The + 2 leaves room for the dash and at least one digit; for the name "cam" the shortest
    // match is "cam-0".
    if (listed.size() < name.size() + 2 || listed.substr(0, name.size()) != name ||
        listed[name.size()] != '-') {
        return false;
    }
    const std::string_view suffix = listed.substr(name.size() + 1);
    return std::all_of(suffix.begin(), suffix.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<std::size_t> chooseCamera(const std::vector<std::string>& names, std::string_view wantedName,
                                        std::size_t index) {
    if (wantedName.empty()) {
        return index < names.size() ? std::optional<std::size_t>(index) : std::nullopt;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == wantedName) {
            return i;
        }
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (isNameWithIndexSuffix(names[i], wantedName)) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace optiportgst
