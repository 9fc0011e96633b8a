// Writing the snapshot files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cameratool {

// Empty when files can be made in the directory of `path` (and `path` itself, if it exists, can be
// written); else one line saying why not.
std::string checkWritable(const std::string& path);

// Writes the bytes as the whole file `path`; empty on success, else one line naming the file.
std::string writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace cameratool
