// The camsim command's side of the control socket: sends one request to the serving camsim and waits
// for its reply.
#pragma once

#include <optional>
#include <string>

#include "control_protocol.h"

namespace camsim {

struct ControlExchange {
    std::optional<ControlReply> reply;
    std::string error;  // why there is no reply: nobody serves the socket, or no well-formed answer came
};

// `socketPath` is the control socket; its server must run under our own user.
ControlExchange exchangeControl(const std::string& socketPath, const ControlRequest& request);

}  // namespace camsim
