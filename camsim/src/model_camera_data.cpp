/*
 * Reads the camera-data keys of a parsed model-file object into a Model, and rejects any value
 * that is out of range through the modelfile helpers' fail. readCameraData runs four steps in a
 * fixed order: video formats, the basic function inquiry word, the per-feature inquiry words, and
 * the presets. The presets' field widths depend on the layout chosen from model.firmwareVersion.
 * Each current-index key is read after its list, because the list's size bounds it. Nested values
 * are named by paths such as "formats[2].width" so that error messages point at the offending key.
 */
#include "model_camera_data.h"

#include <algorithm>

#include "camsim/flash_content.h"
#include "preset_values.h"

namespace camsim {

namespace {

using namespace modelfile;

constexpr std::uint64_t kMaxInquiryValue = 0xFFF;  // minimum and maximum are 12 bits each
// Bit positions in a 32-bit inquiry word: present is bit 31, the own flag bit 29, on/off bit 26
// and auto bit 25. The minimum is shifted into bits 12 to 23 and the maximum fills bits 0 to 11.
constexpr unsigned kPresentBit = 31;
constexpr unsigned kOwnFlagBit = 29;
constexpr unsigned kOnOffBit = 26;
constexpr unsigned kAutoBit = 25;
constexpr unsigned kMinimumShift = 12;

// indexed("formats", 2) gives "formats[2]", the path used in error messages for that list entry.
std::string indexed(const char* field, std::size_t index) {
    return std::string(field) + "[" + std::to_string(index) + "]";
}

// The largest index an entry of a list of `count` may have (0 for an empty list).
std::uint64_t lastIndex(std::size_t count) {
    return count == 0 ? 0 : count - 1;
}

// Reads one format object and refuses keys outside the listed set. The optional offsets and unit
// sizes keep the VideoFormat defaults when they are absent.
VideoFormat readFormat(const json& value, const std::string& field) {
    requireObject(value, field);
    refuseUnknownFields(value,
                        {"name", "width", "height", "transferBits", "outputBits", "pixelCode", "partial",
                         "maxWidth", "maxHeight", "unitWidth", "unitHeight", "left", "top"},
                        field);
    VideoFormat format;
    format.name = readText(require(value, "name", field), subfield(field, "name"), kMaxFormatNameLength);
    format.width = static_cast<std::uint16_t>(readNumberAt(value, "width", field, kMaxU16, 1));
    format.height = static_cast<std::uint16_t>(readNumberAt(value, "height", field, kMaxU16, 1));
    // transferBits may only be 8 or 16, and outputBits only 8 or 24.
    format.transferBits = static_cast<std::uint32_t>(
        readChoice(require(value, "transferBits", field), subfield(field, "transferBits"), {8, 16}));
    format.outputBits = static_cast<std::uint32_t>(
        readChoice(require(value, "outputBits", field), subfield(field, "outputBits"), {8, 24}));
    format.pixelCode = static_cast<std::uint32_t>(readNumberAt(value, "pixelCode", field, kMaxU32));
    format.partial = readOptionalFlag(value, "partial", field, false);
    readOptionalNumber(value, "left", field, format.left, kMaxU16);
    readOptionalNumber(value, "top", field, format.top, kMaxU16);
    readOptionalNumber(value, "unitWidth", field, format.unitWidth, kMaxU16);
    readOptionalNumber(value, "unitHeight", field, format.unitHeight, kMaxU16);

    // The sums are taken in 64 bits so that left + width cannot wrap at 16 bits. For example, left
    // 100 and width 640 give right 740.
    std::uint64_t right = std::uint64_t{format.left} + format.width;
    std::uint64_t bottom = std::uint64_t{format.top} + format.height;
    // An absent maxWidth or maxHeight defaults to the computed edge, so it passes the first
    // comparison. For example, with left 100 and width 640, maxWidth becomes 740.
    std::uint64_t maxWidth = right;
    std::uint64_t maxHeight = bottom;
    readOptionalNumber(value, "maxWidth", field, maxWidth, kMaxU16);
    readOptionalNumber(value, "maxHeight", field, maxHeight, kMaxU16);
    // The second condition catches an edge past 65535 when maxWidth was defaulted. For example,
    // left 65000 and width 1000 give right 66000, and that 66000 also becomes maxWidth, so the
    // check fails here.
    if (right > maxWidth || maxWidth > kMaxU16) {
        fail(fieldName(field) + ": left + width (" + std::to_string(right) + ") runs past the maximum width");
    }
    if (bottom > maxHeight || maxHeight > kMaxU16) {
        fail(fieldName(field) + ": top + height (" + std::to_string(bottom) +
             ") runs past the maximum height");
    }
    // The checks above keep both values within 16 bits, so these casts keep their values.
    format.maxWidth = static_cast<std::uint16_t>(maxWidth);
    format.maxHeight = static_cast<std::uint16_t>(maxHeight);
    return format;
}

// The formats key is optional. Entries are appended in file order, so currentFormat, read
// afterwards, can be bounded by how many were read.
void readFormats(const json& object, Model& model) {
    if (const json* list = find(object, "formats")) {
        requireArray(*list, "formats", kMaxFormats);
        for (std::size_t i = 0; i < list->size(); ++i) {
            model.formats.push_back(readFormat((*list)[i], indexed("formats", i)));
        }
    }
    // With 3 formats, currentFormat may be 0 to 2. With none, only 0 is accepted.
    readOptionalNumber(object, "currentFormat", "", model.currentFormat, lastIndex(model.formats.size()));
    readOptionalNumber(object, "formatCountOverride", "", model.formatCountOverride, kMaxU32);
}

std::uint32_t bit(bool set, unsigned position) {
    return set ? 1u << position : 0u;
}

// {"present", "min", "max", "auto", "onOff", "flag29"} as an inquiry word.
std::uint32_t readStructuredInquiry(const json& value, const std::string& field) {
    // The structured form of an inquiry word. Every key is optional: present defaults to true, the
    // other flags to false, and min and max to 0.
    refuseUnknownFields(value, {"present", "min", "max", "auto", "onOff", "flag29"}, field);
    std::uint32_t minimum = 0;
    std::uint32_t maximum = 0;
    readOptionalNumber(value, "min", field, minimum, kMaxInquiryValue);
    readOptionalNumber(value, "max", field, maximum, kMaxInquiryValue);
    // A min equal to max is accepted; only a min above max fails.
    if (minimum > maximum) {
        fail(fieldName(field) + " has min above max");
    }
    // For example, {"min": 16, "max": 255} with present defaulting to true gives 0x80000000 |
    // 0x10000 | 0xFF = 0x800100FF.
    return bit(readOptionalFlag(value, "present", field, true), kPresentBit) |
           bit(readOptionalFlag(value, "flag29", field, false), kOwnFlagBit) |
           bit(readOptionalFlag(value, "onOff", field, false), kOnOffBit) |
           bit(readOptionalFlag(value, "auto", field, false), kAutoBit) | minimum << kMinimumShift | maximum;
}

// The featureInquiry object is keyed by feature identifiers up to kMaxU16. Each value is either a
// structured inquiry object or a raw 32-bit word taken as written.
void readFeatureInquiry(const json& object, Model& model) {
    const char* field = "featureInquiry";
    readNumberKeyedObject(object, field, kMaxU16, model.featureInquiry,
                          [field](std::uint16_t identifier, const std::string& key, const json& value,
                                  const std::string& entryField) {
                              // Identifiers for which the library gives no inquiry index are
                              // rejected, whatever their value.
                              if (!linkwell::featureInquiryIndex(identifier)) {
                                  fail(fieldName(field) + " has key '" + key +
                                       "': not a feature with an inquiry word (0x800 to 0x830 and 0x880 to "
                                       "0x88C, steps of 4)");
                              }
                              return static_cast<std::uint32_t>(value.is_object()
                                                                    ? readStructuredInquiry(value, entryField)
                                                                    : readNumber(value, entryField, kMaxU32));
                          });
}

// Each key is matched by name against presetValueFields(). The library's place for that field in
// the chosen layout gives its width: width 1 limits the value to kMaxU8, any other width to
// kMaxU16. The value is stored through the entry's pointer to member. Keys that are absent keep
// the PresetValues defaults.
PresetValues readPreset(const json& value, const std::string& field, bool basicLayout) {
    requireObject(value, field);
    PresetValues preset;
    std::span<const PresetValueField> fields = presetValueFields();
    const auto layout = basicLayout ? linkwell::PresetLayout::Basic : linkwell::PresetLayout::Extended;
    for (const auto& [key, number] : value.items()) {
        std::string entryField = subfield(field, key);
        auto named = std::find_if(fields.begin(), fields.end(),
                                  [&](const PresetValueField& f) { return key == f.name; });
        if (named == fields.end()) {
            fail("unknown field '" + entryField + "'");
        }
        // A field with no place in the layout is an error, not silently dropped.
        std::optional<linkwell::FieldPlace> slot = linkwell::fieldPlace(layout, named->field);
        if (!slot) {
            fail(fieldName(entryField) + " is not kept in the basic preset layout (firmware version 1)");
        }
        preset.*named->member =
            static_cast<std::uint16_t>(readNumber(number, entryField, slot->width == 1 ? kMaxU8 : kMaxU16));
    }
    return preset;
}

// The presets key is optional, but when present it must hold at least one entry. The layout comes
// from model.firmwareVersion, so that must already be set.
void readPresets(const json& object, Model& model) {
    if (const json* list = find(object, "presets")) {
        requireArray(*list, "presets", kMaxPresets);
        if (list->empty()) {
            fail(fieldName("presets") + " must hold at least one preset");
        }
        bool basicLayout =
            linkwell::layoutForFirmware(model.firmwareVersion) == linkwell::PresetLayout::Basic;
        for (std::size_t i = 0; i < list->size(); ++i) {
            model.presets.push_back(readPreset((*list)[i], indexed("presets", i), basicLayout));
        }
    }
    // currentPreset is bounded by the preset count read just above, in the same way as
    // currentFormat.
    readOptionalNumber(object, "currentPreset", "", model.currentPreset, lastIndex(model.presets.size()));
    readOptionalNumber(object, "savedPresetIndexOverride", "", model.savedPresetIndexOverride, kMaxU8);
}

}  // namespace

// Formats and presets are each read before their current index; the steps are independent of one
// another otherwise.
void readCameraData(const modelfile::json& object, Model& model) {
    readFormats(object, model);
    readOptionalNumber(object, "basicFunctionInquiry", "", model.basicFunctionInquiry, kMaxU32);
    readFeatureInquiry(object, model);
    readPresets(object, model);
}

}  // namespace camsim
