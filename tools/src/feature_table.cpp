/*
 * Holds the table of named camera features, looks features up by name or number, and works out
 * which values a camera accepts for each. featureRange starts from the full 32-bit range and
 * narrows it in turn: the record's inquiry word (found through inquirySlot and decodeInquiry), the
 * fixed ranges below, and then the USB width cap. An empty result at any step becomes an error
 * text. checkFeatureValue builds on featureRange to validate a set, and featureNameList formats
 * the names for help.
 */
#include "feature_table.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "numbers.h"

namespace cameratool {

namespace {

// Inquiry word layout: bit 31 means present, bit 26 means on/off available, bit 25 means auto
// available, bits 12–23 hold the minimum and bits 0–11 the maximum.
constexpr std::uint32_t kUsbValueMax = 0xFFFF;  // only the low 16 bits of a value reach a USB camera
constexpr std::uint32_t kByteMax = 0xFF;
// 13 slots for ids 0x800–0x830 plus 4 for ids 0x880–0x88C, in steps of 4.
constexpr std::size_t kInquirySlots = 17;

constexpr std::uint32_t kPresentBit = 1u << 31;
constexpr std::uint32_t kOnOffBit = 1u << 26;
constexpr std::uint32_t kAutoBit = 1u << 25;

bool isColourGain(std::uint32_t id) {
    return id == OPTIPORT_FEATURE_RED || id == OPTIPORT_FEATURE_GREEN || id == OPTIPORT_FEATURE_BLUE;
}

// Ranges that do not come from an inquiry word.
std::optional<ValueRange> fixedRange(std::uint32_t id) {
    // These ranges are intersected with the inquiry range, never widened by it.
    switch (id) {
        case OPTIPORT_FEATURE_OUT0_SIGNAL:
        case OPTIPORT_FEATURE_OUT1_SIGNAL:
        case OPTIPORT_FEATURE_OUT2_SIGNAL:
        case OPTIPORT_FEATURE_OUT3_SIGNAL:
        case OPTIPORT_FEATURE_TRIGGER_MODE:
            return ValueRange{0, 1};
        case OPTIPORT_FEATURE_OUTPUT_STATES:
            return ValueRange{0, 15};
        case OPTIPORT_FEATURE_RED:
        case OPTIPORT_FEATURE_GREEN:
        case OPTIPORT_FEATURE_BLUE:
            return ValueRange{0, kByteMax};
        case OPTIPORT_FEATURE_BITS:
            return ValueRange{0, 3};
        default:
            return std::nullopt;
    }
}

// The largest value a USB camera keeps of the feature: the width its preset stores it in (the
// extended layout of firmware other than 1 keeps some in a byte), and 16 bits for everything else.
std::uint32_t usbMaximum(std::uint32_t id, std::uint32_t firmwareVersion) {
    // Only firmware version 1 uses the non-extended layout, so any other number, including the
    // default 0, counts as extended.
    const bool extendedLayout = firmwareVersion != 1;
    switch (id) {
        case OPTIPORT_FEATURE_GAIN:
        case OPTIPORT_FEATURE_GAMMA:
            return kByteMax;
        case OPTIPORT_FEATURE_SATURATION:
        case OPTIPORT_FEATURE_COMMAND_DELAY:
        case OPTIPORT_FEATURE_COMMAND_EXPOSURE:
            return extendedLayout ? kByteMax : kUsbValueMax;
        default:
            return kUsbValueMax;
    }
}

// "Trigger_Mode" becomes "trigger-mode", which must then match a table name exactly.
std::string normalisedName(std::string_view name) {
    std::string result;
    for (char c : name) {
        result += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
}

std::string rangeText(ValueRange range) {
    return std::to_string(range.min) + " to " + std::to_string(range.max);
}

}  // namespace

const std::vector<Feature>& knownFeatures() {
    using enum FeatureAccess;
    // Built once on first call. The string_view members point at literals, so they stay valid for
    // the whole program.
    static const std::vector<Feature> features = {
        {"transmission", OPTIPORT_FEATURE_TRANSMISSION, ReadOnly, "video transmission active"},
        {"save-channel", OPTIPORT_FEATURE_SAVE_CHANNEL, ReadOnly, "preset saved last"},
        {"memory-channel", OPTIPORT_FEATURE_MEMORY_CHANNEL, ReadOnly, "current preset"},
        {"brightness", OPTIPORT_FEATURE_BRIGHTNESS, Value, "brightness"},
        {"auto-exposure", OPTIPORT_FEATURE_AUTO_EXPOSURE, Value, "automatic exposure level"},
        {"sharpness", OPTIPORT_FEATURE_SHARPNESS, Value, "sharpness"},
        {"white-balance", OPTIPORT_FEATURE_WHITE_BALANCE, Value, "white balance"},
        {"red", OPTIPORT_FEATURE_RED, Value, "red gain"},
        {"green", OPTIPORT_FEATURE_GREEN, Value, "green gain"},
        {"blue", OPTIPORT_FEATURE_BLUE, Value, "blue gain"},
        {"frame-exposure", OPTIPORT_FEATURE_FRAME_EXPOSURE, Value, "frames accumulated per picture"},
        {"saturation", OPTIPORT_FEATURE_SATURATION, Value, "colour saturation, 100 = unchanged"},
        {"gamma", OPTIPORT_FEATURE_GAMMA, Value, "gamma curve exponent in twentieths"},
        {"shutter", OPTIPORT_FEATURE_SHUTTER, Value, "shutter"},
        {"gain", OPTIPORT_FEATURE_GAIN, Value, "gain"},
        {"iris", OPTIPORT_FEATURE_IRIS, Value, "iris"},
        {"focus", OPTIPORT_FEATURE_FOCUS, Value, "focus"},
        {"trigger-mode", OPTIPORT_FEATURE_TRIGGER_MODE, OnOff, "capture on command, on (1) or off (0)"},
        {"zoom", OPTIPORT_FEATURE_ZOOM, Value, "zoom"},
        {"pan", OPTIPORT_FEATURE_PAN, Value, "pan"},
        {"tilt", OPTIPORT_FEATURE_TILT, Value, "tilt"},
        {"optical-filter", OPTIPORT_FEATURE_OPTICAL_FILTER, Value, "optical filter"},
        {"signal-info", OPTIPORT_FEATURE_SIGNAL_INFO, ReadOnly,
         "signal lines: outputs in bits 0-3, inputs 4-7"},
        {"out0", OPTIPORT_FEATURE_OUT0_SIGNAL, Value, "output signal 0"},
        {"out1", OPTIPORT_FEATURE_OUT1_SIGNAL, Value, "output signal 1"},
        {"out2", OPTIPORT_FEATURE_OUT2_SIGNAL, Value, "output signal 2"},
        {"out3", OPTIPORT_FEATURE_OUT3_SIGNAL, Value, "output signal 3"},
        {"in0", OPTIPORT_FEATURE_IN0_SIGNAL, ReadOnly, "input signals"},
        {"output-states", OPTIPORT_FEATURE_OUTPUT_STATES, Value, "all output signals, bits 0-3"},
        {"command-delay", OPTIPORT_FEATURE_COMMAND_DELAY, Value, "delay of capture on command, ms"},
        {"command-exposure", OPTIPORT_FEATURE_COMMAND_EXPOSURE, Value, "exposure of capture on command, ms"},
        {"signal-level", OPTIPORT_FEATURE_SIGNAL_LEVEL, Value, "level of capture on signal"},
        {"bits", OPTIPORT_FEATURE_BITS, Value, "which 8 of the sensor's bits are sent, 0 = highest"},
    };
    return features;
}

std::optional<Feature> findFeature(std::string_view nameOrNumber) {
    const auto& features = knownFeatures();
    // A number is matched by id first, so a known id keeps its table access (for example
    // ReadOnly). An unknown id becomes a nameless Value feature, labelled in hex.
    if (auto id = parseUnsigned(nameOrNumber)) {
        const auto named =
            std::find_if(features.begin(), features.end(), [&](const auto& f) { return f.id == *id; });
        return named != features.end() ? *named : Feature{"", *id, FeatureAccess::Value, ""};
    }
    const std::string wanted = normalisedName(nameOrNumber);
    const auto named =
        std::find_if(features.begin(), features.end(), [&](const auto& f) { return f.name == wanted; });
    if (named == features.end()) {
        return std::nullopt;
    }
    return *named;
}

std::string featureLabel(std::uint32_t id) {
    // "0x" plus at most 8 hex digits plus the terminator fits in 16 bytes.
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x", id);
    return hex;
}

std::string featureLabel(const Feature& feature) {
    return feature.name.empty() ? featureLabel(feature.id) : std::string(feature.name);
}

std::optional<std::size_t> inquirySlot(std::uint32_t id) {
    // Red, green and blue share the white-balance word, so they are mapped to its id before the
    // slot arithmetic.
    if (isColourGain(id)) {
        id = OPTIPORT_FEATURE_WHITE_BALANCE;
    }
    if (id % 4 != 0) {
        return std::nullopt;
    }
    // For example, id 0x808 gives slot (0x808−0x800)/4 = 2, and 0x884 gives 13 + 1 = 14. Ids that
    // are not multiples of 4, or that fall outside both bands, have no slot.
    if (id >= 0x800 && id <= 0x830) {
        return (id - 0x800) / 4;
    }
    if (id >= 0x880 && id <= 0x88C) {
        return 13 + (id - 0x880) / 4;
    }
    return std::nullopt;
}

std::uint32_t inquiryFeature(std::size_t slot) {
    // This is the inverse of inquirySlot for slots 0–16; slot 2 gives 0x808 and slot 14 gives
    // 0x884.
    return slot < 13 ? static_cast<std::uint32_t>(0x800 + 4 * slot)
                     : static_cast<std::uint32_t>(0x880 + 4 * (slot - 13));
}

Inquiry decodeInquiry(std::uint32_t word) {
    // For example, word 0x80001064 is present, with min (0x80001064>>12)&0xFFF = 1 and max 0x064 =
    // 100.
    return {(word & kPresentBit) != 0,
            (word & kOnOffBit) != 0,
            (word & kAutoBit) != 0,
            {(word >> 12) & 0xFFF, word & 0xFFF}};
}

RangeResult featureRange(const Feature& feature, const CameraDataRecord& record, CameraKind kind) {
    const std::string label = featureLabel(feature);
    // A feature with no slot, no fixed range and no USB cap keeps this full range.
    ValueRange range{0, 0xFFFFFFFFu};
    if (auto slot = inquirySlot(feature.id); slot && *slot < kInquirySlots) {
        const Inquiry inquiry = decodeInquiry(record.uFeatureInquiry[*slot]);
        // For a colour gain, the word checked is white balance's, which is why the message says
        // so.
        if (!inquiry.present) {
            const std::string word = isColourGain(feature.id) ? " (its white-balance word says absent)" : "";
            return {std::nullopt, "the camera has no feature " + label + word};
        }
        // A minimum above the maximum in the word means the camera offers no value, and this is
        // reported before any narrowing.
        if (inquiry.range.min > inquiry.range.max) {
            return {std::nullopt,
                    "the camera gives " + label + " no values (" + rangeText(inquiry.range) + ")"};
        }
        range = inquiry.range;
    }
    if (auto fixed = fixedRange(feature.id)) {
        // For example, red with a white-balance range of 0–1000 is narrowed to 0–255.
        range = {std::max(range.min, fixed->min), std::min(range.max, fixed->max)};
    }
    if (kind.usb) {
        // For example, gain on a USB camera with an inquiry range of 0–1023 is capped to 0–255 by
        // usbMaximum.
        range.max = std::min(range.max, usbMaximum(feature.id, kind.firmwareVersion));
    }
    // The intersection can be empty. For example, an inquiry range of 20–40 cut by output-states'
    // fixed 0–15 gives 20–15.
    if (range.min > range.max) {
        return {std::nullopt, "the camera takes no value of " + label};
    }
    return {range, {}};
}

std::string checkFeatureValue(const Feature& feature, std::uint32_t value, const CameraDataRecord& record,
                              CameraKind kind) {
    const std::string label = featureLabel(feature);
    // ReadOnly is refused before the range is looked at. OnOff features are checked against their
    // range like Value features, so trigger-mode takes 0–1.
    if (feature.access == FeatureAccess::ReadOnly) {
        return label + " can be read but not set";
    }
    const RangeResult result = featureRange(feature, record, kind);
    if (!result.range) {
        return result.error;
    }
    if (value < result.range->min || value > result.range->max) {
        return label + " " + std::to_string(value) + " is out of range: the camera takes " +
               rangeText(*result.range);
    }
    return {};
}

std::string featureNameList(std::size_t lineWidth) {
    std::string list;
    std::size_t lineStart = 0;
    for (const auto& feature : knownFeatures()) {
        if (!list.empty()) {
            list += ",";
            // Before a name is added, the check counts the line so far, a space, the name and the
            // comma that may follow it. For example, with width 20 after "brightness," (11
            // characters), "auto-exposure" gives 11+1+13+1 = 26, so it starts a new line. The
            // comma stays on the old line, and a name longer than the width still overflows on its
            // own line.
            if (list.size() - lineStart + 1 + feature.name.size() + 1 > lineWidth) {
                list += "\n";
                lineStart = list.size();
            } else {
                list += " ";
            }
        }
        list += feature.name;
    }
    return list;
}

}  // namespace cameratool
