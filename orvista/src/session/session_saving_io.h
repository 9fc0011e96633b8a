// The file operations of a session save: one folder level made at a time, and whole files that appear
// under their final name only when completely written.
#pragma once

#include <QString>
#include <cstddef>

#include "bmp_file.h"

namespace orvista::session {

// Makes the folder `path` when it does not exist; its parent must exist (a removed session folder is not
// made again). True when the folder exists afterwards.
bool makeFolder(const QString& path);

// Writes `size` bytes to `path` under a temporary name in the same folder and renames it to `path` (a
// file of that name is replaced) when every byte is written. On failure nothing is left behind and the
// result says why.
WriteResult writeWholeFile(const QString& path, const void* data, std::size_t size);

}  // namespace orvista::session
