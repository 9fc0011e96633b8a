/*
 * Supplies the file-system steps of the cross-process objects. A new file is built under a private
 * temporary name and published with link, which fails when the name exists, so no other process
 * ever opens a half-written file; the creator may lock it with flock before publishing. Byte-range
 * open-file-description locks serve separately as marks of who maps the file and at which size.
 */
#include "ipc_files.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/runtime_dir.h"

namespace platform::ipcfiles {

void setError(std::string* error, const std::string& text) {
    if (error != nullptr) {
        *error = text;
    }
}

std::optional<std::string> ipcDirectory(std::string_view subdirectory, std::string* error) {
    auto runtime = runtimeDirectory(error);
    // An empty subdirectory returns the runtime directory itself; a refused runtime directory has
    // already put its reason in *error.
    if (!runtime || subdirectory.empty()) {
        return runtime;
    }
    std::string path = *runtime + "/" + std::string(subdirectory);
    if (auto refusal = ensurePrivateDirectory(path)) {
        setError(error, *refusal);
        return std::nullopt;
    }
    return path;
}

bool isValidObjectName(std::string_view name) {
    return !name.empty() && name.size() <= 200 && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

namespace {

bool writeWhole(int fd, std::span<const std::uint8_t> content) {
    std::size_t done = 0;
    while (done < content.size()) {
        ssize_t written = ::write(fd, content.data() + done, content.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// A name for the temporary file that no other thread or process uses at the same time.
std::string temporaryNameFor(const std::string& path) {
    // The pid keeps processes apart and the counter keeps threads and calls apart; a path without
    // '/' puts the temporary file in ".".
    static std::atomic<unsigned> counter{0};
    std::size_t slash = path.rfind('/');
    std::string directory = slash == std::string::npos ? "." : path.substr(0, slash);
    return directory + "/.new-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

}  // namespace

int createFileExclusive(const std::string& path, std::span<const std::uint8_t> content, std::size_t size,
                        bool lock) {
    std::string temporary = temporaryNameFor(path);
    int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return -1;
    }
    bool ready =
        writeWhole(fd, content) && (size <= content.size() || ::ftruncate(fd, static_cast<off_t>(size)) == 0);
    if (ready && lock) {
        // Locking before the name appears means an opener that locks the file waits until the
        // creator unlocks it.
        lockFile(fd);
    }
    int published = ready ? ::link(temporary.c_str(), path.c_str()) : -1;
    // Saved because unlink or close can change errno: it holds the link's error (EEXIST when the
    // name is taken), or EIO when building the file failed.
    int savedErrno = ready ? errno : EIO;
    ::unlink(temporary.c_str());
    if (published != 0) {
        ::close(fd);  // also drops the lock
        errno = savedErrno;
        return -1;
    }
    return fd;
}

void lockFile(int fd) {
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

void unlockFile(int fd) {
    while (::flock(fd, LOCK_UN) != 0 && errno == EINTR) {
    }
}

namespace {

struct flock usersLock(short type, std::size_t start, off_t length) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(start);
    lock.l_len = length;
    return lock;
}

// Whether another open file description holds a lock that meets [start, start + length) (length 0: to
// the end of all offsets).
bool lockedByOthers(int fd, std::size_t start, off_t length) {
    // A write-lock probe conflicts with any other lock, read or write. Locks of this same open
    // file description never conflict, so this caller's own marks are not reported.
    struct flock probe = usersLock(F_WRLCK, start, length);
    return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

}  // namespace

void markUsedAs(int fd, std::size_t size) {
    // Example: a block of 4096 bytes read-locks byte 4096 alone. A failed lock is not reported.
    struct flock mark = usersLock(F_RDLCK, size, 1);
    ::fcntl(fd, F_OFD_SETLK, &mark);
}

Users usersOf(int fd, std::size_t size) {
    if (lockedByOthers(fd, size, 1)) {
        return Users::OfThisSize;
    }
    // Example: this caller maps 4096 bytes and another process maps 8192. Byte 4096 is free, but
    // byte 8192 lies in the whole range, which gives OfOtherSizes.
    return lockedByOthers(fd, 0, 0) ? Users::OfOtherSizes : Users::None;
}

bool stillNamedBy(int fd, const std::string& path) {
    struct stat open {};
    struct stat named {};
    // lstat does not follow links, so a link at path never counts as naming the file.
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

}  // namespace platform::ipcfiles
