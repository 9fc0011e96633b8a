// The client side of a device socket: one Unix stream socket per present camera, found in the device
// directory; open = connect, close = close, each control request is one frame answered in order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Full paths of the Unix sockets in `directory`, in ascending byte order of their names. Entries that
// are not sockets are ignored; a missing or unreadable directory lists nothing.
std::vector<std::string> listDeviceSockets(const std::string& directory);

// How long a control request may take as a whole, from its first byte sent to its reply's last byte
// received, before it is counted as failed. The camera answers a command within its own pause, so a
// silent or trickling peer is a dead one; video reads wait for a whole transfer and are given their own
// bound by the caller.
inline constexpr int kDefaultReplyTimeoutMs = 10000;

// Connects to the device socket at `path`. Returns the handle, or -1. A device that takes no more
// connections (its server hangs with a full backlog) fails the open after `timeoutMs`, and a request
// whose bytes it stops reading fails after as long.
int openDevice(const std::string& path, int timeoutMs = kDefaultReplyTimeoutMs);
void closeDevice(int handle);

// Send and receive buffers of a device connection, each end: a whole video transfer of a large camera
// fits, so the camera writes a transfer in few calls and the reader takes it in few, instead of both
// waking for every few hundred kilobytes. The system's limit (net.core.wmem_max and rmem_max) may grant
// less; the connection works with whatever it grants.
inline constexpr int kDeviceSocketBufferBytes = 4 << 20;
void useLargeSocketBuffers(int fd);

// Ends the waits for replies on an open device, from any thread: a request waiting for its reply fails at
// once. Later requests still reach the device, but their replies are no longer read (they fail). The
// handle stays open, its number taken, until closeDevice.
void stopReceiving(int handle);

// Sends one control request and waits for its reply. Returns true when the device reported the request
// done; the reply's bytes are copied to `output` and their count to `*returned` (may be null). A refused
// connection, a peer that closes mid-request, a malformed reply, or a request not done in full within
// `timeoutMs` (negative: no limit) however the peer trickles its bytes, all fail. A failed
// request leaves `output` as it was, except when the peer broke off in the middle of the reply's bytes:
// those that had arrived are in `output`, and the caller discards them.
bool deviceControl(int handle, std::uint32_t code, const void* input, std::uint32_t inputLength, void* output,
                   std::uint32_t outputCapacity, std::uint32_t* returned,
                   int timeoutMs = kDefaultReplyTimeoutMs);

}  // namespace platform
