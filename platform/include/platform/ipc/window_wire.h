// What the message-window transport writes for other processes to read: the frames on a thread's
// socket and the registry entry that tells where a window lives. Both are pure encodings, all integers
// little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <sys/types.h>

namespace platform {

// One frame on a connection between two threads. The connecting thread writes Post and Send frames; the
// thread that owns the windows answers each Send with a Reply of the same sequence number.
//
//   u32 kind, u32 window, u32 message, u32 status, u64 wParam, u64 lParam, u64 sequence   (40 bytes)
enum class FrameKind : std::uint32_t { Post = 1, Send = 2, Reply = 3 };

struct WireFrame {
    FrameKind kind = FrameKind::Post;
    std::uint32_t window = 0;
    std::uint32_t message = 0;
    std::uint32_t status = 0;  // Reply: 1 handled (result in lParam), 0 no such window here
    std::uint64_t wParam = 0;
    std::uint64_t lParam = 0;  // two's complement of the signed value
    std::uint64_t sequence = 0;
};

inline constexpr std::size_t kWireFrameSize = 40;

std::array<std::uint8_t, kWireFrameSize> encodeFrame(const WireFrame& frame);
// nullopt for an unknown kind or a status other than 0 and 1.
std::optional<WireFrame> decodeFrame(std::span<const std::uint8_t, kWireFrameSize> bytes);

// Where a window lives, as its registry file <runtime>/windows/w<handle, 8 hex digits> holds it.
//
//   u32 pid, u32 thread id, then three texts (u32 length + bytes): socket path, class name, window name
struct WindowEntry {
    pid_t pid = 0;
    pid_t thread = 0;
    std::string socketPath;  // the owning thread's listening socket
    std::string className;
    std::string windowName;
};

inline constexpr std::size_t kMaxEntryText = 4096;

std::vector<std::uint8_t> encodeWindowEntry(const WindowEntry& entry);
// nullopt when the bytes are cut short, carry trailing bytes, or a text is longer than kMaxEntryText.
std::optional<WindowEntry> decodeWindowEntry(std::span<const std::uint8_t> bytes);

}  // namespace platform
