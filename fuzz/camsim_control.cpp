// One frame on camsim's control socket, as the serving camsim receives it: the payload read off the
// socket, decoded as a request (and as a reply, which the camsim command reads the same way), a plug's
// model text read as the serving camsim reads it. A decoded request or reply encodes back to the frame
// it came from.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "camsim/model.h"
#include "control_frame_io.h"
#include "control_protocol.h"
#include "socket_feed.h"

namespace {

// A whole encoded frame against the payload it was decoded from.
void expectSameFrame(std::vector<std::uint8_t> encoded, const std::vector<std::uint8_t>& payload) {
    encoded.erase(encoded.begin(), encoded.begin() + camsim::kControlLengthSize);
    if (encoded != payload) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::SocketFeed client(std::span<const std::uint8_t>(data, size));
    if (client.readerFd() < 0) {
        return 0;
    }
    const auto payload = camsim::receiveControlPayload(client.readerFd(), 1000);
    if (!payload) {
        return 0;
    }
    if (const auto request = camsim::decodeControlRequest(*payload)) {
        expectSameFrame(camsim::encodeControlRequest(*request), *payload);
        if (request->verb == camsim::ControlVerb::Plug) {
            [[maybe_unused]] const auto model = camsim::parseModel(request->modelText, request->sourceName);
        }
    }
    if (const auto reply = camsim::decodeControlReply(*payload)) {
        expectSameFrame(camsim::encodeControlReply(*reply), *payload);
    }
    return 0;
}
