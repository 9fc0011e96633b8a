/*
 * Encodes and decodes the control-protocol frames described in the header. frame writes a
 * placeholder length, appends each field as a 4-byte length followed by its bytes, then fills in
 * the total payload length. fields splits a payload back into strings and fails on any truncation.
 * The decoders accept only the known verb or status words, each with its exact field count.
 */
#include "control_protocol.h"

#include "platform/device_wire.h"

namespace camsim {

namespace {

constexpr const char* kPlugWord = "plug";
constexpr const char* kUnplugWord = "unplug";
constexpr const char* kListWord = "list";
constexpr const char* kOkWord = "ok";
constexpr const char* kErrorWord = "error";

std::vector<std::uint8_t> frame(const std::vector<std::string>& fields) {
    // The first four bytes are reserved for the payload length, which is filled in once all fields
    // are appended.
    std::vector<std::uint8_t> bytes(kControlLengthSize);
    for (const std::string& field : fields) {
        std::size_t at = bytes.size();
        bytes.resize(at + kControlLengthSize);
        platform::putU32(bytes.data() + at, static_cast<std::uint32_t>(field.size()));
        bytes.insert(bytes.end(), field.begin(), field.end());
    }
    // For example, frame({"list"}) has an 8-byte payload (a 4-byte length and "list"), so the
    // whole frame is 12 bytes and announces 8.
    platform::putU32(bytes.data(), static_cast<std::uint32_t>(bytes.size() - kControlLengthSize));
    return bytes;
}

std::optional<std::vector<std::string>> fields(std::span<const std::uint8_t> payload) {
    std::vector<std::string> list;
    while (!payload.empty()) {
        // Fewer than four bytes left cannot hold a field length; this is how trailing bytes after
        // the last field are rejected.
        if (payload.size() < kControlLengthSize) {
            return std::nullopt;
        }
        std::uint32_t length = platform::getU32(payload.data());
        payload = payload.subspan(kControlLengthSize);
        // The length is compared with the remainder before subspan, so a field running past the
        // end fails rather than overreading.
        if (length > payload.size()) {
            return std::nullopt;
        }
        // A zero-length field is allowed and yields an empty string.
        list.emplace_back(payload.begin(), payload.begin() + length);
        payload = payload.subspan(length);
    }
    return list;
}

}  // namespace

std::vector<std::uint8_t> encodeControlRequest(const ControlRequest& request) {
    switch (request.verb) {
        case ControlVerb::Plug:
            return frame({kPlugWord, request.sourceName, request.modelText});
        case ControlVerb::Unplug:
            return frame({kUnplugWord, request.cameraName});
        case ControlVerb::List:
            // List breaks out to the shared encoding below, as does any verb value the cases do
            // not name.
            break;
    }
    return frame({kListWord});
}

std::vector<std::uint8_t> encodeControlReply(const ControlReply& reply) {
    return frame({reply.ok ? kOkWord : kErrorWord, reply.text});
}

std::optional<std::uint32_t> decodeControlLength(std::span<const std::uint8_t, kControlLengthSize> bytes) {
    std::uint32_t length = platform::getU32(bytes.data());
    // Frames announcing more than kMaxControlPayload bytes are refused here, before any payload is
    // read.
    return length > kMaxControlPayload ? std::nullopt : std::optional<std::uint32_t>(length);
}

std::optional<ControlRequest> decodeControlRequest(std::span<const std::uint8_t> payload) {
    auto list = fields(payload);
    if (!list || list->empty()) {
        return std::nullopt;
    }
    const std::string& verb = list->front();
    ControlRequest request;
    // The verb and the field count must both match. For example, "unplug" with three fields is
    // rejected.
    if (verb == kPlugWord && list->size() == 3) {
        request.verb = ControlVerb::Plug;
        request.sourceName = (*list)[1];
        request.modelText = (*list)[2];
    } else if (verb == kUnplugWord && list->size() == 2) {
        request.verb = ControlVerb::Unplug;
        request.cameraName = (*list)[1];
    } else if (verb == kListWord && list->size() == 1) {
        request.verb = ControlVerb::List;
    } else {
        return std::nullopt;
    }
    return request;
}

std::optional<ControlReply> decodeControlReply(std::span<const std::uint8_t> payload) {
    auto list = fields(payload);
    // Exactly two fields are required, and the first must be "ok" or "error". Anything else is
    // malformed.
    if (!list || list->size() != 2 || ((*list)[0] != kOkWord && (*list)[0] != kErrorWord)) {
        return std::nullopt;
    }
    return ControlReply{(*list)[0] == kOkWord, (*list)[1]};
}

}  // namespace camsim
