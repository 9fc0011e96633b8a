// The message machinery of one thread: its windows, its queues, its socket and connections, its timers.
// Made on the thread's first use of message windows and ended when the thread ends. Members marked
// "any thread" may be called from other threads of the process; everything else only from the owner.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <sys/types.h>

#include "platform/ipc/message_window.h"
#include "platform/ipc/timer_schedule.h"
#include "platform/ipc/window_wire.h"
#include "thread_link.h"

namespace platform::messaging {

using Clock = std::chrono::steady_clock;

class ThreadContext;

// The answer to a send between two threads of this process, written by the owner of the window and
// waited for by the sender.
class SendSlot {
public:
    explicit SendSlot(std::weak_ptr<ThreadContext> sender) : sender_(std::move(sender)) {}
    // Records the result (nullopt: the window was gone) and wakes the sender.
    void complete(std::optional<std::intptr_t> result);
    bool finished() const { return state_.load(std::memory_order_acquire) != kPending; }
    std::optional<std::intptr_t> result() const;  // valid once finished()

private:
    static constexpr int kPending = 0, kHandled = 1, kFailed = 2;
    std::weak_ptr<ThreadContext> sender_;
    std::atomic<int> state_{kPending};
    std::intptr_t result_ = 0;  // written before state_ is released
};

// A message sent to this thread and not yet handled: from a thread of this process (answer in `slot`)
// or from another process (answer written to `replyTo` with `sequence`).
struct InboundSend {
    Message message;
    std::shared_ptr<SendSlot> slot;
    std::shared_ptr<Connection> replyTo;
    std::uint64_t sequence = 0;
};

struct WindowRecord {
    WindowProcedure procedure;
    bool destroying = false;
};

class ThreadContext : public std::enable_shared_from_this<ThreadContext> {
public:
    ThreadContext();
    ~ThreadContext();
    ThreadContext(const ThreadContext&) = delete;
    ThreadContext& operator=(const ThreadContext&) = delete;

    // The calling thread's context, made on first use; null when its descriptors cannot be had.
    static ThreadContext* current();
    // The calling thread's context if it has one.
    static ThreadContext* existing();
    // The context of the thread of this process that owns `window`; null when no thread here does.
    static std::shared_ptr<ThreadContext> owning(WindowHandle window);

    // Any thread: queue a posted or sent message; false when this thread has ended or its queue is full.
    // With `Merge::WithWaiting`, a message equal to one still waiting is not queued again.
    enum class Merge { Never, WithWaiting };
    bool post(const Message& message, Merge merge = Merge::Never);
    bool deliverSend(InboundSend item);
    void wake();

    WindowHandle createWindow(const std::string& className, const std::string& windowName,
                              WindowProcedure procedure);
    bool destroyWindow(WindowHandle window);
    std::optional<std::intptr_t> callProcedure(const Message& message);

    std::optional<std::intptr_t> sendToThread(ThreadContext& owner, const Message& message, int timeoutMs);
    std::optional<std::intptr_t> sendToProcess(const WindowEntry& owner, const Message& message,
                                               int timeoutMs);
    bool postToProcess(const WindowEntry& owner, const Message& message);

    Fetch getMessage(Message& message);
    std::optional<int> pump();
    void postQuit(int exitCode);
    int fd() const { return epollFd_; }

    bool setTimer(WindowHandle window, std::uintptr_t id, unsigned intervalMs);
    bool killTimer(WindowHandle window, std::uintptr_t id);

    // The thread is ending: its windows go, and whoever waits on it is released.
    void end();

private:
    bool open();
    bool ensureListening();
    bool watch(int descriptor);

    void collectInput();
    void acceptConnections();
    std::shared_ptr<Connection> outboundTo(const std::string& socketPath);
    void readInbound(const std::shared_ptr<Connection>& connection);
    void readOutbound(Connection& connection);
    void closeInbound(const std::shared_ptr<Connection>& connection);
    void dispatchSent();
    std::optional<Message> takePosted();
    std::size_t postedCount();
    bool waitForInput(const std::optional<Clock::time_point>& deadline, int extraFd);
    void restoreReadiness();
    void rearmTimer();
    void removeWindow(WindowHandle window);

    // Writes `frame` on the cached connection to `socketPath`, reconnecting once if that one went stale.
    std::shared_ptr<Connection> writeTo(const std::string& socketPath, const WireFrame& frame);

    const pid_t pid_;
    const pid_t thread_;
    int wakeFd_ = -1;
    int timerFd_ = -1;
    int epollFd_ = -1;
    int listenFd_ = -1;
    std::string socketPath_;

    std::mutex mutex_;
    bool ended_ = false;            // guarded by mutex_
    std::deque<Message> posted_;    // guarded by mutex_
    std::deque<InboundSend> sent_;  // guarded by mutex_

    std::unordered_map<WindowHandle, std::shared_ptr<WindowRecord>> windows_;
    TimerSchedule timers_;
    std::unordered_map<int, std::shared_ptr<Connection>> inbound_;
    std::unordered_map<std::string, std::shared_ptr<Connection>> outbound_;
    std::unordered_map<std::uint64_t, std::optional<std::intptr_t>> replies_;  // answers to awaited sends
    std::unordered_set<std::uint64_t> awaited_;
    std::uint64_t nextSequence_ = 1;
    std::optional<int> quit_;
};

}  // namespace platform::messaging
