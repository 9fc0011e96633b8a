#include "platform/ipc/shared_block.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ipc_files.h"
#include "mapping_guard.h"

namespace platform {

namespace {

// A block that was removed while we waited for its lock is opened again; a handful of rounds is plenty
// even when its users come and go quickly.
constexpr int kOpenRounds = 100;

}  // namespace

std::unique_ptr<SharedBlock> SharedBlock::openOrCreate(std::string_view name, std::size_t size,
                                                       std::string* error) {
    auto directory = ipcfiles::ipcDirectory("", error);
    if (!directory) {
        return nullptr;
    }
    return openIn(*directory, name, size, true, error);
}

std::unique_ptr<SharedBlock> SharedBlock::openIn(const std::string& directory, std::string_view name,
                                                 std::size_t size, bool mayCreate, std::string* error) {
    if (!ipcfiles::isValidObjectName(name) || size == 0) {
        ipcfiles::setError(error, "invalid shared block name or size");
        return nullptr;
    }
    const std::string path = directory + "/" + std::string(name);
    for (int round = 0; round < kOpenRounds; ++round) {
        bool created = false;
        int fd = mayCreate ? ipcfiles::createFileExclusive(path, {}, size, true) : -1;
        if (fd >= 0) {
            created = true;
        } else if (mayCreate && errno != EEXIST) {
            ipcfiles::setError(error, "cannot create " + path + ": " + std::strerror(errno));
            return nullptr;
        } else {
            fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0) {
                if (errno == ENOENT && mayCreate) {
                    continue;  // removed between our create and our open
                }
                ipcfiles::setError(error, "cannot open " + path + ": " + std::strerror(errno));
                return nullptr;
            }
            ipcfiles::lockFile(fd);
            if (!ipcfiles::stillNamedBy(fd, path)) {
                ::close(fd);  // its last user removed it while we waited for the lock
                continue;
            }
            struct stat info {};
            if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
                ::close(fd);
                ipcfiles::setError(error, path + " is not a shared block");
                return nullptr;
            }
            if (static_cast<std::size_t>(info.st_size) != size) {
                const ipcfiles::Users users = ipcfiles::usersOf(fd, size);
                if (users == ipcfiles::Users::None && mayCreate) {
                    // Left at a wrong size by users that are all gone: stale, replaced by a new block.
                    ::unlink(path.c_str());
                    ::close(fd);
                    continue;
                }
                // Cut short (or lengthened) under users of this size: their own faults would grow it back.
                if (users != ipcfiles::Users::OfThisSize || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
                    ::close(fd);
                    ipcfiles::setError(error, path + " holds " + std::to_string(info.st_size) +
                                                  " bytes, not " + std::to_string(size));
                    return nullptr;
                }
            }
        }
        void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (data == MAP_FAILED) {
            int mapErrno = errno;
            if (created) {
                ::unlink(path.c_str());  // nobody else can have attached: we still hold the lock
            }
            ::close(fd);
            ipcfiles::setError(error, "cannot map " + path + ": " + std::strerror(mapErrno));
            return nullptr;
        }
        ipcfiles::markUsedAs(fd, size);
        mapping::guard(data, size, fd);
        return std::unique_ptr<SharedBlock>(new SharedBlock(path, fd, data, size, created));
    }
    ipcfiles::setError(error, path + " keeps disappearing");
    return nullptr;
}

SharedBlock::SharedBlock(std::string path, int fd, void* data, std::size_t size, bool created)
    : path_(std::move(path)), fd_(fd), data_(data), size_(size), created_(created) {
    // The file lock is already held (taken while the block was created or opened).
    threads_.lock();
    held_ = true;
}

SharedBlock::~SharedBlock() {
    if (held_) {
        unlock();
    }
    mapping::unguard(data_);
    ::munmap(data_, size_);
    ::close(fd_);
}

void SharedBlock::lock() {
    threads_.lock();
    ipcfiles::lockFile(fd_);
    held_ = true;
}

void SharedBlock::unlock() {
    held_ = false;
    ipcfiles::unlockFile(fd_);
    threads_.unlock();
}

bool SharedBlock::removeName() {
    return ipcfiles::stillNamedBy(fd_, path_) && ::unlink(path_.c_str()) == 0;
}

}  // namespace platform
