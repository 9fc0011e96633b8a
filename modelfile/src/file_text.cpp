#include "modelfile/file_text.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace modelfile {

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr std::size_t kKibibyte = 1024;

std::string failure(const std::string& path, const char* what, int error) {
    return path + ": " + what + ": " + std::strerror(error);
}

// Appends the rest of the file to `text`, stopping once it holds more than `maxBytes`; errno when it fails.
int readUpTo(int fd, std::size_t maxBytes, std::string& text) {
    char chunk[kChunkBytes];
    while (text.size() <= maxBytes) {
        ssize_t got = ::read(fd, chunk, sizeof(chunk));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return errno;
        }
        if (got == 0) {
            break;
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
    return 0;
}

}  // namespace

std::string sizeText(std::size_t bytes) {
    if (bytes >= kKibibyte * kKibibyte && bytes % (kKibibyte * kKibibyte) == 0) {
        return std::to_string(bytes / (kKibibyte * kKibibyte)) + " MiB";
    }
    if (bytes >= kKibibyte && bytes % kKibibyte == 0) {
        return std::to_string(bytes / kKibibyte) + " KiB";
    }
    return std::to_string(bytes) + " bytes";
}

FileText readFileText(const std::string& path, std::size_t maxBytes, const std::string& what) {
    // Non-blocking, so that a FIFO without a writer cannot hold the open; fstat refuses it right after.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return {std::nullopt, failure(path, "cannot open", errno)};
    }
    FileText result;
    const std::string tooLarge = path + ": larger than " + what + " can be (" + sizeText(maxBytes) + ")";
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.error = failure(path, "cannot read", errno);
    } else if (!S_ISREG(info.st_mode)) {
        result.error = path + ": not a regular file";
    } else if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        result.error = tooLarge;
    } else {
        std::string text;
        // The size may change while the file is read (or be unknown, as for files of /proc): the cap
        // holds whatever the file turns out to hold.
        if (int error = readUpTo(fd, maxBytes, text); error != 0) {
            result.error = failure(path, "cannot read", error);
        } else if (text.size() > maxBytes) {
            result.error = tooLarge;
        } else {
            result.text = std::move(text);
        }
    }
    ::close(fd);
    return result;
}

}  // namespace modelfile
