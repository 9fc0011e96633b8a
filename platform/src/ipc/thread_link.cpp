/*
 * Sets up and drives the Unix stream sockets that carry fixed-size frames between threads of
 * different processes. listenAt binds a path, while acceptOne and connectTo hand out shared
 * Connection objects only after the peer-credential check. writeFrame and receiveFrames move
 * encoded frames over those connections. A Connection closes its descriptor in its destructor and
 * keeps incoming bytes that do not yet form a whole frame in partial between calls. Once marked
 * broken it stays broken, so callers can drop it. frameOf and messageOf convert between a Message
 * and its wire frame.
 */
#include "thread_link.h"

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/device_wire.h"
#include "platform/ipc/peer_credentials.h"

namespace platform::messaging {

namespace {

// How long a write to another thread's socket may block before the connection counts as dead; a frame is
// small, so only a peer that has stopped reading for thousands of messages gets there.
constexpr int kWriteTimeoutMs = 1000;

void setWriteTimeout(int fd) {
    // Splits the millisecond limit into seconds and microseconds: 1000 ms gives {1, 0}, and 1500
    // would give {1, 500000}.
    timeval limit{kWriteTimeoutMs / 1000, (kWriteTimeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
}

bool addressOf(const std::string& path, sockaddr_un* address) {
    *address = {};
    address->sun_family = AF_UNIX;
    // The size test uses >= because the terminating NUL also needs room in sun_path.
    if (path.empty() || path.size() >= sizeof(address->sun_path)) {
        return false;
    }
    // Copies size + 1 bytes so the NUL terminator comes along.
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

Connection::~Connection() {
    ::close(fd);
}

int listenAt(const std::string& path) {
    sockaddr_un address;
    if (!addressOf(path, &address)) {
        return -1;
    }
    ::unlink(path.c_str());  // left by an ended process whose ids we now have
    // The listener is non-blocking so acceptOne gets EAGAIN instead of waiting when nothing is
    // pending.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    // If bind or listen fails, the unlink below removes any socket file that bind may already have
    // created.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd, 64) != 0) {
        ::close(fd);
        ::unlink(path.c_str());
        return -1;
    }
    return fd;
}

std::shared_ptr<Connection> acceptOne(int listenFd, bool* refused) {
    *refused = false;
    for (;;) {
        int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        // An interrupted call or a connection aborted before it was taken is retried, not
        // reported.
        if (fd < 0 && (errno == EINTR || errno == ECONNABORTED)) {
            continue;
        }
        if (fd < 0) {
            // This covers EAGAIN from the non-blocking listener when nothing is pending; refused
            // stays false, which tells it apart from a rejected peer.
            return nullptr;
        }
        if (!peerIsSameUser(fd)) {
            ::close(fd);
            *refused = true;
            return nullptr;
        }
        // accept4 gets only SOCK_CLOEXEC, so the accepted socket blocks on writes and relies on
        // this timeout.
        setWriteTimeout(fd);
        return std::make_shared<Connection>(fd);
    }
}

std::shared_ptr<Connection> connectTo(const std::string& path) {
    sockaddr_un address;
    if (!addressOf(path, &address)) {
        return nullptr;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return nullptr;
    }
    // Wrapping the descriptor first means every early return below closes it through the
    // destructor.
    auto connection = std::make_shared<Connection>(fd);
    setWriteTimeout(fd);  // also bounds the connect when the listener's backlog is full
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        !peerIsSameUser(fd)) {
        return nullptr;
    }
    return connection;
}

bool writeFrame(Connection& connection, const WireFrame& frame) {
    auto bytes = encodeFrame(frame);
    // Once broken, no further send is tried; a failed sendAll marks the connection broken for
    // good.
    if (connection.broken || !sendAll(connection.fd, bytes.data(), bytes.size())) {
        connection.broken = true;
    }
    return !connection.broken;
}

std::vector<WireFrame> receiveFrames(Connection& connection) {
    std::vector<WireFrame> frames;
    std::uint8_t buffer[4096];
    // A bounded amount per call, so a peer that keeps writing cannot hold this thread; the rest stays
    // readable for the next round of the loop.
    for (int round = 0; round < 16; ++round) {
        // MSG_DONTWAIT keeps each read non-blocking even though the socket itself may block.
        ssize_t got = ::recv(connection.fd, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        }
        // A return of 0 means the peer closed the connection; any error other than EAGAIN also
        // ends it.
        if (got <= 0) {
            connection.broken = true;
            break;
        }
        connection.partial.insert(connection.partial.end(), buffer, buffer + got);
    }
    std::size_t used = 0;
    // Decodes whole frames only: with two and a half frames buffered, two are returned and the
    // half stays in partial for the next call.
    while (!connection.broken && connection.partial.size() - used >= kWireFrameSize) {
        auto frame = decodeFrame(
            std::span<const std::uint8_t, kWireFrameSize>(connection.partial.data() + used, kWireFrameSize));
        if (!frame) {
            connection.broken = true;
            break;
        }
        frames.push_back(*frame);
        used += kWireFrameSize;
    }
    // Erases the consumed prefix once after the loop rather than once per frame.
    connection.partial.erase(connection.partial.begin(),
                             connection.partial.begin() + static_cast<long>(used));
    return frames;
}

WireFrame frameOf(FrameKind kind, const Message& message, std::uint64_t sequence) {
    WireFrame frame;
    frame.kind = kind;
    frame.window = message.window;
    frame.message = message.message;
    frame.wParam = message.wParam;
    // The signed lParam is stored as its bit pattern, so -1 travels as all ones and messageOf
    // turns it back into -1.
    frame.lParam = static_cast<std::uint64_t>(message.lParam);
    frame.sequence = sequence;
    return frame;
}

Message messageOf(const WireFrame& frame) {
    return {frame.window, frame.message, static_cast<std::uintptr_t>(frame.wParam),
            static_cast<std::intptr_t>(frame.lParam)};
}

}  // namespace platform::messaging
