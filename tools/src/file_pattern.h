// Snapshot file names: a pattern with the frame number in it, and the image type its ending chooses.
// The pattern is expanded here, never handed to printf, so that a name may hold any characters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cameratool {

enum class ImageType { Bmp, Png };

struct FilePattern {
    std::string before;     // text before the frame number
    std::string after;      // text after it
    bool numbered = false;  // whether the pattern holds a frame number
    int digits = 0;         // at least this many digits, zero-padded (%03d)
    ImageType type = ImageType::Png;
};

struct PatternResult {
    std::optional<FilePattern> pattern;
    std::string error;
};

// Reads a pattern: %d or %0Nd (N from 1 to 9) stands for the frame number, %% for a percent sign; any
// other % is refused, as is a second number. The name must end in .bmp or .png (any case). A pattern
// without a number serves a single frame only.
PatternResult parsePattern(std::string_view text, std::uint32_t frames);

// The file name of frame `number`.
std::string fileName(const FilePattern& pattern, std::uint32_t number);

}  // namespace cameratool
