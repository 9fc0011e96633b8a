// The frames that travel on a device socket, shared by the device client and the device servers.
//
// request: u32 control code, u32 input length n, u32 output capacity m, then n input bytes
// reply:   u32 result (1 done, 0 failed), u32 bytes returned r (r <= m), then r bytes
// All u32 little-endian.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

// The camera driver's control codes.
inline constexpr std::uint32_t kIoctlWriteCommand = 0x222050;
inline constexpr std::uint32_t kIoctlReadReply = 0x22204C;
inline constexpr std::uint32_t kIoctlStartStream = 0x222078;
inline constexpr std::uint32_t kIoctlReadVideo = 0x222082;
inline constexpr std::uint32_t kIoctlStopStream = 0x22207C;

inline constexpr std::size_t kFrameHeaderSize = 12;  // request header; a reply header takes the first 8
inline constexpr std::size_t kReplyHeaderSize = 8;

// Largest input or reply a peer accepts; anything above is a malformed frame. Generous enough for the
// biggest video transfer (frames per transfer x stride of the largest sensor).
inline constexpr std::uint32_t kMaxFrameBytes = 256u * 1024u * 1024u;

struct RequestHeader {
    std::uint32_t code = 0;
    std::uint32_t inputLength = 0;
    std::uint32_t outputCapacity = 0;
};

struct ReplyHeader {
    std::uint32_t result = 0;
    std::uint32_t returned = 0;
};

void putU32(std::uint8_t* at, std::uint32_t value);
std::uint32_t getU32(const std::uint8_t* at);

RequestHeader decodeRequestHeader(const std::uint8_t (&bytes)[kFrameHeaderSize]);
// nullopt when the header cannot be a reply to a request of the given capacity (result other than 0
// or 1, more bytes than were asked for).
std::optional<ReplyHeader> decodeReplyHeader(const std::uint8_t (&bytes)[kReplyHeaderSize],
                                             std::uint32_t outputCapacity);

// The moment by which a whole exchange must be done; none: no limit.
using Deadline = std::optional<std::chrono::steady_clock::time_point>;
// The deadline `timeoutMs` from now; none for a negative time.
Deadline deadlineAfter(int timeoutMs);

// Blocking I/O of whole buffers on a stream socket. A send never raises SIGPIPE. Both give up when the
// peer closes, on an error, or when the whole buffer has not gone or come by the deadline, however the
// bytes trickle; the receive's `timeoutMs` is that time from now (negative: wait for ever).
bool sendAll(int fd, const void* data, std::size_t length, const Deadline& deadline = std::nullopt);
bool receiveAll(int fd, void* data, std::size_t length, const Deadline& deadline);
bool receiveAll(int fd, void* data, std::size_t length, int timeoutMs);

}  // namespace platform
