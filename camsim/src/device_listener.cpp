/*
 * Opens the listening socket of one simulated device in three stages. occupiedReason decides
 * whether the target name may be taken, bindAndListen makes a listening socket inside a fresh
 * mkdtemp folder in the same directory, and a rename moves it to its name. The helpers build their
 * error text from errno, so each one runs straight after the system call it reports on.
 */
#include "device_listener.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/device_socket.h"

namespace camsim {

namespace {

// sun_path must also hold the terminating zero, so on Linux, where it is 108 bytes, a
// 107-character path is the longest that fits.
bool fitsSocketAddress(const std::string& path) {
    return path.size() < sizeof(sockaddr_un::sun_path);
}

std::string failure(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// Why `path` cannot take the new socket, or an empty text when it is free or holds a dead socket.
std::string occupiedReason(const std::string& path) {
    struct stat info {};
    // lstat does not follow a symbolic link, so a link at the path counts as a file that is not a
    // socket. Any lstat failure treats the name as free.
    if (::lstat(path.c_str(), &info) != 0) {
        return {};
    }
    if (!S_ISSOCK(info.st_mode)) {
        return path + " exists and is not a socket";
    }
    // A successful open means some process still accepts on the socket. A failed open marks it as
    // a leftover that the later rename may replace.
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
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd, SOMAXCONN) != 0) {
        error = failure("cannot listen on", path);
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int listenOnDeviceSocket(const std::string& directory, const std::string& name, std::string& error) {
    std::string path = directory + "/" + name;
    if (!fitsSocketAddress(path)) {
        error = path + ": path too long for a socket";
        return -1;
    }
    if (std::string reason = occupiedReason(path); !reason.empty()) {
        error = reason;
        return -1;
    }
    // The staging folder is in the target directory so that the rename stays on one file system.
    // mkdtemp rewrites the X's in place, which is why it gets a writable, zero-terminated copy.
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
    if (!fitsSocketAddress(stagedPath)) {
        error = path + ": path too long for a socket";
    } else {
        fd = bindAndListen(stagedPath, error);
    }
    // rename replaces a leftover socket at `path` in one step. If it fails, the staged socket is
    // closed and unlinked.
    if (fd >= 0 && ::rename(stagedPath.c_str(), path.c_str()) != 0) {
        error = failure("cannot place the socket at", path);
        ::close(fd);
        ::unlink(stagedPath.c_str());
        fd = -1;
    }
    ::rmdir(stagingDir.c_str());
    return fd;
}

}  // namespace camsim
