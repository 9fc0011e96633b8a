// Runs code that is handed a FIFO in place of a file, and tells whether it returned without anyone
// writing to the FIFO. Code that waits for a writer instead is released (the guard opens the FIFO for
// writing once and closes it), so that a test of it fails instead of hanging.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace testsupport {

inline bool returnsWithoutAWriter(const std::string& fifo, const std::function<void()>& work,
                                  std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    std::future<void> done = std::async(std::launch::async, work);
    if (done.wait_for(bound) == std::future_status::ready) {
        return true;
    }
    // A reader waiting in open() counts as a reader, so a non-blocking open for writing succeeds; its
    // close then ends the read with end of file.
    int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) {
        ::close(writer);
    }
    done.wait();
    return false;
}

}  // namespace testsupport
