#include "model.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include <nlohmann/json.hpp>

namespace firewell {

namespace {

using nlohmann::json;

constexpr std::uint64_t kMaxU16 = 0xFFFF;
constexpr std::uint64_t kMaxU32 = 0xFFFFFFFF;
constexpr std::uint64_t kMaxInquiryValue = 0xFFF;
constexpr unsigned kMaxOutputLines = 8;
constexpr std::uint64_t kMaxInputStates = 0xFF;
constexpr unsigned kInquiryFlag29 = 29;
constexpr unsigned kInquiryMinimumShift = 12;

// Raised while a model is read; parseModel turns it into the refusal text.
struct ModelError {
    std::string text;
};

[[noreturn]] void refuse(const std::string& text) { throw ModelError{text}; }

std::string inField(const std::string& field, const std::string& key) {
    return field.empty() ? key : field + "." + key;
}

std::string named(const std::string& field) { return "field '" + field + "'"; }

// Digits of `text` in `base` as a number; nullopt for anything else or a number beyond 64 bits.
std::optional<std::uint64_t> parseDigits(const std::string& text, int base) {
    if (text.empty() || text.size() > (base == 16 ? 16u : 19u) ||
        !std::all_of(text.begin(), text.end(), [base](char c) {
            return base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) != 0
                              : std::isdigit(static_cast<unsigned char>(c)) != 0;
        })) {
        return std::nullopt;
    }
    return std::stoull(text, nullptr, base);
}

// "0x…" text as a number.
std::optional<std::uint64_t> parseHex(const std::string& text) {
    if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) {
        return std::nullopt;
    }
    return parseDigits(text.substr(2), 16);
}

std::uint64_t checkRange(std::uint64_t number, const std::string& field, std::uint64_t max, std::uint64_t min) {
    if (number < min || number > max) {
        refuse(named(field) + " must be " + std::to_string(min) + " to " + std::to_string(max));
    }
    return number;
}

// A JSON number or "0x…" text within min..max.
std::uint64_t readNumber(const json& value, const std::string& field, std::uint64_t max, std::uint64_t min = 0) {
    if (value.is_number_unsigned()) {
        return checkRange(value.get<std::uint64_t>(), field, max, min);
    }
    const std::optional<std::uint64_t> number = value.is_string() ? parseHex(value.get<std::string>()) : std::nullopt;
    if (!number) {
        refuse(named(field) + " must be a non-negative whole number or a \"0x...\" text");
    }
    return checkRange(*number, field, max, min);
}

// An object key that names a number: decimal digits or "0x…".
std::uint64_t readKey(const std::string& key, const std::string& field, std::uint64_t max) {
    std::optional<std::uint64_t> number = parseDigits(key, 10);
    if (!number) {
        number = parseHex(key);
    }
    if (!number) {
        refuse(named(inField(field, key)) + " must name a number");
    }
    return checkRange(*number, inField(field, key), max, 0);
}

const json* member(const json& object, const char* key) {
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

const json& required(const json& object, const char* key, const std::string& field) {
    const json* value = member(object, key);
    if (value == nullptr) {
        refuse(named(inField(field, key)) + " is missing");
    }
    return *value;
}

void requireObject(const json& value, const std::string& field) {
    if (!value.is_object()) {
        refuse(named(field) + " must be an object");
    }
}

void refuseUnknown(const json& object, std::initializer_list<const char*> known, const std::string& field) {
    for (const auto& [key, value] : object.items()) {
        if (std::none_of(known.begin(), known.end(), [&key](const char* name) { return key == name; })) {
            refuse(named(inField(field, key)) + " is not a field of " + (field.empty() ? "a model" : named(field)));
        }
    }
}

std::uint64_t numberAt(const json& object, const char* key, const std::string& field, std::uint64_t max,
                       std::uint64_t min = 0) {
    return readNumber(required(object, key, field), inField(field, key), max, min);
}

std::uint64_t numberAtOr(const json& object, const char* key, const std::string& field, std::uint64_t max,
                         std::uint64_t otherwise) {
    const json* value = member(object, key);
    return value == nullptr ? otherwise : readNumber(*value, inField(field, key), max);
}

bool flagAt(const json& object, const char* key, const std::string& field) {
    const json* value = member(object, key);
    if (value == nullptr) {
        return false;
    }
    if (!value->is_boolean()) {
        refuse(named(inField(field, key)) + " must be true or false");
    }
    return value->get<bool>();
}

std::string textAt(const json& object, const char* key, const std::string& field, std::size_t maxLength) {
    const json& value = required(object, key, field);
    const std::string name = inField(field, key);
    if (!value.is_string()) {
        refuse(named(name) + " must be a text");
    }
    std::string text = value.get<std::string>();
    if (text.empty() || text.size() > maxLength || text.find('\0') != std::string::npos) {
        refuse(named(name) + " must be 1 to " + std::to_string(maxLength) + " characters");
    }
    return text;
}

unsigned readFrameRate(const json& object, const std::string& field) {
    const json& value = required(object, "frameRate", field);
    if (value.is_number()) {
        const double fps = value.get<double>();
        for (unsigned code = 0; code < iidc::kRateCodes; ++code) {
            if (fps == iidc::framesPerSecond(code)) {
                return code;
            }
        }
    }
    refuse(named(inField(field, "frameRate")) + " must be one of 1.875, 3.75, 7.5, 15, 30, 60, 120, 240");
}

void readFormat7Geometry(const json& object, const std::string& field, FormatModel& format) {
    format.maxWidth = static_cast<std::uint32_t>(numberAt(object, "maxWidth", field, kMaxImageSide, 1));
    format.maxHeight = static_cast<std::uint32_t>(numberAt(object, "maxHeight", field, kMaxImageSide, 1));
    format.unitWidth = static_cast<std::uint32_t>(numberAt(object, "unitWidth", field, format.maxWidth, 1));
    format.unitHeight = static_cast<std::uint32_t>(numberAt(object, "unitHeight", field, format.maxHeight, 1));
    format.left = static_cast<std::uint32_t>(numberAtOr(object, "left", field, kMaxImageSide, 0));
    format.top = static_cast<std::uint32_t>(numberAtOr(object, "top", field, kMaxImageSide, 0));
    if (format.width % format.unitWidth != 0 || format.left % format.unitWidth != 0 ||
        format.height % format.unitHeight != 0 || format.top % format.unitHeight != 0) {
        refuse(named(field) + ": left and width must be multiples of unitWidth, top and height of unitHeight");
    }
    if (format.left + format.width > format.maxWidth || format.top + format.height > format.maxHeight) {
        refuse(named(field) + ": the image must lie within maxWidth x maxHeight");
    }
}

FormatModel readFormat(const json& object, const std::string& field) {
    requireObject(object, field);
    refuseUnknown(object,
                  {"name", "format", "mode", "frameRate", "width", "height", "transferBits", "outputBits", "pixelCode",
                   "maxWidth", "maxHeight", "unitWidth", "unitHeight", "left", "top"},
                  field);
    FormatModel format;
    format.name = textAt(object, "name", field, kMaxFormatNameLength);
    format.format = static_cast<unsigned>(numberAt(object, "format", field, iidc::kFormat7));
    format.mode = static_cast<unsigned>(numberAt(object, "mode", field, iidc::kMaxModes - 1));
    format.rateCode = readFrameRate(object, field);
    format.width = static_cast<std::uint32_t>(numberAt(object, "width", field, kMaxImageSide, 1));
    format.height = static_cast<std::uint32_t>(numberAt(object, "height", field, kMaxImageSide, 1));
    format.transferBits = static_cast<std::uint32_t>(numberAtOr(object, "transferBits", field, kMaxU32, 8));
    format.outputBits = static_cast<std::uint32_t>(numberAtOr(object, "outputBits", field, kMaxU32, 8));
    format.pixelCode = static_cast<std::uint32_t>(numberAtOr(object, "pixelCode", field, kMaxU32, 1));
    if (format.transferBits != 8 && format.transferBits != 16) {
        refuse(named(inField(field, "transferBits")) + " must be 8 or 16");
    }
    if (format.outputBits != 8 && format.outputBits != 24) {
        refuse(named(inField(field, "outputBits")) + " must be 8 or 24");
    }
    if (format.isFormat7()) {
        readFormat7Geometry(object, field, format);
    } else if (member(object, "maxWidth") || member(object, "unitWidth") || member(object, "left") ||
               member(object, "maxHeight") || member(object, "unitHeight") || member(object, "top")) {
        refuse(named(field) + ": only format 7 has a sensor size, units and a position");
    }
    return format;
}

void readFormats(const json& object, Model& model) {
    const json& formats = required(object, "formats", "");
    if (!formats.is_array() || formats.empty() || formats.size() > kMaxFormats) {
        refuse(named("formats") + " must be a list of 1 to " + std::to_string(kMaxFormats) + " formats");
    }
    unsigned nextFormat7Mode = 0;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        const std::string field = "formats[" + std::to_string(i) + "]";
        FormatModel format = readFormat(formats[i], field);
        for (const FormatModel& earlier : model.formats) {
            if (earlier.format == format.format && earlier.mode == format.mode) {
                refuse(named(field) + " repeats the format and mode of '" + earlier.name + "'");
            }
        }
        // The front pairs the format-7 blocks with the format-7 formats in list order and addresses a
        // block by its mode number, so the two orders must agree.
        if (format.isFormat7() && format.mode != nextFormat7Mode++) {
            refuse(named(field) + ": format-7 formats must be listed in the order of their modes 0, 1, 2, ...");
        }
        model.formats.push_back(std::move(format));
    }
    model.currentFormat = numberAtOr(object, "currentFormat", "", model.formats.size() - 1, 0);
}

void readFeatureInquiry(const json& object, Model& model) {
    const json* inquiry = member(object, "featureInquiry");
    if (inquiry == nullptr) {
        return;
    }
    requireObject(*inquiry, "featureInquiry");
    for (const auto& [key, entry] : inquiry->items()) {
        const std::string field = inField("featureInquiry", key);
        const auto index = iidc::featureIndex(static_cast<std::uint32_t>(readKey(key, "featureInquiry", kMaxU32)));
        if (!index) {
            refuse(named(field) + " names no feature with an inquiry word");
        }
        requireObject(entry, field);
        refuseUnknown(entry, {"min", "max", "onOff", "auto", "flag29"}, field);
        const std::uint64_t max = numberAtOr(entry, "max", field, kMaxInquiryValue, 0);
        const std::uint64_t min = numberAtOr(entry, "min", field, max, 0);
        std::uint32_t word = iidc::kInquiryPresent | static_cast<std::uint32_t>(min << kInquiryMinimumShift | max);
        word |= flagAt(entry, "onOff", field) ? iidc::kInquiryOnOff : 0;
        word |= flagAt(entry, "auto", field) ? iidc::kInquiryAuto : 0;
        word |= flagAt(entry, "flag29", field) ? 1u << kInquiryFlag29 : 0;
        if (model.featureInquiry[*index] != 0) {
            refuse(named(field) + " gives a feature twice");
        }
        model.featureInquiry[*index] = word;
    }
}

// Feature settings: a value (bits 0 to 23), or an object with "value", "on" and "auto"; a switch is
// taken only when the feature's inquiry word offers it.
void readFeatureControls(const json& object, const std::string& field, const Model& model,
                         std::map<std::size_t, std::uint32_t>& out) {
    const json* features = member(object, "features");
    if (features == nullptr) {
        return;
    }
    const std::string base = inField(field, "features");
    requireObject(*features, base);
    for (const auto& [key, entry] : features->items()) {
        const std::string name = inField(base, key);
        const auto index = iidc::featureIndex(static_cast<std::uint32_t>(readKey(key, base, kMaxU32)));
        if (!index || (model.featureInquiry[*index] & iidc::kInquiryPresent) == 0) {
            refuse(named(name) + " names no feature present in featureInquiry");
        }
        std::uint32_t control = 0;
        if (entry.is_object()) {
            refuseUnknown(entry, {"value", "on", "auto"}, name);
            control = static_cast<std::uint32_t>(numberAtOr(entry, "value", name, iidc::kFeatureValueMask, 0));
            const std::uint32_t inquiry = model.featureInquiry[*index];
            if (flagAt(entry, "on", name)) {
                if ((inquiry & iidc::kInquiryOnOff) == 0) {
                    refuse(named(name) + ": the feature has no on/off switch");
                }
                control |= iidc::kFeatureOn;
            }
            if (flagAt(entry, "auto", name)) {
                if ((inquiry & iidc::kInquiryAuto) == 0) {
                    refuse(named(name) + ": the feature has no automatic mode");
                }
                control |= iidc::kFeatureAuto;
            }
        } else {
            control = static_cast<std::uint32_t>(readNumber(entry, name, iidc::kFeatureValueMask));
        }
        if (!out.emplace(*index, control).second) {
            refuse(named(name) + " gives a feature twice");
        }
    }
}

// The camera's own registers: offsets from the base, quadlet-aligned, in the range left to them.
void readRegisters(const json& object, const std::string& field, std::map<std::uint32_t, std::uint32_t>& out,
                   const Model* defined) {
    const json* registers = member(object, "registers");
    if (registers == nullptr) {
        return;
    }
    const std::string base = inField(field, "registers");
    requireObject(*registers, base);
    for (const auto& [key, value] : registers->items()) {
        const std::string name = inField(base, key);
        const auto offset = static_cast<std::uint32_t>(readKey(key, base, kLastOwnRegister));
        if (offset < kFirstOwnRegister || offset % 4 != 0 || offset == iidc::kOutputs) {
            refuse(named(name) + " must be a quadlet offset from 0x1000 to 0x7FFC other than 0x1E14");
        }
        if (defined != nullptr && defined->registers.count(offset) == 0) {
            refuse(named(name) + " is not one of the model's registers");
        }
        if (!out.emplace(offset, static_cast<std::uint32_t>(readNumber(value, name, kMaxU32))).second) {
            refuse(named(name) + " gives a register twice");
        }
    }
}

void readChannels(const json& object, Model& model) {
    const json* channels = member(object, "memoryChannels");
    if (channels == nullptr) {
        return;
    }
    if (!channels->is_array() || channels->size() > model.highestChannel()) {
        refuse(named("memoryChannels") + " must be a list of at most " + std::to_string(model.highestChannel()) +
               " channels (basicFunctionInquiry bits 0 to 3)");
    }
    for (std::size_t i = 0; i < channels->size(); ++i) {
        const std::string field = "memoryChannels[" + std::to_string(i) + "]";
        const json& entry = (*channels)[i];
        requireObject(entry, field);
        refuseUnknown(entry, {"currentFormat", "features", "registers"}, field);
        ChannelModel channel;
        if (member(entry, "currentFormat") != nullptr) {
            channel.currentFormat = numberAt(entry, "currentFormat", field, model.formats.size() - 1);
        }
        readFeatureControls(entry, field, model, channel.featureControls);
        readRegisters(entry, field, channel.registers, &model);
        model.channels.push_back(std::move(channel));
    }
}

Model readModel(const json& object) {
    if (!object.is_object()) {
        refuse("a model must be a JSON object");
    }
    refuseUnknown(object,
                  {"name", "vendor", "modelCode", "serial", "firmwareVersion", "basicFunctionInquiry", "inputStates",
                   "outputLines", "formats", "currentFormat", "featureInquiry", "features", "registers",
                   "memoryChannels"},
                  "");
    Model model;
    model.name = textAt(object, "name", "", kMaxModelNameLength);
    if (model.name.size() >= 3 && std::tolower(static_cast<unsigned char>(model.name[0])) == 'u' &&
        std::tolower(static_cast<unsigned char>(model.name[1])) == 's' &&
        std::tolower(static_cast<unsigned char>(model.name[2])) == 'b') {
        refuse(named("name") + " must not begin with \"USB\", which names a USB camera");
    }
    model.vendor = member(object, "vendor") != nullptr ? textAt(object, "vendor", "", kMaxVendorLength) : "";
    model.modelCode = static_cast<std::uint16_t>(numberAt(object, "modelCode", "", kMaxU16));
    model.serial = static_cast<std::uint32_t>(numberAt(object, "serial", "", kMaxSerial));
    model.firmwareVersion = static_cast<std::uint32_t>(numberAt(object, "firmwareVersion", "", kMaxU32));
    model.basicFunctionInquiry = static_cast<std::uint32_t>(numberAtOr(object, "basicFunctionInquiry", "", kMaxU32, 0));
    model.inputStates = static_cast<std::uint32_t>(numberAtOr(object, "inputStates", "", kMaxInputStates, 0));
    model.outputLines = static_cast<unsigned>(numberAtOr(object, "outputLines", "", kMaxOutputLines, 0));
    readFormats(object, model);
    readFeatureInquiry(object, model);
    std::map<std::size_t, std::uint32_t> controls;
    readFeatureControls(object, "", model, controls);
    for (const auto& [index, control] : controls) {
        model.featureControls[index] = control;
    }
    readRegisters(object, "", model.registers, nullptr);
    readChannels(object, model);
    return model;
}

}  // namespace

ModelResult parseModel(const std::string& text) {
    const json object = json::parse(text, nullptr, false);
    if (object.is_discarded()) {
        return {std::nullopt, "the model is not valid JSON"};
    }
    try {
        return {readModel(object), {}};
    } catch (const ModelError& error) {
        return {std::nullopt, error.text};
    } catch (const std::exception& error) {
        return {std::nullopt, error.what()};
    }
}

ModelResult loadModelFile(const std::string& path) {
    std::ifstream file(path);
    if (!file) {
        return {std::nullopt, "cannot read " + path};
    }
    std::ostringstream text;
    text << file.rdbuf();
    ModelResult result = parseModel(text.str());
    if (!result.model) {
        result.error = path + ": " + result.error;
    }
    return result;
}

}  // namespace firewell
