// A connected socket whose peer has already sent the given bytes and then closed its sending side, so
// that a reader of the socket gets exactly those bytes and then the end of the stream, at once. What the
// reader sends stays unread in the socket's buffer.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <span>

namespace fuzz {

class SocketFeed {
public:
    // The bytes must fit the socket's buffer (well over 64 KiB): the send does not wait for a reader.
    static constexpr std::size_t kMaxBytes = 64 * 1024;

    explicit SocketFeed(std::span<const std::uint8_t> bytes) {
        if (bytes.size() > kMaxBytes || ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds_) != 0) {
            return;
        }
        const int bufferBytes = 4 * kMaxBytes;
        ::setsockopt(fds_[1], SOL_SOCKET, SO_SNDBUF, &bufferBytes, sizeof(bufferBytes));
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fds_[1], bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                break;
            }
            sent += static_cast<std::size_t>(n);
        }
        ::shutdown(fds_[1], SHUT_WR);
    }
    ~SocketFeed() {
        for (int fd : fds_) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    SocketFeed(const SocketFeed&) = delete;
    SocketFeed& operator=(const SocketFeed&) = delete;

    // The reading end; -1 when no socket could be had (the bytes were too many).
    int readerFd() const { return fds_[0]; }

private:
    int fds_[2] = {-1, -1};
};

}  // namespace fuzz
