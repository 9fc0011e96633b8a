/*
 * Finds the device sockets of a directory and exchanges one request with a device over a Unix
 * stream socket. openDevice connects under a timeout and enlarges the socket buffers;
 * deviceControl then writes a header of code, input length and output capacity, followed by the
 * input, reads a reply header, and reads only as many output bytes as the reply names. One
 * deadline covers every send and receive of a request, and a failed request still consumes its
 * reply bytes so that the next request on the connection starts at a frame boundary.
 */
#include "platform/device_socket.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/device_wire.h"

namespace platform {

// Keeps only entries that are sockets themselves (lstat does not follow links), so a link to a
// socket is skipped; a directory that cannot be opened gives an empty list.
std::vector<std::string> listDeviceSockets(const std::string& directory) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        std::string path = directory + "/" + entry->d_name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);
    // Sorting before the directory is prepended gives the same order, whatever order readdir
    // returned.
    std::sort(names.begin(), names.end());  // std::string compares by unsigned byte value
    for (auto& name : names) {
        name = directory + "/" + name;
    }
    return names;
}

int openDevice(const std::string& path, int timeoutMs) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating NUL: with Linux's 108-byte sun_path, the longest
    // path accepted is 107 bytes.
    if (path.empty() || path.size() >= sizeof(address.sun_path)) {
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    useLargeSocketBuffers(fd);
    // The send timeout of a Unix socket also bounds its connect.
    const timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    // With timeoutMs 2500 the limit above is 2 s and 500000 µs.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void useLargeSocketBuffers(int fd) {
    const int bytes = kDeviceSocketBufferBytes;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof(bytes));
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes));
}

void closeDevice(int handle) {
    if (handle >= 0) {
        ::close(handle);
    }
}

// Closing only the receiving side makes a receive that is waiting on this handle return end of
// file.
void stopReceiving(int handle) {
    if (handle >= 0) {
        ::shutdown(handle, SHUT_RD);
    }
}

bool deviceControl(int handle, std::uint32_t code, const void* input, std::uint32_t inputLength, void* output,
                   std::uint32_t outputCapacity, std::uint32_t* returned, int timeoutMs) {
    if (returned != nullptr) {
        *returned = 0;
    }
    if (handle < 0 || (inputLength > 0 && input == nullptr) || (outputCapacity > 0 && output == nullptr)) {
        return false;
    }
    // The bound is for the request as a whole: a peer that trickles its bytes does not stretch it.
    const Deadline deadline = deadlineAfter(timeoutMs);
    std::uint8_t header[kFrameHeaderSize];
    putU32(header, code);
    putU32(header + 4, inputLength);
    putU32(header + 8, outputCapacity);
    if (!sendAll(handle, header, sizeof(header), deadline) ||
        (inputLength > 0 && !sendAll(handle, input, inputLength, deadline))) {
        return false;
    }
    std::uint8_t replyBytes[kReplyHeaderSize];
    if (!receiveAll(handle, replyBytes, sizeof(replyBytes), deadline)) {
        return false;
    }
    // The decoder refuses a returned count above outputCapacity, so the read into output below
    // cannot run past the caller's buffer.
    auto reply = decodeReplyHeader(replyBytes, outputCapacity);
    if (!reply) {
        return false;
    }
    if (reply->result == 0) {
        // A failed request delivers nothing; whatever bytes came with it are read off the connection
        // so it stays in step, but the caller's buffer is left alone.
        std::vector<std::uint8_t> discard(reply->returned);
        receiveAll(handle, discard.data(), discard.size(), deadline);
        return false;
    }
    if (reply->returned > 0 && !receiveAll(handle, output, reply->returned, deadline)) {
        return false;
    }
    if (returned != nullptr) {
        *returned = reply->returned;
    }
    return true;
}

}  // namespace platform
