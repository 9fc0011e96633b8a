/*
 * Parses command-line numbers with std::from_chars. The whole text must be consumed, and a leading
 * sign is refused.
 */
#include "numbers.h"

#include <charconv>
#include <cmath>
#include <string>

namespace cameratool {

std::optional<std::uint32_t> parseUnsigned(std::string_view text) {
    int base = 10;
    // The prefix needs a digit after it: "0x1F" gives 31, while a bare "0x" is read as decimal and
    // fails at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty() || text.front() == '+' || text.front() == '-') {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> parseSeconds(std::string_view text, double limit) {
    if (text.empty() || text.front() == '+' || text.front() == '-') {
        return std::nullopt;
    }
    double value = 0;
    // "inf" and "nan" parse here but fail isfinite, and zero fails the value <= 0 test.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) || value <= 0 ||
        value > limit) {
        return std::nullopt;
    }
    return value;
}

}  // namespace cameratool
