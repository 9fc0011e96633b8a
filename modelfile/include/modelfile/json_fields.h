// Reading the fields of a model file's document (json_document.h): numbers in decimal or "0x…" form,
// keys that name numbers, flags, texts and objects whose keys are all known. A field that breaks its rule
// ends the reading with a ModelError naming the field; readDocument turns it into the error text. One
// style of text for every model file: "field 'formats[0].width' must be 1..65535".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace modelfile {

using nlohmann::json;

inline constexpr std::uint64_t kMaxU8 = 0xFF;
inline constexpr std::uint64_t kMaxU16 = 0xFFFF;
inline constexpr std::uint64_t kMaxU32 = 0xFFFFFFFF;

// Raised while reading a model; readDocument catches it, so it never leaves the model reader.
struct ModelError {
    std::string text;
};

[[noreturn]] void fail(const std::string& text);

// "field 'name'", as every message calls a field.
std::string fieldName(const std::string& field);

// The name of `key` inside the object named `field`: "field.key" ("key" for the model itself).
std::string subfield(const std::string& field, const std::string& key);

// A JSON number or "0x…" text within min..max.
std::uint64_t readNumber(const json& value, const std::string& field, std::uint64_t max,
                         std::uint64_t min = 0);

// The number under `key` of the object named `field`, which must be there.
std::uint64_t readNumberAt(const json& object, const char* key, const std::string& field, std::uint64_t max,
                           std::uint64_t min = 0);

// A number that must be one of `allowed`.
std::uint64_t readChoice(const json& value, const std::string& field,
                         std::initializer_list<std::uint64_t> allowed);

// An object key that names a number: decimal digits or "0x…", at most max.
std::uint64_t readKey(const std::string& key, const std::string& field, std::uint64_t max);

bool readFlag(const json& value, const std::string& field);
// The flag under `key` of the object named `field`; `absent` when it is not there.
bool readOptionalFlag(const json& object, const char* key, const std::string& field, bool absent);

// A text of 1 to maxLength bytes without control characters (C0, DEL and C1, the zero character among
// them): a text of a model ends up in listings of one line per camera and in zero-terminated names.
std::string readText(const json& value, const std::string& field, std::size_t maxLength);

const json* find(const json& object, const char* key);
// The value of `key` in the object named `field`; missing is an error.
const json& require(const json& object, const char* key, const std::string& field = {});
const json& requireObject(const json& value, const std::string& field);
const json& requireArray(const json& value, const std::string& field, std::size_t maxEntries);

// The number under `key` of the object named `field` into `out`, when it is there; `out` keeps its
// value otherwise.
template <typename Number>
void readOptionalNumber(const json& object, const char* key, const std::string& field, Number& out,
                        std::uint64_t max) {
    if (const json* value = find(object, key)) {
        out = static_cast<Number>(readNumber(*value, subfield(field, key), max));
    }
}

template <typename Number>
void readOptionalNumber(const json& object, const char* key, const std::string& field,
                        std::optional<Number>& out, std::uint64_t max) {
    if (const json* value = find(object, key)) {
        out = static_cast<Number>(readNumber(*value, subfield(field, key), max));
    }
}

// Reads an optional object whose keys name numbers (at most maxKey) into `out`, refusing two keys that
// name one number. `readValue(number, key, value, entryField)` makes the stored value of each entry.
template <typename Key, typename Value, typename ReadValue>
void readNumberKeyedObject(const json& object, const char* field, std::uint64_t maxKey,
                           std::map<Key, Value>& out, ReadValue readValue) {
    const json* entries = find(object, field);
    if (entries == nullptr) {
        return;
    }
    for (const auto& [key, value] : requireObject(*entries, field).items()) {
        auto number = static_cast<Key>(readKey(key, field, maxKey));
        Value stored = readValue(number, key, value, subfield(field, key));
        if (!out.emplace(number, stored).second) {
            fail(fieldName(field) + " gives key " + std::to_string(number) + " more than once");
        }
    }
}

// What identifies a camera of either kind, from the required fields "modelCode" (16 bits), "serial"
// (24 bits) and "firmwareVersion" (32 bits) of the model object.
struct CameraIdentity {
    std::uint16_t modelCode = 0;
    std::uint32_t serial = 0;
    std::uint32_t firmwareVersion = 0;
};
inline constexpr std::uint32_t kMaxSerial = 0xFFFFFF;
CameraIdentity readCameraIdentity(const json& model);

// Refuses any key of `object` not in `known`; `field` names the object ("" for the model itself).
void refuseUnknownFields(const json& object, const std::set<std::string>& known, const std::string& field);

}  // namespace modelfile
