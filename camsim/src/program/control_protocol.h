// What travels on the control socket of a running camsim: one request from the camsim command, one
// reply from the serving camsim, then the connection ends. Pure encoding and decoding, no I/O.
//
// Both are one frame: u32 LE payload length, then the payload, a sequence of fields, each a u32 LE
// length and that many bytes.
//   request fields: "plug", the model file's name as the user gave it (for messages), its text
//                   "unplug", the camera's name
//                   "list"
//   reply fields:   "ok" or "error", then a text (the command's output, or what went wrong)
// A payload may not exceed kMaxControlPayload bytes: room for the largest model file and its name.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "camsim/model.h"

namespace camsim {

// The control socket's name in the runtime directory.
inline constexpr const char* kControlSocketName = "camsim.control";

inline constexpr std::size_t kControlLengthSize = 4;
inline constexpr std::uint32_t kMaxControlPayload = kMaxModelFileBytes + 64 * 1024;

enum class ControlVerb { Plug, Unplug, List };

struct ControlRequest {
    ControlVerb verb = ControlVerb::List;
    std::string sourceName;  // Plug: the model file as the user named it
    std::string modelText;   // Plug
    std::string cameraName;  // Unplug

    bool operator==(const ControlRequest&) const = default;
};

struct ControlReply {
    bool ok = false;
    std::string text;

    bool operator==(const ControlReply&) const = default;
};

// Whole frames, length included.
std::vector<std::uint8_t> encodeControlRequest(const ControlRequest& request);
std::vector<std::uint8_t> encodeControlReply(const ControlReply& reply);

// The payload length a frame announces; nullopt when it is above kMaxControlPayload.
std::optional<std::uint32_t> decodeControlLength(std::span<const std::uint8_t, kControlLengthSize> bytes);

// A payload (the bytes after the length); nullopt when it is not a well-formed request or reply: a field
// running past the end, bytes after the last field, an unknown verb or status, or the wrong number of
// fields for it.
std::optional<ControlRequest> decodeControlRequest(std::span<const std::uint8_t> payload);
std::optional<ControlReply> decodeControlReply(std::span<const std::uint8_t> payload);

}  // namespace camsim
