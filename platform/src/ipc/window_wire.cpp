/*
 * Encodes and decodes the fixed-size frames sent over thread connections and the window entries
 * stored in the registry. Values use putU32 and getU32, and a 64-bit value is written as its low
 * word followed by its high word. A window entry holds the pid and thread as 32-bit values, then
 * the socket path, class name and window name. Each text is a 32-bit length followed by that many
 * bytes. Decoding rejects unknown frame kinds, texts longer than kMaxEntryText, and entries with
 * missing or trailing bytes.
 */
#include "platform/ipc/window_wire.h"

#include "platform/device_wire.h"

namespace platform {

namespace {

void putU64(std::uint8_t* at, std::uint64_t value) {
    putU32(at, static_cast<std::uint32_t>(value));
    putU32(at + 4, static_cast<std::uint32_t>(value >> 32));
}

std::uint64_t getU64(const std::uint8_t* at) {
    // The cast comes before the shift so the shift by 32 happens in 64 bits.
    return static_cast<std::uint64_t>(getU32(at)) | static_cast<std::uint64_t>(getU32(at + 4)) << 32;
}

void appendText(std::vector<std::uint8_t>& bytes, const std::string& text) {
    std::size_t at = bytes.size();
    bytes.resize(at + 4);
    putU32(bytes.data() + at, static_cast<std::uint32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// Reads one length-prefixed text at `*offset`, advancing it.
std::optional<std::string> takeText(std::span<const std::uint8_t> bytes, std::size_t* offset) {
    // The check is written as a subtraction so it cannot overflow; it holds because *offset never
    // passes the size, which each advance below keeps true.
    if (bytes.size() - *offset < 4) {
        return std::nullopt;
    }
    std::uint32_t length = getU32(bytes.data() + *offset);
    *offset += 4;
    // The length limit is checked before the string is built, so a corrupt length cannot trigger a
    // huge allocation.
    if (length > kMaxEntryText || bytes.size() - *offset < length) {
        return std::nullopt;
    }
    std::string text(reinterpret_cast<const char*>(bytes.data() + *offset), length);
    *offset += length;
    return text;
}

}  // namespace

std::array<std::uint8_t, kWireFrameSize> encodeFrame(const WireFrame& frame) {
    std::array<std::uint8_t, kWireFrameSize> bytes{};
    // Fields sit at offsets 0, 4, 8 and 12 for kind, window, message and status, and at 16, 24 and
    // 32 for wParam, lParam and sequence; bytes past 40 stay zero.
    putU32(bytes.data(), static_cast<std::uint32_t>(frame.kind));
    putU32(bytes.data() + 4, frame.window);
    putU32(bytes.data() + 8, frame.message);
    putU32(bytes.data() + 12, frame.status);
    putU64(bytes.data() + 16, frame.wParam);
    putU64(bytes.data() + 24, frame.lParam);
    putU64(bytes.data() + 32, frame.sequence);
    return bytes;
}

std::optional<WireFrame> decodeFrame(std::span<const std::uint8_t, kWireFrameSize> bytes) {
    std::uint32_t kind = getU32(bytes.data());
    WireFrame frame;
    frame.kind = static_cast<FrameKind>(kind);
    frame.window = getU32(bytes.data() + 4);
    frame.message = getU32(bytes.data() + 8);
    frame.status = getU32(bytes.data() + 12);
    frame.wParam = getU64(bytes.data() + 16);
    frame.lParam = getU64(bytes.data() + 24);
    frame.sequence = getU64(bytes.data() + 32);
    // Accepts any numeric kind from Post to Reply inclusive, and only status 0 or 1.
    bool knownKind = kind >= static_cast<std::uint32_t>(FrameKind::Post) &&
                     kind <= static_cast<std::uint32_t>(FrameKind::Reply);
    if (!knownKind || frame.status > 1) {
        return std::nullopt;
    }
    return frame;
}

std::vector<std::uint8_t> encodeWindowEntry(const WindowEntry& entry) {
    std::vector<std::uint8_t> bytes(8);
    putU32(bytes.data(), static_cast<std::uint32_t>(entry.pid));
    putU32(bytes.data() + 4, static_cast<std::uint32_t>(entry.thread));
    appendText(bytes, entry.socketPath);
    appendText(bytes, entry.className);
    appendText(bytes, entry.windowName);
    return bytes;
}

std::optional<WindowEntry> decodeWindowEntry(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 8) {
        return std::nullopt;
    }
    WindowEntry entry;
    entry.pid = static_cast<pid_t>(getU32(bytes.data()));
    entry.thread = static_cast<pid_t>(getU32(bytes.data() + 4));
    std::size_t offset = 8;
    auto socketPath = takeText(bytes, &offset);
    // Each later text is read only if the earlier one succeeded, so the offset advances only over
    // valid data.
    auto className = socketPath ? takeText(bytes, &offset) : std::nullopt;
    auto windowName = className ? takeText(bytes, &offset) : std::nullopt;
    // Requiring the offset to land exactly on the end rejects trailing bytes.
    if (!windowName || offset != bytes.size()) {
        return std::nullopt;
    }
    entry.socketPath = std::move(*socketPath);
    entry.className = std::move(*className);
    entry.windowName = std::move(*windowName);
    return entry;
}

}  // namespace platform
