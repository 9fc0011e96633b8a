// Camera features by name, and the text of the element's generic feature property: settings of the
// form "name=value" separated by commas, e.g. "gamma=12,saturation=150,0x830=1". Pure, no I/O.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace optiportgst {

// The camera API's identifier of a feature named in lower case with hyphens ("trigger-mode"), or
// given as a number (decimal or 0x hexadecimal); nothing for an unknown name.
std::optional<std::uint32_t> featureIdentifier(std::string_view name);

struct FeatureSetting {
    std::uint32_t identifier = 0;
    std::uint32_t value = 0;

    bool operator==(const FeatureSetting&) const = default;
};

// The settings of a text, in its order; empty text gives none. On a fault `error` says which setting
// is wrong and the settings are empty.
struct FeatureSettings {
    std::vector<FeatureSetting> settings;
    std::string error;
};
FeatureSettings parseFeatureSettings(std::string_view text);

}  // namespace optiportgst
