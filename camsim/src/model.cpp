#include "camsim/model.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

namespace camsim {

namespace {

using nlohmann::json;

constexpr std::size_t kMaxModelFileBytes = 1024 * 1024;
constexpr std::uint64_t kMaxU8 = 0xFF;
constexpr std::uint64_t kMaxU16 = 0xFFFF;
constexpr std::uint64_t kMaxU32 = 0xFFFFFFFF;
constexpr std::size_t kIdentificationBytes = 256;
constexpr std::uint64_t kModelCodeOffset = 3;  // bytes 3 to 7 hold the model code and the serial
constexpr std::uint64_t kSerialEnd = 7;

// Raised while reading a model and turned into the error text by parseModel; never leaves this file.
struct ModelError {
    std::string text;
};

[[noreturn]] void fail(const std::string& text) {
    throw ModelError{text};
}

std::string fieldName(const std::string& field) {
    return "field '" + field + "'";
}

// Digits in the given base, the whole text. A value too big for 64 bits saturates, so that the range
// check that follows reports it.
std::optional<std::uint64_t> parseDigits(std::string_view digits, int base) {
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    if (error == std::errc::result_out_of_range) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return error == std::errc() ? std::optional<std::uint64_t>(value) : std::nullopt;
}

std::optional<std::uint64_t> parseHex(std::string_view text) {
    if (text.size() < 2 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) {
        return std::nullopt;
    }
    return parseDigits(text.substr(2), 16);
}

std::string rangeText(std::uint64_t max) {
    return "0.." + std::to_string(max);
}

std::uint64_t readNumber(const json& value, const std::string& field, std::uint64_t max) {
    std::optional<std::uint64_t> number;
    if (value.is_number_unsigned()) {
        number = value.get<std::uint64_t>();
    } else if (value.is_number()) {  // negative or with a fraction
        fail(fieldName(field) + " must be " + rangeText(max));
    } else if (value.is_string()) {
        number = parseHex(value.get_ref<const std::string&>());
    }
    if (!number) {
        fail(fieldName(field) + " must be a number or a \"0x...\" string");
    }
    if (*number > max) {
        fail(fieldName(field) + " must be " + rangeText(max));
    }
    return *number;
}

// Object keys that name numbers: decimal digits or "0x…".
std::uint64_t readKey(const std::string& key, const std::string& field, std::uint64_t max) {
    auto number = parseHex(key);
    if (!number) {
        number = parseDigits(key, 10);
    }
    if (!number || *number > max) {
        fail(fieldName(field) + " has key '" + key + "': keys must be " + rangeText(max) +
             " (decimal or \"0x...\")");
    }
    return *number;
}

const json* find(const json& object, const char* key) {
    auto at = object.find(key);
    return at == object.end() ? nullptr : &*at;
}

const json& require(const json& object, const char* key) {
    const json* value = find(object, key);
    if (value == nullptr) {
        fail(fieldName(key) + " is missing");
    }
    return *value;
}

const json& requireObject(const json& value, const std::string& field) {
    if (!value.is_object()) {
        fail(fieldName(field) + " must be an object");
    }
    return value;
}

// Reads an optional object of number -> number into `out`, refusing two keys that name one number.
template <typename Key, typename Value>
void readNumberMap(const json& object, const char* field, std::uint64_t maxKey, std::uint64_t maxValue,
                   std::map<Key, Value>& out) {
    const json* entries = find(object, field);
    if (entries == nullptr) {
        return;
    }
    for (const auto& [key, value] : requireObject(*entries, field).items()) {
        auto number = static_cast<Key>(readKey(key, field, maxKey));
        auto stored = static_cast<Value>(readNumber(value, std::string(field) + "." + key, maxValue));
        if (!out.emplace(number, stored).second) {
            fail(fieldName(field) + " gives key " + std::to_string(number) + " more than once");
        }
    }
}

void readIdentificationBytes(const json& object, Model& model) {
    const char* field = "identificationBytes";
    const json* entries = find(object, field);
    if (entries == nullptr) {
        return;
    }
    for (const auto& [key, bytes] : requireObject(*entries, field).items()) {
        std::string entryField = std::string(field) + "." + key;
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

void refuseUnknownFields(const json& object) {
    static const std::set<std::string> known = {
        "name",         "modelCode", "serial",   "firmwareVersion",     "statusWord",
        "inputSignals", "registers", "features", "identificationBytes",
    };
    for (const auto& [key, value] : object.items()) {
        if (known.count(key) == 0) {
            fail("unknown field '" + key + "'");
        }
    }
}

Model readModel(const json& object) {
    if (!object.is_object()) {
        fail("a model must be a JSON object");
    }
    refuseUnknownFields(object);
    Model model;
    const json& name = require(object, "name");
    if (!name.is_string() || name.get_ref<const std::string&>().empty()) {
        fail(fieldName("name") + " must be a non-empty text");
    }
    model.name = name.get<std::string>();
    model.modelCode =
        static_cast<std::uint16_t>(readNumber(require(object, "modelCode"), "modelCode", kMaxU16));
    model.serial = static_cast<std::uint32_t>(readNumber(require(object, "serial"), "serial", kMaxSerial));
    model.firmwareVersion = static_cast<std::uint32_t>(
        readNumber(require(object, "firmwareVersion"), "firmwareVersion", kMaxU32));
    if (const json* status = find(object, "statusWord")) {
        model.statusWord = static_cast<std::uint32_t>(readNumber(*status, "statusWord", kMaxU32));
    }
    if (const json* inputs = find(object, "inputSignals")) {
        model.inputSignals = static_cast<std::uint8_t>(readNumber(*inputs, "inputSignals", kMaxU8));
    }
    readNumberMap(object, "registers", kMaxU8, kMaxU16, model.registers);
    readNumberMap(object, "features", kMaxU16, kMaxU32, model.features);
    readIdentificationBytes(object, model);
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

ModelResult loadModelFile(const std::string& path) {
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
    return parseModel(text, path);
}

}  // namespace camsim
