// File-system pieces shared by the cross-process objects: their directories under the runtime
// directory, names, exclusive publication of new files and whole-file locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform::ipcfiles {

// `subdirectory` of the runtime directory (the runtime directory itself when empty), created private
// when missing. nullopt, with the reason in *error, when it is refused.
std::optional<std::string> ipcDirectory(std::string_view subdirectory, std::string* error);

// A name that can be used as one file name: not empty, at most 200 bytes, no '/' or NUL, not "." or "..".
bool isValidObjectName(std::string_view name);

// Creates the file `path` only when nothing exists there, with `content` followed by zero bytes up to
// `size` (size below content.size() counts as content.size()), mode 0600. The file is complete (and,
// with `lock`, locked by the returned descriptor) before the name appears. Returns the descriptor, or -1
// with errno set (EEXIST when the name already existed).
int createFileExclusive(const std::string& path, std::span<const std::uint8_t> content, std::size_t size,
                        bool lock);

// flock(LOCK_EX) / flock(LOCK_UN), retried on interruption.
void lockFile(int fd);
void unlockFile(int fd);

// Marks the file open on `fd` as used, for as long as the descriptor stays open, by a block of `size`
// bytes: a shared lock of byte `size` of the file (an open file description lock, which the kernel drops
// when its holder ends, and which never meets the flock above).
void markUsedAs(int fd, std::size_t size);

// Who else uses the file open on `fd`, by those marks.
enum class Users { None, OfThisSize, OfOtherSizes };
Users usersOf(int fd, std::size_t size);

// Whether `path` still names the file open on `fd` (it may have been removed or replaced).
bool stillNamedBy(int fd, const std::string& path);

void setError(std::string* error, const std::string& text);

}  // namespace platform::ipcfiles
