#include "camsim/model.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "json_fields.h"
#include "model_camera_data.h"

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
        std::uint64_t offset = readKey(key, field, kIdentificationBytes - 1);
        if (!bytes.is_array()) {
            fail(fieldName(entryField) + " must be an array of bytes");
        }
        if (offset + bytes.size() > kIdentificationBytes) {
            fail(fieldName(entryField) + " runs past the end of the identification memory (256 bytes)");
        }
        if (!bytes.empty() && offset <= kSerialEnd && offset + bytes.size() > kModelCodeOffset) {
            fail(fieldName(entryField) + " overlaps the model code and serial (bytes 3 to 7)");
        }
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            auto at = static_cast<std::uint8_t>(offset + i);
            auto byte = static_cast<std::uint8_t>(readNumber(bytes[i], entryField, kMaxU8));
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
    model.modelCode = static_cast<std::uint16_t>(readNumberAt(object, "modelCode", "", kMaxU16));
    model.serial = static_cast<std::uint32_t>(readNumberAt(object, "serial", "", kMaxSerial));
    model.firmwareVersion = static_cast<std::uint32_t>(readNumberAt(object, "firmwareVersion", "", kMaxU32));
    readOptionalNumber(object, "statusWord", "", model.statusWord, kMaxU32);
    readOptionalNumber(object, "inputSignals", "", model.inputSignals, kMaxU8);
    readOptionalNumber(object, "outputSignals", "", model.outputSignals, kMaxOutputSignals);
    readNumberMap(object, "registers", kMaxU8, kMaxU16, model.registers);
    readNumberMap(object, "features", kMaxU16, kMaxU32, model.features);
    readIdentificationBytes(object, model);
    readCameraData(object, model);
    if (const json* rate = find(object, "frameRate")) {
        model.frameRate = static_cast<std::uint32_t>(readNumber(*rate, "frameRate", kMaxFrameRate, 1));
    }
    if (const json* block = find(object, "informationBlock")) {
        std::vector<std::uint32_t>& words = model.informationBlock.emplace();
        const json& entries = requireArray(*block, "informationBlock", kMaxInformationWords);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            std::string field = "informationBlock[" + std::to_string(i) + "]";
            words.push_back(static_cast<std::uint32_t>(readNumber(entries[i], field, kMaxU32)));
        }
    }
    return model;
}

// nlohmann's messages start with "[json.exception.parse_error.101] "; the rest says where and what.
std::string syntaxErrorText(const char* what) {
    std::string text = what;
    auto tagEnd = text.find("] ");
    return tagEnd == std::string::npos ? text : text.substr(tagEnd + 2);
}

}  // namespace

ModelResult parseModel(const std::string& jsonText, const std::string& sourceName) {
    json document;
    try {
        document = json::parse(jsonText);
    } catch (const json::parse_error& error) {
        return {std::nullopt, sourceName + ": not valid JSON: " + syntaxErrorText(error.what())};
    }
    try {
        return {readModel(document), {}};
    } catch (const ModelError& error) {
        return {std::nullopt, sourceName + ": " + error.text};
    }
}

ModelTextResult readModelFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return {std::nullopt, path + ": cannot open: " + std::strerror(errno)};
    }
    std::string text;
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0 && text.size() <= kMaxModelFileBytes) {
        text.append(chunk, got);
    }
    int readError = std::ferror(file) != 0 ? errno : 0;
    std::fclose(file);
    if (readError != 0) {
        return {std::nullopt, path + ": cannot read: " + std::strerror(readError)};
    }
    if (text.size() > kMaxModelFileBytes) {
        return {std::nullopt, path + ": larger than a model file can be (1 MiB)"};
    }
    return {std::move(text), {}};
}

ModelResult loadModelFile(const std::string& path) {
    ModelTextResult read = readModelFile(path);
    return read.text ? parseModel(*read.text, path) : ModelResult{std::nullopt, read.error};
}

}  // namespace camsim
