// Reading the text of a small file the user names (a model file, a list of model files) without letting
// the file decide how the reading goes: only a regular file is read, never more than a cap, and opening
// never waits (a FIFO or a device in its place is refused at once instead of blocking the reader).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace modelfile {

// The largest model file: room for every field of the largest camera many times over.
inline constexpr std::size_t kMaxModelFileBytes = 1024 * 1024;

struct FileText {
    std::optional<std::string> text;
    std::string error;  // when there is no text: "<path>: <what is wrong>"
};

// The whole text of the regular file at `path`, at most `maxBytes` bytes. The errors name the path as
// given: "cannot open: <reason>", "not a regular file", "cannot read: <reason>", and "larger than
// <what> can be (<maxBytes>)", e.g. "larger than a model file can be (1 MiB)".
FileText readFileText(const std::string& path, std::size_t maxBytes, const std::string& what);

// A size as the errors give it: "1 MiB", "64 KiB", "100 bytes".
std::string sizeText(std::size_t bytes);

}  // namespace modelfile
