/*
 * Turns three things the tool waits for into descriptors that one poll() can watch: messages to
 * the thread's windows (OptiportMessageFd), SIGINT/SIGTERM through a pipe written by a signal
 * handler, and frame announcements through an eventfd. MessageWindow sends window messages to a
 * std::function, and DeviceChangeRegistration pairs RegisterApp with DeRegisterApp for the
 * object's lifetime. The pipe and flag live at file scope so the handler can reach them. An
 * Interruption must exist for the pipe to have descriptors, and waitForEvents reports which
 * sources fired.
 */
#include "event_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

namespace cameratool {

namespace {

// The interruption pipe: written by the signal handler, on whatever thread the signal meets.
int interruptPipe[2] = {-1, -1};
// Set only by the handler. Nothing in this file clears it, so once a signal arrives, happened()
// stays true for the rest of the process.
std::atomic<bool> interrupted{false};

// errno is saved and restored because write() may change it under the interrupted code. The write
// result is ignored: the pipe is non-blocking, so a full pipe makes the write fail rather than
// hang the handler.
void onInterrupt(int) {
    const int savedErrno = errno;
    interrupted.store(true);
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(interruptPipe[1], &byte, 1);
    errno = savedErrno;
}

constexpr int kInterruptSignals[] = {SIGINT, SIGTERM};

}  // namespace

MessageWindow::MessageWindow(Handler handler) : handler_(std::move(handler)) {
    // `this` is the context the procedure gets back, so the object must stay at this address;
    // copying is deleted. handle_ stays 0 if creation fails.
    handle_ = OptiportCreateWindow(&MessageWindow::procedure, this);
}

MessageWindow::~MessageWindow() {
    if (handle_ != 0) {
        OptiportDestroyWindow(handle_);
    }
}

std::intptr_t MessageWindow::procedure(OptiportWindow, std::uint32_t message, std::uintptr_t wParam,
                                       std::intptr_t lParam, void* context) {
    // The context is always the MessageWindow that made the window, and every message returns 0.
    static_cast<MessageWindow*>(context)->handler_(message, wParam, lParam);
    return 0;
}

DeviceChangeRegistration::DeviceChangeRegistration(OptiportWindow window)
    : window_(window), registered_(window != 0 && RegisterApp(window) != 0) {}

DeviceChangeRegistration::~DeviceChangeRegistration() {
    if (registered_) {
        DeRegisterApp(window_);
    }
}

Interruption::Interruption() {
    // The pipe is made only once, and later Interruptions reuse it. On failure no handlers are
    // installed and fd() is -1; poll() ignores a negative descriptor.
    if (interruptPipe[0] < 0 && ::pipe2(interruptPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        interruptPipe[0] = interruptPipe[1] = -1;
        return;
    }
    // sa_flags stays 0 (no SA_RESTART), so a signal makes a poll() on this thread return with
    // EINTR.
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    for (int signal : kInterruptSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

Interruption::~Interruption() {
    // Signals go back to the default action rather than any earlier handler. The pipe stays open
    // for reuse.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : kInterruptSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

int Interruption::fd() const {
    return interruptPipe[0];
}

bool Interruption::happened() const {
    return interrupted.load();
}

// The counter starts at 0 and is non-blocking, so it is unreadable until the first signal().
FrameEvent::FrameEvent() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

FrameEvent::~FrameEvent() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// Each write adds 1 to the counter, and the descriptor stays readable while the counter is
// nonzero.
void FrameEvent::signal() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
}

// Reading returns the accumulated count and resets it to 0. On a zero counter the read fails with
// EAGAIN instead of waiting.
void FrameEvent::clear() const {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(fd_, &count, sizeof count);
}

Wakeup waitForEvents(const Interruption& interruption, const FrameEvent* frameEvent, int timeoutMs) {
    // The entry order is fixed: 0 is messages, 1 is the interruption pipe and 2 is the frame
    // event. Entry 2 exists only when a frame event is given.
    std::vector<pollfd> fds = {{OptiportMessageFd(), POLLIN, 0}, {interruption.fd(), POLLIN, 0}};
    if (frameEvent != nullptr) {
        fds.push_back({frameEvent->fd(), POLLIN, 0});
    }
    Wakeup wakeup;
    const int ready = ::poll(fds.data(), fds.size(), timeoutMs);
    // A timeout (0) or a poll failure (-1, such as EINTR) leaves messages and frameEvent false.
    if (ready > 0) {
        wakeup.messages = (fds[0].revents & POLLIN) != 0;
        wakeup.frameEvent = frameEvent != nullptr && (fds[2].revents & POLLIN) != 0;
    }
    // A signal that met this thread in poll() shows as EINTR; one that met another thread, in the pipe.
    wakeup.interrupted = interruption.happened();
    return wakeup;
}

}  // namespace cameratool
