/*
 * Keeps the simulated flash in a file holding the blocks back to back, exactly kFlashBlockCount
 * times kFlashBlockSize bytes. openFlashFile reads an existing file, or creates one from the
 * supplied fresh image when none exists. saveFlashFile writes a temporary file beside the target
 * and renames it over the target, so a reader sees either the old image or the whole new one.
 * Failures come back as text that names the path and the errno reason.
 */
#include "camsim/flash_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace camsim {

namespace {

constexpr std::size_t kImageBytes = kFlashBlockCount * kFlashBlockSize;

std::string failure(const std::string& path, const std::string& what) {
    return path + ": " + what + ": " + std::strerror(errno);
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t length) {
    while (length > 0) {
        // A short write is continued from where it stopped and EINTR is retried. A zero-byte write
        // ends the loop as a failure instead of repeating forever.
        ssize_t written = ::write(fd, data, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

// Reads exactly `length` bytes; false with errno set on an error, and on an early end (as EIO: the file
// shrank while it was read).
bool readAll(int fd, std::uint8_t* data, std::size_t length) {
    while (length > 0) {
        ssize_t got = ::read(fd, data, length);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got == 0) {
            errno = EIO;
        }
        if (got <= 0) {
            return false;
        }
        data += got;
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

FlashFileResult readImage(const std::string& path, int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return {std::nullopt, failure(path, "cannot read")};
    }
    // With the size known to match, the block-by-block reads below consume the whole file.
    if (!S_ISREG(info.st_mode) || static_cast<std::size_t>(info.st_size) != kImageBytes) {
        return {std::nullopt,
                path + ": not a flash image (a file of " + std::to_string(kImageBytes) + " bytes)"};
    }
    FlashImage image;
    for (FlashBlock& block : image) {
        if (!readAll(fd, block.data(), block.size())) {
            return {std::nullopt, failure(path, "cannot read")};
        }
    }
    return {image, {}};
}

}  // namespace

FlashFileResult openFlashFile(const std::string& path, const FlashImage& fresh) {
    // Non-blocking, so that a FIFO in the file's place cannot hold the open (and the program with it);
    // readImage refuses anything but a regular file.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // Only a missing file is replaced by the fresh image. That image is saved first, so the next
    // start reads it back. Any other open error is reported.
    if (fd < 0 && errno == ENOENT) {
        if (auto error = saveFlashFile(path, fresh)) {
            return {std::nullopt, *error};
        }
        return {fresh, {}};
    }
    if (fd < 0) {
        return {std::nullopt, failure(path, "cannot open")};
    }
    FlashFileResult result = readImage(path, fd);
    ::close(fd);
    return result;
}

std::optional<std::string> saveFlashFile(const std::string& path, const FlashImage& image) {
    std::string temporary = path + ".XXXXXX";
    // mkostemp replaces the X's in `temporary` in place, so afterwards it names the actual
    // temporary file for rename and unlink.
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return failure(path, "cannot create a temporary file beside it");
    }
    std::optional<std::string> error;
    for (const FlashBlock& block : image) {
        if (!writeAll(fd, block.data(), block.size())) {
            error = failure(path, "cannot write");
            break;
        }
    }
    // Some write errors surface only at close. A failed close therefore counts as a write failure
    // unless an earlier error is already recorded.
    if (::close(fd) != 0 && !error) {
        error = failure(path, "cannot write");
    }
    if (!error && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = failure(path, "cannot replace");
    }
    if (error) {
        ::unlink(temporary.c_str());
    }
    return error;
}

}  // namespace camsim
