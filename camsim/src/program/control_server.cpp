/*
 * Waits for connections on one accept thread and answers each on a thread of its own, which reads
 * one request, passes it to the handler and sends the reply back. Clients live in a std::list, so
 * a Client stays at one address while its thread holds a reference, even as others are added or
 * erased. Only the accept thread changes that list; client threads only set their finished flag
 * under mutex_ and notify clientDone_. Call listen first, then start. The destructor stops the
 * accept loop, which then shuts down and joins every client still served.
 */
#include "control_server.h"

#include <new>
#include <system_error>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include "control_frame_io.h"
#include "platform/ipc/peer_credentials.h"
#include "socket_listener.h"

namespace camsim {

std::unique_ptr<ControlServer> ControlServer::listen(const std::string& directory, const std::string& name,
                                                     std::string& error) {
    std::unique_ptr<SocketListener> listener = SocketListener::open(directory, name, error);
    // When the listener cannot be had, `error` was already filled in by SocketListener::open.
    return listener ? std::unique_ptr<ControlServer>(new ControlServer(std::move(listener))) : nullptr;
}

ControlServer::ControlServer(std::unique_ptr<SocketListener> listener) : listener_(std::move(listener)) {}

// Both steps are needed: stopping_ with the notification ends a wait in awaitRoom, and
// listener_->stop() ends a wait in accept. Without either, the join below could hang. If start
// never ran, thread_ is not joinable and nothing is joined.
ControlServer::~ControlServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    clientDone_.notify_all();
    listener_->stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool ControlServer::start(Handler handler, std::string& error) {
    // Set before the thread is created, so the accept thread and every client thread see it.
    handler_ = std::move(handler);
    try {
        thread_ = std::thread([this] { acceptRequests(); });
    } catch (const std::system_error& failure) {
        error = "cannot start answering " + listener_->path() + ": " + failure.what();
        return false;
    }
    return true;
}

void ControlServer::acceptRequests() {
    while (awaitRoom()) {
        int fd = listener_->accept();
        if (fd < 0) {
            break;
        }
        // Added before its thread exists, so the thread's reference points at a live list element.
        Client& client = clients_.emplace_back();
        client.fd = fd;
        try {
            client.thread = std::thread([this, &client] { serve(client); });
        } catch (const std::system_error&) {
            ::close(fd);  // no thread to answer it: the client sees the connection end
            // Nothing was appended since emplace_back, so pop_back removes exactly this client.
            clients_.pop_back();
        }
    }
    // Runs once the loop has stopped. The shutdown wakes a client blocked in receiving or sending,
    // so each join returns within its timeout at most.
    for (Client& client : clients_) {
        ::shutdown(client.fd, SHUT_RDWR);  // ends the client's wait at once
        client.thread.join();
        ::close(client.fd);
    }
    clients_.clear();
}

bool ControlServer::awaitRoom() {
    joinFinishedClients();
    std::unique_lock lock(mutex_);
    // Counts the clients not yet finished. For example, with 8 in the list and one finished, busy
    // is 7 < kMaxClients, so the wait ends. Finished clients stay in the list until
    // joinFinishedClients removes them.
    clientDone_.wait(lock, [this] {
        if (stopping_) {
            return true;
        }
        std::size_t busy = 0;
        for (const Client& client : clients_) {
            busy += client.finished.load() ? 0 : 1;
        }
        return busy < kMaxClients;
    });
    bool stopping = stopping_;
    lock.unlock();
    // Joins the clients that finished during the wait, so their descriptors are closed before the
    // next accept.
    joinFinishedClients();
    return !stopping;
}

void ControlServer::joinFinishedClients() {
    for (auto it = clients_.begin(); it != clients_.end();) {
        if (it->finished.load()) {
            it->thread.join();
            ::close(it->fd);
            it = clients_.erase(it);
        } else {
            ++it;
        }
    }
}

void ControlServer::serve(Client& client) {
    // Another user's process gets nothing, not even a refusal.
    if (platform::peerIsSameUser(client.fd)) {
        std::optional<std::vector<std::uint8_t>> payload =
            receiveControlPayload(client.fd, kRequestTimeoutMs);
        // A payload that never came whole within the timeout, or one that cannot be decoded, is
        // answered as a malformed request.
        std::optional<ControlRequest> request = payload ? decodeControlRequest(*payload) : std::nullopt;
        ControlReply answer = request ? reply(*request) : ControlReply{false, "malformed request"};
        sendControlFrame(client.fd, encodeControlReply(answer), kReplyTimeoutMs);  // or the client misses it
    }
    ::shutdown(client.fd, SHUT_RDWR);  // the client sees the end at once; the descriptor closes on join
    {
        // Set under the mutex, so awaitRoom cannot test its predicate between this store and the
        // notification and then sleep through it.
        std::lock_guard lock(mutex_);
        client.finished.store(true);
    }
    clientDone_.notify_all();
}

ControlReply ControlServer::reply(const ControlRequest& request) const {
    try {
        // Any exception from the handler becomes an error reply and the client thread goes on to
        // finish normally. bad_alloc is answered with a fixed text instead of its what().
        return handler_(request);
    } catch (const std::bad_alloc&) {
        return {false, "cannot carry out the request: out of memory"};
    } catch (const std::exception& failure) {
        return {false, std::string("cannot carry out the request: ") + failure.what()};
    }
}

}  // namespace camsim
