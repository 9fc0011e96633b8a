/*
 * Gives each thread a message context on the Windows model: windows owned by threads, posted and
 * sent messages, timers and quit. A context lazily gets an eventfd for wake-ups, a timerfd for the
 * earliest timer and an epoll set watching them, its listening socket and its inbound connections,
 * so an outside event loop can watch one descriptor and call pump. A send to a window of this
 * process goes straight to the owner's sent_ queue, with a SendSlot for the answer. A send to
 * another process travels as a frame over a Unix socket, with a sequence number that the reply
 * carries back. While waiting for an answer a thread keeps handling sends to its own windows, so
 * two threads sending to each other do not deadlock.
 */
#include "message_thread.h"

#include <algorithm>
#include <utility>

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include "window_registry.h"

namespace platform::messaging {

namespace {

// At most this many posted messages wait in one thread's queue, as on Windows.
constexpr std::size_t kPostedLimit = 10000;

// The windows of this process and the threads that own them, for delivery without sockets.
class LocalWindows {
public:
    // An entry already present for the handle is left as it is.
    void add(WindowHandle window, std::weak_ptr<ThreadContext> owner) {
        std::lock_guard guard(mutex_);
        owners_.emplace(window, std::move(owner));
    }
    void remove(WindowHandle window) {
        std::lock_guard guard(mutex_);
        owners_.erase(window);
    }
    // Null for an unknown window, and for one whose context is already gone.
    std::shared_ptr<ThreadContext> owner(WindowHandle window) {
        std::lock_guard guard(mutex_);
        auto found = owners_.find(window);
        return found == owners_.end() ? nullptr : found->second.lock();
    }

private:
    std::mutex mutex_;
    std::unordered_map<WindowHandle, std::weak_ptr<ThreadContext>> owners_;
};

LocalWindows& localWindows() {
    static auto* windows = new LocalWindows;  // never destroyed: threads may still look up at exit
    return *windows;
}

// The calling thread's context. Plain pointers and flags, so they stay usable while the thread (or, for
// the main thread, the process) ends: a library's unload-time destructor runs after the thread-local
// destructors and may still send messages.
thread_local std::shared_ptr<ThreadContext>* t_context = nullptr;
// Set once the cleanup has run, so a later current() does not touch t_cleanup again, and its
// context is left to the end of the process.
thread_local bool t_cleanedUp = false;

// Ends the thread's context when the thread ends. A context made after that (during the process's exit)
// is left to the end of the process.
struct ContextCleanup {
    ~ContextCleanup() {
        // end() runs before this thread's pointer is freed, because other threads may still hold
        // the context through owning().
        if (t_context != nullptr) {
            (*t_context)->end();
            delete t_context;
            t_context = nullptr;
        }
        t_cleanedUp = true;
    }
};

thread_local ContextCleanup t_cleanup;

// A negative timeout means waiting without limit.
std::optional<Clock::time_point> deadlineAfter(int timeoutMs) {
    if (timeoutMs < 0) {
        return std::nullopt;
    }
    return Clock::now() + std::chrono::milliseconds(timeoutMs);
}

}  // namespace

// ---- SendSlot ----

void SendSlot::complete(std::optional<std::intptr_t> result) {
    // The result is written before the state is published with release, so a sender that sees
    // kHandled with acquire reads this value. A sender whose context is gone is not woken.
    result_ = result.value_or(0);
    state_.store(result ? kHandled : kFailed, std::memory_order_release);
    if (auto sender = sender_.lock()) {
        sender->wake();
    }
}

// A failed send and an unfinished one both read as nullopt.
std::optional<std::intptr_t> SendSlot::result() const {
    return state_.load(std::memory_order_acquire) == kHandled ? std::optional<std::intptr_t>(result_)
                                                              : std::nullopt;
}

// ---- making, finding and ending contexts ----

ThreadContext::ThreadContext() : pid_(::getpid()), thread_(static_cast<pid_t>(::syscall(SYS_gettid))) {}

// A descriptor that is still -1 was never made, or end() has already closed it.
ThreadContext::~ThreadContext() {
    for (int fd : {wakeFd_, timerFd_, epollFd_, listenFd_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

// Descriptors made before a failure are closed by the destructor when current() drops the context.
// Epoll data holds each descriptor's number, which collectInput compares.
bool ThreadContext::open() {
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    timerFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    return wakeFd_ >= 0 && timerFd_ >= 0 && epollFd_ >= 0 && watch(wakeFd_) && watch(timerFd_);
}

bool ThreadContext::watch(int descriptor) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = descriptor;
    return ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, descriptor, &event) == 0;
}

ThreadContext* ThreadContext::current() {
    // A failed open leaves no context, so the next call tries again.
    if (t_context == nullptr) {
        auto context = std::make_shared<ThreadContext>();
        if (!context->open()) {
            return nullptr;
        }
        t_context = new std::shared_ptr<ThreadContext>(std::move(context));
        if (!t_cleanedUp) {
            static_cast<void>(&t_cleanup);  // its first use on a thread registers it for the thread's end
        }
    }
    return t_context->get();
}

ThreadContext* ThreadContext::existing() {
    return t_context == nullptr ? nullptr : t_context->get();
}

std::shared_ptr<ThreadContext> ThreadContext::owning(WindowHandle window) {
    return localWindows().owner(window);
}

// Order matters. The windows leave the process map and the registry first, so no new send is
// routed here. Then the socket is closed, and then ended_ makes post and deliverSend refuse. Sends
// already queued from this process fail, so their senders stop waiting.
void ThreadContext::end() {
    // After a fork the child carries a copy of this context: the files belong to the parent.
    bool ownFiles = ::getpid() == pid_;
    for (const auto& window : windows_) {
        localWindows().remove(window.first);
        if (ownFiles) {
            registry::unregisterWindow(window.first);
        }
    }
    windows_.clear();
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        if (ownFiles) {
            ::unlink(socketPath_.c_str());
        }
    }
    std::deque<InboundSend> unanswered;
    {
        std::lock_guard guard(mutex_);
        ended_ = true;
        unanswered.swap(sent_);
        posted_.clear();
    }
    for (InboundSend& item : unanswered) {
        if (item.slot) {
            item.slot->complete(std::nullopt);
        }
    }
    unanswered.clear();  // closes the connections of senders in other processes, which then fail
    inbound_.clear();
    outbound_.clear();
}

// ---- queues (any thread) ----

void ThreadContext::wake() {
    // Adds 1 to the eventfd counter, which keeps the epoll set readable until collectInput reads
    // the counter back to 0; a failed write is ignored.
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(wakeFd_, &one, sizeof(one));
}

bool ThreadContext::post(const Message& message, Merge merge) {
    {
        std::lock_guard guard(mutex_);
        if (ended_ || posted_.size() >= kPostedLimit) {
            return false;
        }
        const auto same = [&](const Message& waiting) {
            return waiting.window == message.window && waiting.message == message.message &&
                   waiting.wParam == message.wParam && waiting.lParam == message.lParam;
        };
        // Example: with WithWaiting, posting message 15 to window 7 twice before it is taken
        // queues it once, and both calls return true.
        if (merge == Merge::WithWaiting && std::ranges::any_of(posted_, same)) {
            return true;
        }
        posted_.push_back(message);
    }
    wake();
    return true;
}

bool ThreadContext::deliverSend(InboundSend item) {
    {
        std::lock_guard guard(mutex_);
        if (ended_) {
            return false;
        }
        sent_.push_back(std::move(item));
    }
    wake();
    return true;
}

std::optional<Message> ThreadContext::takePosted() {
    for (;;) {
        Message message;
        {
            std::lock_guard guard(mutex_);
            if (posted_.empty()) {
                return std::nullopt;
            }
            message = posted_.front();
            posted_.pop_front();
        }
        if (windows_.contains(message.window)) {
            return message;  // messages to windows destroyed since they were posted are dropped
        }
    }
}

std::size_t ThreadContext::postedCount() {
    std::lock_guard guard(mutex_);
    return posted_.size();
}

// A wait for an answer drains the descriptors it wakes on; what is still to do must show on them again,
// or an other event loop watching fd() would not call pump() for it.
void ThreadContext::restoreReadiness() {
    rearmTimer();  // a due timer fires the timer descriptor again at once
    // Posted messages or a pending quit set the eventfd again, so that fd() shows them.
    if (postedCount() > 0 || quit_) {
        wake();
    }
}

// ---- input ----

bool ThreadContext::waitForInput(const std::optional<Clock::time_point>& deadline, int extraFd) {
    int timeoutMs = -1;
    if (deadline) {
        // Example: 1.2 ms left rounds up to 2 ms. A deadline that has passed polls with 0, and the
        // clamp keeps the value in an int.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
        timeoutMs = static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
    }
    pollfd watched[2] = {{epollFd_, POLLIN, 0}, {extraFd, POLLIN, 0}};
    return ::poll(watched, extraFd >= 0 ? 2 : 1, timeoutMs) != 0;  // -1 (interrupted) counts as input
}

void ThreadContext::collectInput() {
    epoll_event events[32];
    // A zero timeout never blocks here. At most 32 events are taken per call, and the rest stay
    // ready for the next one.
    int count = ::epoll_wait(epollFd_, events, 32, 0);
    for (int i = 0; i < count; ++i) {
        int fd = events[i].data.fd;
        if (fd == wakeFd_ || fd == timerFd_) {
            std::uint64_t ignored = 0;
            // Reading resets the eventfd counter or the timer's expiry count. The work they signal
            // is found through the queues and timers_, not through the value read.
            [[maybe_unused]] ssize_t got = ::read(fd, &ignored, sizeof(ignored));
        } else if (fd == listenFd_) {
            acceptConnections();
        } else if (auto found = inbound_.find(fd); found != inbound_.end()) {
            readInbound(found->second);
        }
    }
}

// Accepts until acceptOne yields nothing, skipping refused connections. An accepted connection
// that epoll cannot watch is dropped and ends the loop.
void ThreadContext::acceptConnections() {
    for (;;) {
        bool refused = false;
        auto connection = acceptOne(listenFd_, &refused);
        if (connection && watch(connection->fd)) {
            inbound_.emplace(connection->fd, std::move(connection));
        } else if (!refused) {
            return;
        }
    }
}

void ThreadContext::readInbound(const std::shared_ptr<Connection>& connection) {
    for (const WireFrame& frame : receiveFrames(*connection)) {
        if (frame.kind == FrameKind::Post) {
            post(messageOf(frame));  // a full queue drops it, as the sender cannot be told
        } else if (frame.kind == FrameKind::Send) {
            deliverSend({messageOf(frame), nullptr, connection, frame.sequence});
        } else {
            connection->broken = true;  // replies never travel towards the listening end
        }
    }
    if (connection->broken) {
        closeInbound(connection);
    }
}

void ThreadContext::closeInbound(const std::shared_ptr<Connection>& connection) {
    ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, connection->fd, nullptr);
    inbound_.erase(connection->fd);  // the descriptor closes once no unanswered send refers to it
}

void ThreadContext::readOutbound(Connection& connection) {
    for (const WireFrame& frame : receiveFrames(connection)) {
        if (frame.kind != FrameKind::Reply) {
            connection.broken = true;
        } else if (awaited_.contains(frame.sequence)) {
            // Status 1 carries the procedure's result in lParam; any other status records that the
            // owner could not handle the send.
            replies_[frame.sequence] =
                frame.status == 1 ? std::optional<std::intptr_t>(static_cast<std::intptr_t>(frame.lParam))
                                  : std::nullopt;
        }  // else: the answer to a send that gave up waiting
    }
}

// Each send is taken under the mutex, but its procedure runs without the mutex, so the procedure
// may post or send, even to this thread.
void ThreadContext::dispatchSent() {
    for (;;) {
        InboundSend item;
        {
            std::lock_guard guard(mutex_);
            if (sent_.empty()) {
                return;
            }
            item = std::move(sent_.front());
            sent_.pop_front();
        }
        std::optional<std::intptr_t> result = callProcedure(item.message);
        if (item.slot) {
            item.slot->complete(result);
        } else if (item.replyTo) {
            WireFrame reply =
                frameOf(FrameKind::Reply, {item.message.window, item.message.message, 0, result.value_or(0)},
                        item.sequence);
            reply.status = result ? 1 : 0;
            // A reply that cannot be written closes the connection, unless an earlier failure has
            // already removed it from inbound_.
            if (!writeFrame(*item.replyTo, reply) && inbound_.contains(item.replyTo->fd)) {
                closeInbound(item.replyTo);
            }
        }
    }
}

// ---- windows ----

bool ThreadContext::ensureListening() {
    if (listenFd_ >= 0) {
        return true;
    }
    auto directory = registry::windowsDirectory();
    if (!directory) {
        return false;
    }
    // One socket per thread, named t<pid>-<thread id> in the windows directory and made for the
    // first window.
    std::string path = *directory + "/t" + std::to_string(pid_) + "-" + std::to_string(thread_);
    int fd = listenAt(path);
    if (fd < 0) {
        return false;
    }
    listenFd_ = fd;
    socketPath_ = path;
    // A socket that epoll cannot watch would never be read, so it is closed and its name removed.
    if (!watch(fd)) {
        ::close(fd);
        ::unlink(path.c_str());
        listenFd_ = -1;
        return false;
    }
    return true;
}

WindowHandle ThreadContext::createWindow(const std::string& className, const std::string& windowName,
                                         WindowProcedure procedure) {
    // 0 is the failing handle. Names longer than kMaxEntryText are refused before anything is
    // created.
    if (className.size() > kMaxEntryText || windowName.size() > kMaxEntryText || !ensureListening()) {
        return 0;
    }
    WindowHandle window = registry::registerWindow({pid_, thread_, socketPath_, className, windowName});
    if (window == 0) {
        return 0;
    }
    auto record = std::make_shared<WindowRecord>();
    record->procedure = procedure ? std::move(procedure) : WindowProcedure(defaultWindowProcedure);
    windows_.emplace(window, record);
    localWindows().add(window, weak_from_this());
    // When WM_CREATE returns -1, removeWindow takes back the registration, the records and any
    // timers.
    if (record->procedure(window, WM_CREATE, 0, 0) == -1) {
        removeWindow(window);
        return 0;
    }
    return window;
}

void ThreadContext::removeWindow(WindowHandle window) {
    windows_.erase(window);
    localWindows().remove(window);
    registry::unregisterWindow(window);
    timers_.killAll(window);
    rearmTimer();
}

bool ThreadContext::destroyWindow(WindowHandle window) {
    auto found = windows_.find(window);
    if (found == windows_.end() || found->second->destroying) {
        return false;
    }
    std::shared_ptr<WindowRecord> record = found->second;
    // The flag makes a destroyWindow called again from WM_DESTROY return false; the copy in record
    // keeps the record alive while the procedure runs.
    record->destroying = true;
    record->procedure(window, WM_DESTROY, 0, 0);
    removeWindow(window);
    return true;
}

std::optional<std::intptr_t> ThreadContext::callProcedure(const Message& message) {
    auto found = windows_.find(message.window);
    if (found == windows_.end()) {
        return std::nullopt;
    }
    std::shared_ptr<WindowRecord> record = found->second;  // the procedure may destroy its window
    return record->procedure(message.window, message.message, message.wParam, message.lParam);
}

// ---- sending and posting ----

std::optional<std::intptr_t> ThreadContext::sendToThread(ThreadContext& owner, const Message& message,
                                                         int timeoutMs) {
    // The slot refers back to this context weakly, so complete() wakes this thread, or does
    // nothing once this context is gone.
    auto slot = std::make_shared<SendSlot>(weak_from_this());
    if (!owner.deliverSend({message, slot, nullptr, 0})) {
        return std::nullopt;
    }
    auto deadline = deadlineAfter(timeoutMs);
    bool inTime = true;
    while (!slot->finished() && inTime) {
        dispatchSent();  // sends to our own windows go on while we wait
        if (slot->finished()) {
            break;
        }
        // False only when the deadline passed without input; a completion that arrived by then is
        // still picked up below.
        inTime = waitForInput(deadline, -1);
        collectInput();
    }
    restoreReadiness();
    // A send that timed out may still be handled later; its answer then goes to a slot that nobody
    // reads.
    return slot->finished() ? slot->result() : std::nullopt;
}

std::shared_ptr<Connection> ThreadContext::outboundTo(const std::string& socketPath) {
    // One cached connection per socket path; a broken one is replaced by a new connect.
    if (auto cached = outbound_.find(socketPath); cached != outbound_.end()) {
        if (!cached->second->broken) {
            return cached->second;
        }
        outbound_.erase(cached);
    }
    auto connection = connectTo(socketPath);
    if (connection) {
        outbound_[socketPath] = connection;
    }
    return connection;
}

std::shared_ptr<Connection> ThreadContext::writeTo(const std::string& socketPath, const WireFrame& frame) {
    // Up to two tries, each asking outboundTo for the connection again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto connection = outboundTo(socketPath);
        if (!connection) {
            return nullptr;
        }
        if (writeFrame(*connection, frame)) {
            return connection;
        }
    }
    return nullptr;
}

std::optional<std::intptr_t> ThreadContext::sendToProcess(const WindowEntry& owner, const Message& message,
                                                          int timeoutMs) {
    // The per-context sequence pairs the reply with this send.
    std::uint64_t sequence = nextSequence_++;
    auto connection = writeTo(owner.socketPath, frameOf(FrameKind::Send, message, sequence));
    if (!connection) {
        return std::nullopt;
    }
    awaited_.insert(sequence);
    auto deadline = deadlineAfter(timeoutMs);
    std::optional<std::intptr_t> result;
    bool inTime = true;
    for (;;) {
        // Reading before each wait picks up a reply that is already buffered. After the last wait,
        // the loop reads once more before giving up.
        readOutbound(*connection);
        if (auto reply = replies_.find(sequence); reply != replies_.end()) {
            result = reply->second;
            break;
        }
        if (connection->broken || !inTime) {
            break;  // the owner's thread or process ended, or no answer in time
        }
        dispatchSent();
        inTime = waitForInput(deadline, connection->fd);
        collectInput();
    }
    // Forgetting the sequence makes readOutbound ignore an answer that arrives later.
    awaited_.erase(sequence);
    replies_.erase(sequence);
    restoreReadiness();
    return result;
}

bool ThreadContext::postToProcess(const WindowEntry& owner, const Message& message) {
    return writeTo(owner.socketPath, frameOf(FrameKind::Post, message, 0)) != nullptr;
}

// ---- loops ----

Fetch ThreadContext::getMessage(Message& message) {
    // Each round handles input, then sends, then posted messages, then WM_QUIT (only when nothing
    // is posted), then one due timer. With nothing to do it sleeps without limit. WM_QUIT carries
    // the exit code in wParam.
    for (;;) {
        collectInput();
        dispatchSent();
        if (auto posted = takePosted()) {
            message = *posted;
            return Fetch::Message;
        }
        if (quit_) {
            message = {0, WM_QUIT, static_cast<std::uintptr_t>(*quit_), 0};
            quit_.reset();
            return Fetch::Quit;
        }
        // takeDue hands out one due timer per round; rearmTimer then points the timerfd at the
        // next.
        auto due = timers_.takeDue(Clock::now());
        rearmTimer();
        if (due) {
            message = {due->window, WM_TIMER, due->id, 0};
            return Fetch::Message;
        }
        waitForInput(std::nullopt, -1);
    }
}

std::optional<int> ThreadContext::pump() {
    collectInput();
    dispatchSent();
    // Only what was queued when the pump began, so a procedure that keeps posting to itself cannot hold
    // the other event loop; the rest stays signalled on the descriptor.
    for (std::size_t queued = postedCount(); queued > 0; --queued) {
        auto posted = takePosted();
        if (!posted) {
            break;
        }
        callProcedure(*posted);
    }
    // now is read once, and every timer this pump runs is judged by it.
    Clock::time_point now = Clock::now();
    while (auto due = timers_.takeDue(now)) {
        callProcedure({due->window, WM_TIMER, due->id, 0});
    }
    rearmTimer();
    // Returns the code of a postQuit made since the last pump, and clears it.
    return std::exchange(quit_, std::nullopt);
}

void ThreadContext::postQuit(int exitCode) {
    // A later postQuit, made before the loop sees the first, replaces its code.
    quit_ = exitCode;
    wake();
}

// ---- timers ----

bool ThreadContext::setTimer(WindowHandle window, std::uintptr_t id, unsigned intervalMs) {
    if (!windows_.contains(window)) {
        return false;
    }
    // An interval of 0 is taken as 1 ms. Only windows of this thread can have timers.
    timers_.set(window, id, std::chrono::milliseconds(std::max(intervalMs, 1u)), Clock::now());
    rearmTimer();
    return true;
}

bool ThreadContext::killTimer(WindowHandle window, std::uintptr_t id) {
    // Rearmed even when nothing was killed; rearming only brings the timerfd in line with timers_.
    bool killed = windows_.contains(window) && timers_.kill(window, id);
    rearmTimer();
    return killed;
}

void ThreadContext::rearmTimer() {
    // With no timer the setting stays all zero, which disarms the timerfd.
    itimerspec setting{};
    if (auto due = timers_.nextDue()) {
        // The due time, counted from Clock's epoch, is set as an absolute CLOCK_MONOTONIC time.
        // Example: 12.000000345 s gives tv_sec 12 and tv_nsec 345.
        auto sinceStart =
            std::chrono::duration_cast<std::chrono::nanoseconds>(due->time_since_epoch()).count();
        setting.it_value.tv_sec = static_cast<time_t>(sinceStart / 1000000000);
        setting.it_value.tv_nsec = static_cast<long>(sinceStart % 1000000000);
        if (setting.it_value.tv_sec == 0 && setting.it_value.tv_nsec == 0) {
            setting.it_value.tv_nsec = 1;  // all zero would disarm the timer
        }
    }
    ::timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &setting, nullptr);
}

}  // namespace platform::messaging
