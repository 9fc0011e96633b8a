// The control socket of the serving camsim, <runtime directory>/camsim.control (mode 0600): one thread
// answers one connection at a time, one request each, through the handler it is given. Only processes of
// the same user are answered; a peer that sends nothing within a few seconds is dropped.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "control_protocol.h"

namespace camsim {

class SocketListener;

class ControlServer {
public:
    using Handler = std::function<ControlReply(const ControlRequest&)>;

    // Takes the socket `directory`/`name`: listening, but nothing is answered before start. nullptr with
    // the reason in `error` when it cannot be had, also when another camsim serves it.
    static std::unique_ptr<ControlServer> listen(const std::string& directory, const std::string& name,
                                                 std::string& error);
    // Stops answering and removes the socket.
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    // Starts answering requests with `handler`; false with the reason in `error` when no thread can be had.
    bool start(Handler handler, std::string& error);

private:
    explicit ControlServer(std::unique_ptr<SocketListener> listener);

    void acceptRequests();
    void answer(int fd);

    const std::unique_ptr<SocketListener> listener_;  // stopped to end the thread
    Handler handler_;
    std::thread thread_;
};

}  // namespace camsim
