/*
 * Runs a background thread that blocks on two descriptors: an inotify watch of the device
 * directory, and an eventfd that only the destructor writes. Each wake that brings events about
 * non-folder entries posts a single device-change message to the window. A failure at any setup
 * step traces and returns with no thread, so running() is false; the destructor then skips the
 * join and closes whichever descriptors were opened.
 */
#include "device_watch.h"

#include <cstdint>
#include <cstring>
#include <system_error>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "platform/ipc/message_window.h"
#include "platform/runtime_dir.h"
#include "platform/trace.h"

namespace linkwell {

DeviceWatch::DeviceWatch(const std::string& directory, std::uint32_t window) {
    if (auto refusal = platform::ensurePrivateDirectory(directory)) {
        platform::trace("device directory refused: %s\r\n", refusal->c_str());
        return;
    }
    // Non-blocking, so run() can read until the queue is empty, when read returns -1, instead of
    // stalling.
    inotifyFd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    stopFd_ = ::eventfd(0, EFD_CLOEXEC);
    if (inotifyFd_ < 0 || stopFd_ < 0 ||
        ::inotify_add_watch(inotifyFd_, directory.c_str(),
                            IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_ONLYDIR) < 0) {
        platform::trace("cannot watch the device directory %s\r\n", directory.c_str());
        return;
    }
    try {
        thread_ = std::thread([this, window] { run(window); });
    } catch (const std::system_error&) {
        platform::trace("cannot start watching the device directory %s\r\n", directory.c_str());
    }
}

DeviceWatch::~DeviceWatch() {
    if (thread_.joinable()) {
        std::uint64_t one = 1;
        // Adding 1 to the eventfd counter makes it readable, which wakes the poll in run() so the
        // join can return.
        [[maybe_unused]] ssize_t written = ::write(stopFd_, &one, sizeof(one));
        thread_.join();
    }
    if (inotifyFd_ >= 0) {
        ::close(inotifyFd_);
    }
    if (stopFd_ >= 0) {
        ::close(stopFd_);
    }
}

bool concernsDevices(const char* events, std::size_t length) {
    // Each record is the fixed header followed by event.len name bytes, and the loop stops once a
    // whole header no longer fits. memcpy reads the header without relying on the record's
    // alignment within the buffer.
    for (std::size_t at = 0; at + sizeof(inotify_event) <= length;) {
        inotify_event event;
        std::memcpy(&event, events + at, sizeof(event));
        if ((event.mask & IN_ISDIR) == 0) {
            return true;
        }
        at += sizeof(inotify_event) + event.len;
    }
    return false;
}

void DeviceWatch::run(std::uint32_t window) {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        pollfd watch[2] = {{inotifyFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        if (::poll(watch, 2, -1) < 0) {
            continue;
        }
        // The stop is checked before reading, so once the destructor asks, pending directory
        // events are dropped.
        if (watch[1].revents != 0) {
            return;
        }
        // One message per batch of entries read: the receiver enumerates everything anew anyway.
        bool changed = false;
        for (ssize_t length; (length = ::read(inotifyFd_, buffer, sizeof(buffer))) > 0;) {
            changed = changed || concernsDevices(buffer, static_cast<std::size_t>(length));
        }
        if (changed) {
            platform::postMessage(window, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
        }
    }
}

}  // namespace linkwell
