/*
 * Turns feature names into the camera API's identifiers and parses comma-separated "name=value"
 * text into settings. A name is first looked up in a fixed table, then read as a number; values
 * must always be numbers. Parsing walks the text one item at a time, trimming spaces and tabs. It
 * stops at the first bad item and discards every setting found before it.
 */
#include "feature_settings.h"

#include <array>
#include <charconv>

#include "optiport/optiport.h"

namespace optiportgst {

namespace {

struct FeatureName {
    std::string_view name;
    std::uint32_t identifier;
};

// Searched in order with exact, case-sensitive comparison, so "Gain" or "trigger_mode" miss the
// table and must then parse as numbers.
constexpr std::array kFeatureNames = {
    FeatureName{"transmission", OPTIPORT_FEATURE_TRANSMISSION},
    FeatureName{"memory-channel", OPTIPORT_FEATURE_MEMORY_CHANNEL},
    FeatureName{"brightness", OPTIPORT_FEATURE_BRIGHTNESS},
    FeatureName{"auto-exposure", OPTIPORT_FEATURE_AUTO_EXPOSURE},
    FeatureName{"sharpness", OPTIPORT_FEATURE_SHARPNESS},
    FeatureName{"white-balance", OPTIPORT_FEATURE_WHITE_BALANCE},
    FeatureName{"red", OPTIPORT_FEATURE_RED},
    FeatureName{"green", OPTIPORT_FEATURE_GREEN},
    FeatureName{"blue", OPTIPORT_FEATURE_BLUE},
    FeatureName{"frame-exposure", OPTIPORT_FEATURE_FRAME_EXPOSURE},
    FeatureName{"saturation", OPTIPORT_FEATURE_SATURATION},
    FeatureName{"gamma", OPTIPORT_FEATURE_GAMMA},
    FeatureName{"shutter", OPTIPORT_FEATURE_SHUTTER},
    FeatureName{"gain", OPTIPORT_FEATURE_GAIN},
    FeatureName{"iris", OPTIPORT_FEATURE_IRIS},
    FeatureName{"focus", OPTIPORT_FEATURE_FOCUS},
    FeatureName{"trigger-mode", OPTIPORT_FEATURE_TRIGGER_MODE},
    FeatureName{"zoom", OPTIPORT_FEATURE_ZOOM},
    FeatureName{"pan", OPTIPORT_FEATURE_PAN},
    FeatureName{"tilt", OPTIPORT_FEATURE_TILT},
    FeatureName{"optical-filter", OPTIPORT_FEATURE_OPTICAL_FILTER},
    FeatureName{"signal-info", OPTIPORT_FEATURE_SIGNAL_INFO},
    FeatureName{"out0-signal", OPTIPORT_FEATURE_OUT0_SIGNAL},
    FeatureName{"out1-signal", OPTIPORT_FEATURE_OUT1_SIGNAL},
    FeatureName{"out2-signal", OPTIPORT_FEATURE_OUT2_SIGNAL},
    FeatureName{"out3-signal", OPTIPORT_FEATURE_OUT3_SIGNAL},
    FeatureName{"output-states", OPTIPORT_FEATURE_OUTPUT_STATES},
    FeatureName{"command-delay", OPTIPORT_FEATURE_COMMAND_DELAY},
    FeatureName{"command-exposure", OPTIPORT_FEATURE_COMMAND_EXPOSURE},
    FeatureName{"signal-level", OPTIPORT_FEATURE_SIGNAL_LEVEL},
    FeatureName{"bits", OPTIPORT_FEATURE_BITS},
};

// A whole unsigned 32-bit number, decimal or with a 0x prefix hexadecimal.
std::optional<std::uint32_t> number(std::string_view text) {
    int base = 10;
    // The size must exceed 2, so "0x" alone stays decimal: from_chars reads "0", stops at 'x', and
    // the check below rejects it.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    // Unsigned from_chars accepts no sign, so "-1" and "+1" fail; "4294967296" fails as out of
    // range.
    auto [stop, fault] = std::from_chars(text.data(), end, value, base);
    if (text.empty() || fault != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return value;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    // find_last_not_of cannot return npos here, because a non-blank character was found above.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::optional<std::uint32_t> featureIdentifier(std::string_view name) {
    for (const FeatureName& feature : kFeatureNames) {
        if (feature.name == name) {
            return feature.identifier;
        }
    }
    // Only an unknown name is read as a number, e.g. "0x830".
    return number(name);
}

FeatureSettings parseFeatureSettings(std::string_view text) {
    FeatureSettings result;
    // Only wholly blank text gives no settings: "gamma=1," leaves an empty last item, which has no
    // '=', so the whole text fails.
    if (trimmed(text).empty()) {
        return result;
    }
    while (true) {
        const auto comma = text.find(',');
        // With no comma, substr(0, npos) takes the rest of the text as the last item.
        const std::string_view item = trimmed(text.substr(0, comma));
        const auto equals = item.find('=');
        const std::optional<std::uint32_t> identifier =
            equals == std::string_view::npos ? std::nullopt
                                             : featureIdentifier(trimmed(item.substr(0, equals)));
        const std::optional<std::uint32_t> value =
            equals == std::string_view::npos ? std::nullopt : number(trimmed(item.substr(equals + 1)));
        // This catches a missing '=', an unknown name or a bad value; the error quotes the trimmed
        // item.
        if (!identifier || !value) {
            result.settings.clear();
            result.error = "not a feature setting of the form name=value: \"" + std::string(item) + "\"";
            return result;
        }
        result.settings.push_back(FeatureSetting{*identifier, *value});
        if (comma == std::string_view::npos) {
            return result;
        }
        text.remove_prefix(comma + 1);
    }
}

}  // namespace optiportgst
