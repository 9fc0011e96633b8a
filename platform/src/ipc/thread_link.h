// The Unix stream connections between threads of different processes that carry message-window frames:
// listening, connecting (with the credential check on both ends), and frame I/O.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ipc/message_window.h"
#include "platform/ipc/window_wire.h"

namespace platform::messaging {

// One connection, with the bytes of a frame not yet complete. Closed when the last reference goes.
struct Connection {
    explicit Connection(int descriptor) : fd(descriptor) {}
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int fd;
    std::vector<std::uint8_t> partial;
    bool broken = false;
};

// A non-blocking listening socket at `path` (a stale file there is replaced); -1 on failure.
int listenAt(const std::string& path);

// Accepts one pending connection of `listenFd`: nullptr when none is pending; a refused peer (another
// user) is closed and reported as `refused`.
std::shared_ptr<Connection> acceptOne(int listenFd, bool* refused);

// Connects to the thread listening at `path`; nullptr when nobody listens or the peer is another user.
std::shared_ptr<Connection> connectTo(const std::string& path);

// Writes one frame; a failed write marks the connection broken. Returns !broken.
bool writeFrame(Connection& connection, const WireFrame& frame);

// Reads what has arrived without blocking and returns the complete frames; marks the connection broken
// when the peer closed it, on an error, or on a malformed frame.
std::vector<WireFrame> receiveFrames(Connection& connection);

WireFrame frameOf(FrameKind kind, const Message& message, std::uint64_t sequence);
Message messageOf(const WireFrame& frame);

}  // namespace platform::messaging
