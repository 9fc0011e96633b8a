/*
 * Makes a listening Unix socket by binding it inside a fresh mkdtemp folder and renaming it into
 * place, so its name appears only once it already listens. An eventfd is polled next to the
 * listening socket: stop adds to it, accept never reads it, so once stopped every accept returns
 * -1. close removes the name at most once and closes the listening descriptor; the destructor also
 * closes the eventfd.
 */
#include "socket_listener.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/device_socket.h"

namespace camsim {

namespace {

constexpr mode_t kSocketMode = 0600;
constexpr int kAcceptRetryMs = 100;  // pause after a failed accept (descriptor limit and the like)

// sun_path must also hold the terminating NUL, hence the strict comparison.
bool fitsSocketAddress(const std::string& path) {
    return path.size() < sizeof(sockaddr_un::sun_path);
}

// Reads errno as it is now, so call it straight after the failing call.
std::string failure(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// Why `path` cannot take the new socket, or an empty text when it is free or holds a dead socket.
std::string occupiedReason(const std::string& path) {
    struct stat info {};
    // lstat does not follow links, so a symbolic link counts as "not a socket". A path that cannot
    // be examined counts as free.
    if (::lstat(path.c_str(), &info) != 0) {
        return {};
    }
    if (!S_ISSOCK(info.st_mode)) {
        return path + " exists and is not a socket";
    }
    // A successful connection means a live server. A failed one is taken as a dead leftover, which
    // the rename later replaces.
    int probe = platform::openDevice(path);
    if (probe >= 0) {
        platform::closeDevice(probe);
        return path + " is served by another process";
    }
    return {};
}

int bindAndListen(const std::string& path, std::string& error) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = failure("cannot create a socket for", path);
        return -1;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies the NUL too; callers have checked the length with fitsSocketAddress.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // The mode is set before listen. mkdtemp makes the staging folder accessible to its owner
    // only, so no one connects before the rename.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::chmod(path.c_str(), kSocketMode) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        error = failure("cannot listen on", path);
        ::close(fd);
        return -1;
    }
    return fd;
}

int listenOnUnixSocket(const std::string& directory, const std::string& name, std::string& error) {
    std::string path = directory + "/" + name;
    if (!fitsSocketAddress(path)) {
        error = path + ": path too long for a socket";
        return -1;
    }
    if (std::string reason = occupiedReason(path); !reason.empty()) {
        error = reason;
        return -1;
    }
    // mkdtemp overwrites the XXXXXX in place, so it needs a writable buffer rather than the
    // string's data.
    std::string stagingTemplate = directory + "/.plugXXXXXX";
    std::vector<char> staging(stagingTemplate.begin(), stagingTemplate.end());
    staging.push_back('\0');
    if (::mkdtemp(staging.data()) == nullptr) {
        error = failure("cannot make a staging folder in", directory);
        return -1;
    }
    std::string stagingDir = staging.data();
    std::string stagedPath = stagingDir + "/s";
    int fd = -1;
    // The staged path differs in length from the final one, so it is checked on its own.
    if (!fitsSocketAddress(stagedPath)) {
        error = path + ": path too long for a socket";
    } else {
        fd = bindAndListen(stagedPath, error);
    }
    // rename replaces a dead socket at `path` in one step; clients never see the name missing.
    if (fd >= 0 && ::rename(stagedPath.c_str(), path.c_str()) != 0) {
        error = failure("cannot place the socket at", path);
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) {
        ::unlink(stagedPath.c_str());  // a socket bound before the failure
    }
    ::rmdir(stagingDir.c_str());
    return fd;
}

}  // namespace

std::unique_ptr<SocketListener> SocketListener::open(const std::string& directory, const std::string& name,
                                                     std::string& error) {
    // The counter starts at 0, so it is not readable until stop().
    int wakeFd = ::eventfd(0, EFD_CLOEXEC);
    if (wakeFd < 0) {
        error = std::string("cannot create an event descriptor: ") + std::strerror(errno);
        return nullptr;
    }
    int listenFd = listenOnUnixSocket(directory, name, error);
    if (listenFd < 0) {
        ::close(wakeFd);
        return nullptr;
    }
    return std::unique_ptr<SocketListener>(new SocketListener(directory + "/" + name, listenFd, wakeFd));
}

SocketListener::SocketListener(std::string path, int listenFd, int wakeFd)
    : path_(std::move(path)), listenFd_(listenFd), wakeFd_(wakeFd) {}

SocketListener::~SocketListener() {
    close();
    ::close(wakeFd_);
}

int SocketListener::accept() {
    for (;;) {
        pollfd watch[2] = {{wakeFd_, POLLIN, 0}, {listenFd_, POLLIN, 0}};
        // On EINTR the revents stay 0, so both checks below fall through and the loop polls again.
        if (::poll(watch, 2, -1) < 0 && errno != EINTR) {
            return -1;  // cannot wait any more: as good as stopped
        }
        // Tested first, so a stop wins over a connection that is also waiting.
        if ((watch[0].revents & POLLIN) != 0) {
            return -1;
        }
        if ((watch[1].revents & POLLIN) == 0) {
            continue;
        }
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            return fd;
        }
        // EINTR, ECONNABORTED and EAGAIN are retried at once. Other failures, such as running out
        // of descriptors, pause up to kAcceptRetryMs so the loop does not spin, and a stop ends
        // the pause early.
        if (errno != EINTR && errno != ECONNABORTED && errno != EAGAIN) {
            pollfd wait = {wakeFd_, POLLIN, 0};
            ::poll(&wait, 1, kAcceptRetryMs);
        }
    }
}

void SocketListener::stop() {
    std::uint64_t one = 1;
    // An eventfd write fails only on counter overflow, which a few stops cannot reach.
    [[maybe_unused]] ssize_t written = ::write(wakeFd_, &one, sizeof(one));
}

void SocketListener::removeName() {
    // Once only: a later camera may have taken the name since.
    if (!nameRemoved_.exchange(true)) {
        ::unlink(path_.c_str());
    }
}

void SocketListener::close() {
    // Safe to call again: the second call finds -1 and returns.
    if (listenFd_ < 0) {
        return;
    }
    removeName();
    ::close(listenFd_);
    listenFd_ = -1;
}

}  // namespace camsim
