/*
 * Implements the field readers of json_fields.h. Each check either returns the value or calls
 * fail, which throws ModelError with a message naming the field, and readDocument catches it.
 * Numbers come from JSON unsigned integers or "0x" texts. Keys may also be decimal. subfield joins
 * nested names as "parent.key", so messages point to the exact field.
 */
#include "modelfile/json_fields.h"

#include <charconv>
#include <limits>
#include <optional>
#include <string_view>

namespace modelfile {

namespace {

// Digits in the given base, the whole text. A value too big for 64 bits saturates, so that the range
// check that follows reports it.
std::optional<std::uint64_t> parseDigits(std::string_view digits, int base) {
    // An empty text, such as the rest of a bare "0x", is no number.
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // from_chars stops at the first character that is not a digit, so any leftover ("12a" in base
    // 10) refuses the whole text.
    if (end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    // On overflow from_chars still consumes every digit, so this is reached; the saturated value
    // then fails any maximum below 2^64−1.
    if (error == std::errc::result_out_of_range) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return error == std::errc() ? std::optional<std::uint64_t>(value) : std::nullopt;
}

std::optional<std::uint64_t> parseHex(std::string_view text) {
    // Needs a leading 0 followed by x or X; "10" or "x10" is no hex text here.
    if (text.size() < 2 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) {
        return std::nullopt;
    }
    return parseDigits(text.substr(2), 16);
}

// C0 controls, DEL, and the C1 controls U+0080 to U+009F (in UTF-8: 0xC2 0x80 to 0xC2 0x9F).
bool holdsControlCharacter(const std::string& text) {
    constexpr unsigned char kFirstPrintable = 0x20;
    constexpr unsigned char kDelete = 0x7F;
    constexpr unsigned char kC1Lead = 0xC2;
    constexpr unsigned char kC1First = 0x80;
    constexpr unsigned char kC1Last = 0x9F;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        // The byte past the end counts as 0, so a lone 0xC2 at the end is not taken as a C1
        // control.
        auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        // "\xC2\x85" (U+0085) is refused, while "\xC2\xA0" passes because 0xA0 is above 0x9F.
        if (byte < kFirstPrintable || byte == kDelete ||
            (byte == kC1Lead && next >= kC1First && next <= kC1Last)) {
            return true;
        }
    }
    return false;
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

// A decimal string such as "31" is refused, since strings go only through parseHex; "0x1F" gives
// 31. Booleans, null, arrays and objects leave number empty and get the type message.
std::uint64_t readNumber(const json& value, const std::string& field, std::uint64_t max, std::uint64_t min) {
    std::optional<std::uint64_t> number;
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
    // Reads without a range and then tests membership. The message lists the choices in the given
    // order, e.g. "must be 1 or 2 or 4".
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
    // Hex is tried first, so "0x10" is 16, and "010" falls to decimal and is 10.
    auto number = parseHex(key);
    if (!number) {
        number = parseDigits(key, 10);
    }
    if (!number || *number > max) {
        // The message names the object field, not the key path, and quotes the key as written.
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

bool readOptionalFlag(const json& object, const char* key, const std::string& field, bool absent) {
    const json* value = find(object, key);
    return value == nullptr ? absent : readFlag(*value, subfield(field, key));
}

std::string readText(const json& value, const std::string& field, std::size_t maxLength) {
    // The empty test comes before the length test, so "" gets the non-empty message.
    if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
        fail(fieldName(field) + " must be a non-empty text");
    }
    const std::string& text = value.get_ref<const std::string&>();
    // The length is counted in bytes, so a two-byte UTF-8 character uses two of maxLength.
    if (text.size() > maxLength) {
        fail(fieldName(field) + " must be at most " + std::to_string(maxLength) + " bytes");
    }
    if (holdsControlCharacter(text)) {
        fail(fieldName(field) + " may not contain control characters");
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
        // require(obj, "width", "format") reports "field 'format.width' is missing".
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

CameraIdentity readCameraIdentity(const json& model) {
    CameraIdentity identity;
    // Read at the top level (field ""), so messages name them as "field 'serial'". The serial
    // allows 24 bits.
    identity.modelCode = static_cast<std::uint16_t>(readNumberAt(model, "modelCode", "", kMaxU16));
    identity.serial = static_cast<std::uint32_t>(readNumberAt(model, "serial", "", kMaxSerial));
    identity.firmwareVersion =
        static_cast<std::uint32_t>(readNumberAt(model, "firmwareVersion", "", kMaxU32));
    return identity;
}

void refuseUnknownFields(const json& object, const std::set<std::string>& known, const std::string& field) {
    // nlohmann's default object keeps its keys sorted, so the alphabetically first unknown key is
    // the one reported.
    for (const auto& [key, value] : object.items()) {
        if (known.count(key) == 0) {
            fail("unknown field '" + subfield(field, key) + "'");
        }
    }
}

}  // namespace modelfile
