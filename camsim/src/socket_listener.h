// A listening Unix socket of the simulator (the device socket of each camera, the control socket of the
// camsim program) with its accept loop's stop switch.
#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace camsim {

class SocketListener {
public:
    // Listens on a Unix stream socket at `directory`/`name`, mode 0600 (only its user may connect). The
    // socket is bound and listening before its name appears in the directory (it is made in a private
    // staging folder and renamed into place), so a client that reacts to the new name can connect at
    // once. A leftover socket of that name that nobody serves is replaced; a served one, or any other
    // file of that name, is an error. nullptr with the reason in `error` when it cannot be had.
    static std::unique_ptr<SocketListener> open(const std::string& directory, const std::string& name,
                                                std::string& error);
    // Closes the socket as close() does.
    ~SocketListener();
    SocketListener(const SocketListener&) = delete;
    SocketListener& operator=(const SocketListener&) = delete;

    const std::string& path() const { return path_; }

    // Waits for the next connection and accepts it (close-on-exec); -1 once stop() has been called. Run by
    // one thread at a time.
    int accept();
    // Makes accept return -1, at once if it waits. Any thread.
    void stop();
    // Removes the socket's name from its directory, once: nobody can connect any more. Any thread.
    void removeName();
    // Removes the name and stops listening; clients still waiting to be accepted are refused. Not while
    // another thread is in accept.
    void close();

private:
    SocketListener(std::string path, int listenFd, int wakeFd);

    const std::string path_;
    int listenFd_;      // -1 once closed
    const int wakeFd_;  // eventfd, readable once stopped
    std::atomic<bool> nameRemoved_{false};
};

}  // namespace camsim
