// The control socket of the serving camsim, <runtime directory>/camsim.control (mode 0600): each
// connection is answered on a thread of its own, one request each, through the handler it is given, so
// that a slow client never holds up the others. Only processes of the same user are answered. Each client
// is bounded in time: its request must arrive whole within kRequestTimeoutMs of the connection and its
// reply be taken within kReplyTimeoutMs, or it is dropped; at most kMaxClients are served at once (later
// ones wait to be accepted until one of them is done, which the bounds keep short).
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "control_protocol.h"

namespace camsim {

class SocketListener;

inline constexpr int kRequestTimeoutMs = 5000;
inline constexpr int kReplyTimeoutMs = 5000;
inline constexpr std::size_t kMaxClients = 8;

class ControlServer {
public:
    // Called on the connection's thread, possibly on several threads at once. Whatever it throws is
    // answered as an error; the server goes on.
    using Handler = std::function<ControlReply(const ControlRequest&)>;

    // Takes the socket `directory`/`name`: listening, but nothing is answered before start. nullptr with
    // the reason in `error` when it cannot be had, also when another camsim serves it.
    static std::unique_ptr<ControlServer> listen(const std::string& directory, const std::string& name,
                                                 std::string& error);
    // Stops answering, ends the connections still served and removes the socket.
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    // Starts answering requests with `handler`; false with the reason in `error` when no thread can be had.
    bool start(Handler handler, std::string& error);

private:
    struct Client {
        int fd = -1;
        std::thread thread;
        std::atomic<bool> finished{false};
    };

    explicit ControlServer(std::unique_ptr<SocketListener> listener);

    void acceptRequests();
    void serve(Client& client);
    ControlReply reply(const ControlRequest& request) const;
    // Waits while kMaxClients are served, until one of them is done or the server stops; false once it
    // stops. Accept thread only.
    bool awaitRoom();
    // Joins and closes the clients that are done. Accept thread only.
    void joinFinishedClients();

    const std::unique_ptr<SocketListener> listener_;  // stopped to end the accept thread
    Handler handler_;
    std::thread thread_;
    std::list<Client> clients_;  // touched by the accept thread only
    std::mutex mutex_;           // with clientDone_: a client finished, or the server stops
    std::condition_variable clientDone_;
    bool stopping_ = false;  // guarded by mutex_
};

}  // namespace camsim
