// The file that keeps a simulated camera's flash between runs: the three blocks one after another, raw
// (3 x 16896 bytes), so that `xxd` shows them as the camera holds them. It is replaced atomically (a
// temporary file in the same directory, renamed over it), so a reader or a crash never meets half of it.
#pragma once

#include <optional>
#include <string>

#include "camsim/flash_memory.h"

namespace camsim {

struct FlashFileResult {
    std::optional<FlashImage> image;
    std::string error;  // when there is no image: "<path>: <what is wrong>"
};

// The image in the file at `path`; when there is no such file, it is created holding `fresh`, which is
// returned. A file of another size, or anything but a regular file (a FIFO is refused at once, never
// waited on), is refused, not overwritten.
FlashFileResult openFlashFile(const std::string& path, const FlashImage& fresh);

// Replaces the file's content with `image`; the error text when that fails (the file is then unchanged).
std::optional<std::string> saveFlashFile(const std::string& path, const FlashImage& image);

}  // namespace camsim
