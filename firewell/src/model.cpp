/*
 * Turns the JSON text of a model file into a Model. Unknown fields, out-of-range values and
 * inconsistent combinations are refused through fail(), with a message that names the offending
 * field. parseModel runs readModel inside readDocument, which turns such a failure into error
 * text. readModel works in a fixed order because later readers check against what earlier ones
 * stored. Feature settings need the inquiry words, channels need the format count,
 * basicFunctionInquiry and the model's own registers, and the current format needs the format
 * list.
 */
#include "model.h"

#include <cctype>

#include "modelfile/file_text.h"
#include "modelfile/json_document.h"
#include "modelfile/json_fields.h"

namespace firewell {

namespace {

using namespace modelfile;

// Limits each half of an inquiry word's range: the maximum goes in bits 0 to 11 and the minimum,
// shifted by kInquiryMinimumShift, in bits 12 to 23.
constexpr std::uint64_t kMaxInquiryValue = 0xFFF;
constexpr unsigned kMaxOutputLines = 8;
constexpr std::uint64_t kMaxInputStates = 0xFF;
constexpr unsigned kInquiryFlag29 = 29;
constexpr unsigned kInquiryMinimumShift = 12;

// Accepts only a number exactly equal to one of the eight rates and returns its code. For example,
// 15 matches 1.875 × 2^3 and gives code 3, while 20 or a string reaches fail. Exact comparison
// works because every rate is 1.875 times a power of two, which a double holds exactly.
unsigned readFrameRate(const json& object, const std::string& field) {
    const json& value = require(object, "frameRate", field);
    if (value.is_number()) {
        const double fps = value.get<double>();
        for (unsigned code = 0; code < iidc::kRateCodes; ++code) {
            if (fps == iidc::framesPerSecond(code)) {
                return code;
            }
        }
    }
    fail(fieldName(subfield(field, "frameRate")) + " must be one of 1.875, 3.75, 7.5, 15, 30, 60, 120, 240");
}

// Runs after readFormat has read width and height, which the checks below use. Each unit size is
// bounded by the matching maximum, and left and top keep their FormatModel defaults when absent.
void readFormat7Geometry(const json& object, const std::string& field, FormatModel& format) {
    format.maxWidth = static_cast<std::uint32_t>(readNumberAt(object, "maxWidth", field, kMaxImageSide, 1));
    format.maxHeight = static_cast<std::uint32_t>(readNumberAt(object, "maxHeight", field, kMaxImageSide, 1));
    format.unitWidth =
        static_cast<std::uint32_t>(readNumberAt(object, "unitWidth", field, format.maxWidth, 1));
    format.unitHeight =
        static_cast<std::uint32_t>(readNumberAt(object, "unitHeight", field, format.maxHeight, 1));
    readOptionalNumber(object, "left", field, format.left, kMaxImageSide);
    readOptionalNumber(object, "top", field, format.top, kMaxImageSide);
    // For example, unitWidth 8 with width 640 and left 4 fails, because 4 % 8 is 4.
    if (format.width % format.unitWidth != 0 || format.left % format.unitWidth != 0 ||
        format.height % format.unitHeight != 0 || format.top % format.unitHeight != 0) {
        fail(fieldName(field) +
             ": left and width must be multiples of unitWidth, top and height of unitHeight");
    }
    // For example, maxWidth 1280 with left 640 and width 800 reaches 1440 and fails.
    if (format.left + format.width > format.maxWidth || format.top + format.height > format.maxHeight) {
        fail(fieldName(field) + ": the image must lie within maxWidth x maxHeight");
    }
}

FormatModel readFormat(const json& object, const std::string& field) {
    requireObject(object, field);
    refuseUnknownFields(
        object,
        {"name", "format", "mode", "frameRate", "width", "height", "transferBits", "outputBits", "pixelCode",
         "maxWidth", "maxHeight", "unitWidth", "unitHeight", "left", "top"},
        field);
    FormatModel format;
    format.name = readText(require(object, "name", field), subfield(field, "name"), kMaxFormatNameLength);
    // format is bounded by 7 and mode by kMaxModes - 1, that is 7. transferBits and outputBits
    // accept only the listed choices and keep their defaults when absent.
    format.format = static_cast<unsigned>(readNumberAt(object, "format", field, iidc::kFormat7));
    format.mode = static_cast<unsigned>(readNumberAt(object, "mode", field, iidc::kMaxModes - 1));
    format.rateCode = readFrameRate(object, field);
    format.width = static_cast<std::uint32_t>(readNumberAt(object, "width", field, kMaxImageSide, 1));
    format.height = static_cast<std::uint32_t>(readNumberAt(object, "height", field, kMaxImageSide, 1));
    if (const json* bits = find(object, "transferBits")) {
        format.transferBits =
            static_cast<std::uint32_t>(readChoice(*bits, subfield(field, "transferBits"), {8, 16}));
    }
    if (const json* bits = find(object, "outputBits")) {
        format.outputBits =
            static_cast<std::uint32_t>(readChoice(*bits, subfield(field, "outputBits"), {8, 24}));
    }
    readOptionalNumber(object, "pixelCode", field, format.pixelCode, kMaxU32);
    // Other formats refuse the format-7 fields outright instead of ignoring them.
    if (format.isFormat7()) {
        readFormat7Geometry(object, field, format);
    } else if (find(object, "maxWidth") || find(object, "unitWidth") || find(object, "left") ||
               find(object, "maxHeight") || find(object, "unitHeight") || find(object, "top")) {
        fail(fieldName(field) + ": only format 7 has a sensor size, units and a position");
    }
    return format;
}

void readFormats(const json& object, Model& model) {
    const json& formats = requireArray(require(object, "formats"), "formats", kMaxFormats);
    // The list must not be empty; this also keeps formats.size() - 1 at the end from wrapping
    // around.
    if (formats.empty()) {
        fail(fieldName("formats") + " must hold at least one format");
    }
    unsigned nextFormat7Mode = 0;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        const std::string field = "formats[" + std::to_string(i) + "]";
        FormatModel format = readFormat(formats[i], field);
        // Each format is compared with every earlier one, so two entries with the same format and
        // mode number are refused whatever their names.
        for (const FormatModel& earlier : model.formats) {
            if (earlier.format == format.format && earlier.mode == format.mode) {
                fail(fieldName(field) + " repeats the format and mode of '" + earlier.name + "'");
            }
        }
        // The front pairs the format-7 blocks with the format-7 formats in list order and addresses a
        // block by its mode number, so the two orders must agree.
        if (format.isFormat7() && format.mode != nextFormat7Mode++) {
            fail(fieldName(field) +
                 ": format-7 formats must be listed in the order of their modes 0, 1, 2, ...");
        }
        model.formats.push_back(std::move(format));
    }
    // currentFormat is an index into formats and keeps its default when absent.
    readOptionalNumber(object, "currentFormat", "", model.currentFormat, model.formats.size() - 1);
}

void readFeatureInquiry(const json& object, Model& model) {
    const json* inquiry = find(object, "featureInquiry");
    if (inquiry == nullptr) {
        return;
    }
    requireObject(*inquiry, "featureInquiry");
    // Each key is read as a feature identifier by readKey, and featureIndex maps it to its slot in
    // the record order.
    for (const auto& [key, entry] : inquiry->items()) {
        const std::string field = subfield("featureInquiry", key);
        const auto index =
            iidc::featureIndex(static_cast<std::uint32_t>(readKey(key, "featureInquiry", kMaxU32)));
        if (!index) {
            fail(fieldName(field) + " names no feature with an inquiry word");
        }
        requireObject(entry, field);
        refuseUnknownFields(entry, {"min", "max", "onOff", "auto", "flag29"}, field);
        std::uint64_t max = 0;
        std::uint64_t min = 0;
        // max is read first so that it can bound min; both default to 0.
        readOptionalNumber(entry, "max", field, max, kMaxInquiryValue);
        readOptionalNumber(entry, "min", field, min, max);
        // For example, max 255 and min 1 give 0x80000000 | 0x1000 | 0xFF, which is 0x800010FF.
        std::uint32_t word =
            iidc::kInquiryPresent | static_cast<std::uint32_t>(min << kInquiryMinimumShift | max);
        word |= readOptionalFlag(entry, "onOff", field, false) ? iidc::kInquiryOnOff : 0;
        word |= readOptionalFlag(entry, "auto", field, false) ? iidc::kInquiryAuto : 0;
        word |= readOptionalFlag(entry, "flag29", field, false) ? 1u << kInquiryFlag29 : 0;
        // Every word stored here has the present bit set, so a nonzero slot means that an earlier
        // key read as the same identifier.
        if (model.featureInquiry[*index] != 0) {
            fail(fieldName(field) + " gives a feature twice");
        }
        model.featureInquiry[*index] = word;
    }
}

// Feature settings: a value (bits 0 to 23), or an object with "value", "on" and "auto"; a switch is
// taken only when the feature's inquiry word offers it.
void readFeatureControls(const json& object, const std::string& field, const Model& model,
                         std::map<std::size_t, std::uint32_t>& out) {
    const json* features = find(object, "features");
    if (features == nullptr) {
        return;
    }
    const std::string base = subfield(field, "features");
    requireObject(*features, base);
    for (const auto& [key, entry] : features->items()) {
        const std::string name = subfield(base, key);
        const auto index = iidc::featureIndex(static_cast<std::uint32_t>(readKey(key, base, kMaxU32)));
        // Relies on readFeatureInquiry having run first; only features with a present inquiry word
        // can be set.
        if (!index || (model.featureInquiry[*index] & iidc::kInquiryPresent) == 0) {
            fail(fieldName(name) + " names no feature present in featureInquiry");
        }
        std::uint32_t control = 0;
        // A plain number sets only the value, with on and auto cleared. The object form can add
        // those switches, but only where the inquiry word offers them.
        if (entry.is_object()) {
            refuseUnknownFields(entry, {"value", "on", "auto"}, name);
            readOptionalNumber(entry, "value", name, control, iidc::kFeatureValueMask);
            const std::uint32_t inquiry = model.featureInquiry[*index];
            if (readOptionalFlag(entry, "on", name, false)) {
                if ((inquiry & iidc::kInquiryOnOff) == 0) {
                    fail(fieldName(name) + ": the feature has no on/off switch");
                }
                control |= iidc::kFeatureOn;
            }
            if (readOptionalFlag(entry, "auto", name, false)) {
                if ((inquiry & iidc::kInquiryAuto) == 0) {
                    fail(fieldName(name) + ": the feature has no automatic mode");
                }
                control |= iidc::kFeatureAuto;
            }
        } else {
            control = static_cast<std::uint32_t>(readNumber(entry, name, iidc::kFeatureValueMask));
        }
        // A second key that reads as the same feature fails here.
        if (!out.emplace(*index, control).second) {
            fail(fieldName(name) + " gives a feature twice");
        }
    }
}

// The camera's own registers: offsets from the base, quadlet-aligned, in the range left to them.
void readRegisters(const json& object, const std::string& field, std::map<std::uint32_t, std::uint32_t>& out,
                   const Model* defined) {
    const json* registers = find(object, "registers");
    if (registers == nullptr) {
        return;
    }
    const std::string base = subfield(field, "registers");
    requireObject(*registers, base);
    for (const auto& [key, value] : registers->items()) {
        const std::string name = subfield(base, key);
        // readKey already caps the offset at kLastOwnRegister; this check adds the lower bound,
        // quadlet alignment and the exclusion of kOutputs.
        const auto offset = static_cast<std::uint32_t>(readKey(key, base, kLastOwnRegister));
        if (offset < kFirstOwnRegister || offset % 4 != 0 || offset == iidc::kOutputs) {
            fail(fieldName(name) + " must be a quadlet offset from 0x1000 to 0x7FFC other than 0x1E14");
        }
        // defined is given only for memory channels, so a channel may set only registers that the
        // model itself lists.
        if (defined != nullptr && defined->registers.count(offset) == 0) {
            fail(fieldName(name) + " is not one of the model's registers");
        }
        if (!out.emplace(offset, static_cast<std::uint32_t>(readNumber(value, name, kMaxU32))).second) {
            fail(fieldName(name) + " gives a register twice");
        }
    }
}

void readChannels(const json& object, Model& model) {
    const json* channels = find(object, "memoryChannels");
    if (channels == nullptr) {
        return;
    }
    // The limit comes from highestChannel(), so basicFunctionInquiry must already be read;
    // readModel reads it before calling this.
    if (!channels->is_array() || channels->size() > model.highestChannel()) {
        fail(fieldName("memoryChannels") + " must be a list of at most " +
             std::to_string(model.highestChannel()) + " channels (basicFunctionInquiry bits 0 to 3)");
    }
    for (std::size_t i = 0; i < channels->size(); ++i) {
        const std::string field = "memoryChannels[" + std::to_string(i) + "]";
        const json& entry = (*channels)[i];
        requireObject(entry, field);
        refuseUnknownFields(entry, {"currentFormat", "features", "registers"}, field);
        ChannelModel channel;
        // A channel's currentFormat is bounded by the model's format list, which readFormats
        // filled earlier.
        readOptionalNumber(entry, "currentFormat", field, channel.currentFormat, model.formats.size() - 1);
        readFeatureControls(entry, field, model, channel.featureControls);
        // Passing &model works only because readModel fills model.registers before calling
        // readChannels.
        readRegisters(entry, field, channel.registers, &model);
        model.channels.push_back(std::move(channel));
    }
}

Model readModel(const json& object) {
    if (!object.is_object()) {
        fail("a model must be a JSON object");
    }
    refuseUnknownFields(object,
                        {"name", "vendor", "modelCode", "serial", "firmwareVersion", "basicFunctionInquiry",
                         "inputStates", "outputLines", "formats", "currentFormat", "featureInquiry",
                         "features", "registers", "memoryChannels"},
                        "");
    Model model;
    model.name = readText(require(object, "name"), "name", kMaxModelNameLength);
    // A case-insensitive prefix test, so names such as "usbCam" and "USB2" are refused, while "US"
    // is too short to be tested.
    if (model.name.size() >= 3 && std::tolower(static_cast<unsigned char>(model.name[0])) == 'u' &&
        std::tolower(static_cast<unsigned char>(model.name[1])) == 's' &&
        std::tolower(static_cast<unsigned char>(model.name[2])) == 'b') {
        fail(fieldName("name") + " must not begin with \"USB\", which names a USB camera");
    }
    if (const json* vendor = find(object, "vendor")) {
        model.vendor = readText(*vendor, "vendor", kMaxVendorLength);
    }
    const CameraIdentity identity = readCameraIdentity(object);
    model.modelCode = identity.modelCode;
    model.serial = identity.serial;
    model.firmwareVersion = identity.firmwareVersion;
    readOptionalNumber(object, "basicFunctionInquiry", "", model.basicFunctionInquiry, kMaxU32);
    readOptionalNumber(object, "inputStates", "", model.inputStates, kMaxInputStates);
    readOptionalNumber(object, "outputLines", "", model.outputLines, kMaxOutputLines);
    readFormats(object, model);
    readFeatureInquiry(object, model);
    // The settings are collected in a map keyed by feature index and then copied into
    // model.featureControls, so features that are not named keep their defaults.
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

ModelResult parseModel(const std::string& text, const std::string& sourceName) {
    ModelResult result;
    std::optional<std::string> error =
        readDocument(text, sourceName, [&](const json& document) { result.model = readModel(document); });
    // The error text is empty when nothing failed.
    result.error = error.value_or("");
    return result;
}

ModelResult loadModelFile(const std::string& path) {
    FileText read = readFileText(path, kMaxModelFileBytes, "a model file");
    // When the file cannot be read, no model is parsed and the reading error is returned instead.
    return read.text ? parseModel(*read.text, path) : ModelResult{std::nullopt, read.error};
}

}  // namespace firewell
