/*
 * Turns model JSON text into a Model. loadModelFile reads a size-capped file and passes its text
 * to parseModel, which hands the parsed document to readModel. readModel refuses unknown top-level
 * fields first, then reads each known one with the checks from json_fields. A failed check throws
 * ModelError from deep inside the readers. parseModel sets the model only when readModel returns,
 * and copies readDocument's error text, which stays empty when there is none.
 */
#include "camsim/model.h"

#include "model_camera_data.h"
#include "modelfile/json_document.h"
#include "modelfile/json_fields.h"

namespace camsim {

namespace {

using namespace modelfile;

constexpr std::size_t kIdentificationBytes = 256;
constexpr std::uint64_t kModelCodeOffset = 3;  // bytes 3 to 7 hold the model code and the serial
constexpr std::uint64_t kSerialEnd = 7;
constexpr std::uint64_t kMaxFrameRate = 1000;

// Reads an optional object of number -> number into `out`.
template <typename Key, typename Value>
void readNumberMap(const json& object, const char* field, std::uint64_t maxKey, std::uint64_t maxValue,
                   std::map<Key, Value>& out) {
    readNumberKeyedObject(
        object, field, maxKey, out,
        [maxValue](Key, const std::string&, const json& value, const std::string& entryField) {
            // Each entry value must be a number no larger than maxValue and is narrowed to the
            // map's value type. Keys are handled by readNumberKeyedObject.
            return static_cast<Value>(readNumber(value, entryField, maxValue));
        });
}

void readIdentificationBytes(const json& object, Model& model) {
    const char* field = "identificationBytes";
    const json* entries = find(object, field);
    if (entries == nullptr) {
        return;
    }
    for (const auto& [key, bytes] : requireObject(*entries, field).items()) {
        std::string entryField = subfield(field, key);
        // Each key is a start offset, decimal or hex, and its array fills consecutive bytes from
        // there.
        std::uint64_t offset = readKey(key, field, kIdentificationBytes - 1);
        if (!bytes.is_array()) {
            fail(fieldName(entryField) + " must be an array of bytes");
        }
        // Offset 250 with 7 bytes reaches 257 and is refused. Once this check passes, every offset
        // + i fits the uint8_t cast below.
        if (offset + bytes.size() > kIdentificationBytes) {
            fail(fieldName(entryField) + " runs past the end of the identification memory (256 bytes)");
        }
        // Offset 2 with two bytes covers bytes 2 and 3 and is refused. Offset 0 with three bytes
        // stops at byte 2 and passes. An empty array passes at any offset.
        if (!bytes.empty() && offset <= kSerialEnd && offset + bytes.size() > kModelCodeOffset) {
            fail(fieldName(entryField) + " overlaps the model code and serial (bytes 3 to 7)");
        }
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            auto at = static_cast<std::uint8_t>(offset + i);
            auto byte = static_cast<std::uint8_t>(readNumber(bytes[i], entryField, kMaxU8));
            // emplace fails when an earlier entry already set this byte. For example, keys "16"
            // and "0x0F" with two bytes each both write byte 16.
            if (!model.identificationBytes.emplace(at, byte).second) {
                fail(fieldName(entryField) + " overlaps another entry at byte " + std::to_string(at));
            }
        }
    }
}

Model readModel(const json& object) {
    if (!object.is_object()) {
        fail("a model must be a JSON object");
    }
    // Unknown names are checked before any value is read, so a misspelt field is reported as
    // unknown rather than as a missing required one.
    refuseUnknownFields(object,
                        {"name",
                         "modelCode",
                         "serial",
                         "firmwareVersion",
                         "statusWord",
                         "inputSignals",
                         "outputSignals",
                         "registers",
                         "features",
                         "identificationBytes",
                         "formats",
                         "currentFormat",
                         "formatCountOverride",
                         "basicFunctionInquiry",
                         "featureInquiry",
                         "presets",
                         "currentPreset",
                         "savedPresetIndexOverride",
                         "frameRate",
                         "informationBlock"},
                        "");
    Model model;
    model.name = readText(require(object, "name"), "name", kMaxNameLength);
    const CameraIdentity identity = readCameraIdentity(object);
    model.modelCode = identity.modelCode;
    model.serial = identity.serial;
    model.firmwareVersion = identity.firmwareVersion;
    readOptionalNumber(object, "statusWord", "", model.statusWord, kMaxU32);
    readOptionalNumber(object, "inputSignals", "", model.inputSignals, kMaxU8);
    readOptionalNumber(object, "outputSignals", "", model.outputSignals, kMaxOutputSignals);
    readNumberMap(object, "registers", kMaxU8, kMaxU16, model.registers);
    readNumberMap(object, "features", kMaxU16, kMaxU32, model.features);
    readIdentificationBytes(object, model);
    readCameraData(object, model);
    // When present, the frame rate must lie in 1..1000.
    if (const json* rate = find(object, "frameRate")) {
        model.frameRate = static_cast<std::uint32_t>(readNumber(*rate, "frameRate", kMaxFrameRate, 1));
    }
    if (const json* block = find(object, "informationBlock")) {
        // emplace makes the block present even for an empty array, which is not the same as
        // leaving the field out.
        std::vector<std::uint32_t>& words = model.informationBlock.emplace();
        const json& entries = requireArray(*block, "informationBlock", kMaxInformationWords);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            std::string field = "informationBlock[" + std::to_string(i) + "]";
            words.push_back(static_cast<std::uint32_t>(readNumber(entries[i], field, kMaxU32)));
        }
    }
    return model;
}

}  // namespace

ModelResult parseModel(const std::string& jsonText, const std::string& sourceName) {
    ModelResult result;
    std::optional<std::string> error = modelfile::readDocument(
        jsonText, sourceName, [&](const modelfile::json& document) { result.model = readModel(document); });
    result.error = error.value_or("");
    return result;
}

ModelTextResult readModelFile(const std::string& path) {
    return modelfile::readFileText(path, kMaxModelFileBytes, "a model file");
}

ModelResult loadModelFile(const std::string& path) {
    ModelTextResult read = readModelFile(path);
    // A read failure is passed on with its error and no model. On success, the path is given to
    // parseModel as the source name.
    return read.text ? parseModel(*read.text, path) : ModelResult{std::nullopt, read.error};
}

}  // namespace camsim
