// Which camera of the camera list the element opens. Pure, no I/O.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace optiportgst {

// The position in `names` (the camera list's order) of the camera named `wantedName`, or at `index`
// when no name is wanted. A USB camera's name ends in "-N", its place in the last enumeration, which
// changes as cameras come and go; so a name also matches a listed name that is it plus such a suffix
// (the first one). Nothing when no camera matches or the index is beyond the list.
std::optional<std::size_t> chooseCamera(const std::vector<std::string>& names, std::string_view wantedName,
                                        std::size_t index);

}  // namespace optiportgst
