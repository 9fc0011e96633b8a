/*
 * Checks in advance that a snapshot file can be created, then writes byte buffers as whole files.
 * Both functions return an empty string on success, or one line with the path and the strerror
 * text.
 */
#include "file_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace cameratool {

namespace {

std::string cannotWrite(const std::string& path, int error) {
    return "cannot write '" + path + "': " + std::strerror(error);
}

}  // namespace

std::string checkWritable(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name is checked against the current directory.
    const std::string directory = parent.empty() ? std::filesystem::path(".") : parent;
    struct stat status {};
    if (::stat(directory.c_str(), &status) != 0) {
        return cannotWrite(path, errno);
    }
    if (!S_ISDIR(status.st_mode)) {
        return cannotWrite(path, ENOTDIR);
    }
    // Creating an entry in the directory needs both write and search permission on it.
    if (::access(directory.c_str(), W_OK | X_OK) != 0) {
        return cannotWrite(path, errno);
    }
    // A file that does not exist yet passes here. An existing file must itself be writable.
    // access() checks with the real user id.
    if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) {
        return cannotWrite(path, errno);
    }
    return {};
}

std::string writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return cannotWrite(path, errno);
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // errno is captured before fclose() can change it. A short write reports the fwrite error, and
    // otherwise the fclose error is reported.
    const int writeError = errno;
    if (std::fclose(file) != 0 || !written) {
        return cannotWrite(path, written ? errno : writeError);
    }
    return {};
}

}  // namespace cameratool
