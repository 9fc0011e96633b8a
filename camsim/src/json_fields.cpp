/*
 * Validates values in a parsed JSON model document and turns them into plain numbers, flags and
 * texts, naming the offending field in each error. Every failed check ends in fail, which throws
 * ModelError, so a reader either returns a valid value or does not return at all. subfield builds
 * dotted paths such as "a.b" for nested values. The number readers accept JSON unsigned integers
 * or "0x" hexadecimal strings.
 */
#include "json_fields.h"

#include <charconv>
#include <limits>
#include <optional>
#include <string_view>

namespace camsim::modelfile {

namespace {

// Digits in the given base, the whole text. A value too big for 64 bits saturates, so that the range
// check that follows reports it.
std::optional<std::uint64_t> parseDigits(std::string_view digits, int base) {
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    // from_chars takes no sign, prefix or leading space for an unsigned value, so anything other
    // than plain digits stops early and fails the whole-text check below.
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    // An out-of-range value still consumes all of its digits, so it gets this far. Twenty nines
    // become the 64-bit maximum, which any caller's maximum below that rejects.
    if (error == std::errc::result_out_of_range) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return error == std::errc() ? std::optional<std::uint64_t>(value) : std::nullopt;
}

std::optional<std::uint64_t> parseHex(std::string_view text) {
    // "0x" on its own leaves no digits and is refused by parseDigits.
    if (text.size() < 2 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) {
        return std::nullopt;
    }
    return parseDigits(text.substr(2), 16);
}

std::string rangeText(std::uint64_t min, std::uint64_t max) {
    return std::to_string(min) + ".." + std::to_string(max);
}

}  // namespace

void fail(const std::string& text) {
    throw ModelError{text};
}

std::string fieldName(const std::string& field) {
    return "field '" + field + "'";
}

std::string subfield(const std::string& field, const std::string& key) {
    return field.empty() ? key : field + "." + key;
}

std::uint64_t readNumber(const json& value, const std::string& field, std::uint64_t max, std::uint64_t min) {
    std::optional<std::uint64_t> number;
    // Only non-negative JSON integers pass as plain numbers. A decimal number written as a string
    // is refused: "16" fails, while "0x10" gives 16.
    if (value.is_number_unsigned()) {
        number = value.get<std::uint64_t>();
    } else if (value.is_number()) {  // negative or with a fraction
        fail(fieldName(field) + " must be " + rangeText(min, max));
    } else if (value.is_string()) {
        number = parseHex(value.get_ref<const std::string&>());
    }
    if (!number) {
        fail(fieldName(field) + " must be a number or a \"0x...\" string");
    }
    if (*number < min || *number > max) {
        fail(fieldName(field) + " must be " + rangeText(min, max));
    }
    return *number;
}

std::uint64_t readNumberAt(const json& object, const char* key, const std::string& field, std::uint64_t max,
                           std::uint64_t min) {
    return readNumber(require(object, key, field), subfield(field, key), max, min);
}

std::uint64_t readChoice(const json& value, const std::string& field,
                         std::initializer_list<std::uint64_t> allowed) {
    // The full 64-bit range lets any number through, so that only the allowed list decides. With
    // {1, 2, 4}, a 3 reports "must be 1 or 2 or 4".
    std::uint64_t number = readNumber(value, field, std::numeric_limits<std::uint64_t>::max());
    std::string choices;
    for (std::uint64_t choice : allowed) {
        if (number == choice) {
            return number;
        }
        choices += (choices.empty() ? "" : " or ") + std::to_string(choice);
    }
    fail(fieldName(field) + " must be " + choices);
}

std::uint64_t readKey(const std::string& key, const std::string& field, std::uint64_t max) {
    // JSON object keys are always text, so keys accept decimal as well as hex: "16" and "0x10"
    // both give 16.
    auto number = parseHex(key);
    if (!number) {
        number = parseDigits(key, 10);
    }
    if (!number || *number > max) {
        fail(fieldName(field) + " has key '" + key + "': keys must be " + rangeText(0, max) +
             " (decimal or \"0x...\")");
    }
    return *number;
}

bool readFlag(const json& value, const std::string& field) {
    if (!value.is_boolean()) {
        fail(fieldName(field) + " must be true or false");
    }
    return value.get<bool>();
}

std::string readText(const json& value, const std::string& field, std::size_t maxLength) {
    if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
        fail(fieldName(field) + " must be a non-empty text");
    }
    const std::string& text = value.get_ref<const std::string&>();
    // The length is counted in bytes of the UTF-8 text, not in characters.
    if (text.size() > maxLength) {
        fail(fieldName(field) + " must be at most " + std::to_string(maxLength) + " characters");
    }
    // An embedded zero would cut the text short wherever it is read as a C string.
    if (text.find('\0') != std::string::npos) {
        fail(fieldName(field) + " may not contain a zero character");
    }
    return text;
}

const json* find(const json& object, const char* key) {
    auto at = object.find(key);
    return at == object.end() ? nullptr : &*at;
}

const json& require(const json& object, const char* key, const std::string& field) {
    const json* value = find(object, key);
    if (value == nullptr) {
        fail(fieldName(subfield(field, key)) + " is missing");
    }
    return *value;
}

const json& requireObject(const json& value, const std::string& field) {
    if (!value.is_object()) {
        fail(fieldName(field) + " must be an object");
    }
    return value;
}

const json& requireArray(const json& value, const std::string& field, std::size_t maxEntries) {
    if (!value.is_array()) {
        fail(fieldName(field) + " must be an array");
    }
    if (value.size() > maxEntries) {
        fail(fieldName(field) + " may hold at most " + std::to_string(maxEntries) + " entries");
    }
    return value;
}

void refuseUnknownFields(const json& object, const std::set<std::string>& known, const std::string& field) {
    // Only the first unknown key met in the object's iteration order is reported.
    for (const auto& [key, value] : object.items()) {
        if (known.count(key) == 0) {
            fail("unknown field '" + subfield(field, key) + "'");
        }
    }
}

}  // namespace camsim::modelfile
