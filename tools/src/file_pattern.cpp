/*
 * Parses an output file name pattern into the text before and after at most one frame-number
 * placeholder (%d, or %0Nd for zero padding to N digits, with %% as a literal percent sign). It
 * also takes the image type from a .bmp or .png ending, ignoring case. parsePattern must accept
 * the pattern before fileName is used, and fileName fills in a frame number.
 */
#include "file_pattern.h"

#include <algorithm>
#include <cctype>

namespace cameratool {

namespace {

std::optional<ImageType> typeOfName(std::string_view name) {
    // For example, "shot.PNG" gives Png. A name shorter than the ending gives nullopt.
    if (name.size() < 4) {
        return std::nullopt;
    }
    std::string ending(name.substr(name.size() - 4));
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ending == ".bmp") {
        return ImageType::Bmp;
    }
    if (ending == ".png") {
        return ImageType::Png;
    }
    return std::nullopt;
}

}  // namespace

PatternResult parsePattern(std::string_view text, std::uint32_t frames) {
    FilePattern pattern;
    // Characters go to `before` until the placeholder, then to `after`.
    std::string* out = &pattern.before;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            *out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            *out += '%';
            ++i;
            continue;
        }
        int digits = 0;
        std::size_t end = i + 1;
        // Only a '0' followed by a digit 1–9 counts as padding: "%05d" gives 5 digits, while "%0d"
        // and "%10d" fail the 'd' check below. digits 0 means no padding.
        if (end + 1 < text.size() && text[end] == '0' && text[end + 1] >= '1' && text[end + 1] <= '9') {
            digits = text[end + 1] - '0';
            end += 2;
        }
        if (end >= text.size() || text[end] != 'd') {
            return {std::nullopt,
                    "the pattern '" + std::string(text) + "' has a % that is not %d, %0Nd (N 1 to 9) or %%"};
        }
        if (pattern.numbered) {
            return {std::nullopt, "the pattern '" + std::string(text) + "' has more than one frame number"};
        }
        pattern.numbered = true;
        pattern.digits = digits;
        out = &pattern.after;
        // Setting i to `end` lets the loop increment step past the 'd'.
        i = end;
    }
    // The ending is read from the text after the placeholder, so "frame%d.png" is accepted but
    // "a.png%d" is not.
    const std::optional<ImageType> type = typeOfName(pattern.numbered ? pattern.after : pattern.before);
    if (!type) {
        return {std::nullopt, "the file name '" + std::string(text) + "' must end in .bmp or .png"};
    }
    // A single frame may use a fixed name, but several frames need a placeholder so the files do
    // not overwrite each other.
    if (!pattern.numbered && frames > 1) {
        return {std::nullopt, "the pattern '" + std::string(text) + "' needs %d for the frame number of " +
                                  std::to_string(frames) + " frames"};
    }
    pattern.type = *type;
    return {pattern, {}};
}

std::string fileName(const FilePattern& pattern, std::uint32_t number) {
    if (!pattern.numbered) {
        return pattern.before;
    }
    std::string digits = std::to_string(number);
    // The number is padded but never cut: with 3 digits, 7 gives "007" and 1234 stays "1234".
    if (digits.size() < static_cast<std::size_t>(pattern.digits)) {
        digits.insert(0, static_cast<std::size_t>(pattern.digits) - digits.size(), '0');
    }
    return pattern.before + digits + pattern.after;
}

}  // namespace cameratool
