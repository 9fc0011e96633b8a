// The camera features the tool knows by name, and the values a camera takes for each: the range its
// data record's inquiry word gives, narrowed to what the camera stores and the bus carries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "optiport/optiport.h"

namespace cameratool {

enum class FeatureAccess {
    Value,     // read and set as a value
    OnOff,     // read and set through the on/off switch (0 or 1)
    ReadOnly,  // read only: the tool never sets it
};

struct Feature {
    std::string_view name;  // empty for an identifier the tool has no name for
    std::uint32_t id = 0;
    FeatureAccess access = FeatureAccess::Value;
    std::string_view meaning;
};

struct ValueRange {
    std::uint32_t min = 0;
    std::uint32_t max = 0;
    bool operator==(const ValueRange&) const = default;
};

// What the range depends on besides the record: USB cameras take 16-bit values and store some
// features in fewer bits, depending on their firmware's preset layout.
struct CameraKind {
    bool usb = false;
    std::uint32_t firmwareVersion = 0;
};

// Every named feature, in the order 'info' and the help list them.
const std::vector<Feature>& knownFeatures();

// A feature by name (case ignored, '_' taken for '-') or by identifier (decimal or 0x hexadecimal); an
// identifier without a name is a Value feature named by its number. nullopt for an unknown name.
std::optional<Feature> findFeature(std::string_view nameOrNumber);

// How a feature is shown: its name, or its identifier in hexadecimal.
std::string featureLabel(const Feature& feature);
std::string featureLabel(std::uint32_t id);

// The feature inquiry word slot (0 to 16) that describes the feature, if any; red, green and blue are
// described by the white-balance word.
std::optional<std::size_t> inquirySlot(std::uint32_t id);
// The identifier the inquiry word of slot k belongs to.
std::uint32_t inquiryFeature(std::size_t slot);

// Decoded inquiry word.
struct Inquiry {
    bool present = false;
    bool onOffAvailable = false;
    bool autoAvailable = false;
    ValueRange range;
};
Inquiry decodeInquiry(std::uint32_t word);

// The values the camera takes for the feature; an error text instead when it has no such feature.
struct RangeResult {
    std::optional<ValueRange> range;
    std::string error;
};
RangeResult featureRange(const Feature& feature, const CameraDataRecord& record, CameraKind kind);

// Whether `value` may be set: empty when it may, else one line naming the feature and its range (or
// why it cannot be set at all).
std::string checkFeatureValue(const Feature& feature, std::uint32_t value, const CameraDataRecord& record,
                              CameraKind kind);

// The named features, comma-separated, in lines of at most `lineWidth` characters, for the help text.
std::string featureNameList(std::size_t lineWidth);

}  // namespace cameratool
