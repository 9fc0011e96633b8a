/*
 * Each call here acts through a per-thread context: `current()` makes one for the calling thread
 * if it has none, while `existing()` only finds one, so calls that need no context of their own
 * return false, 0 or nothing without making one. Posts and sends first look for a thread of this
 * process that owns the window and hand the message straight to that thread's queue. Otherwise the
 * window registry names the owning process, and the calling thread's context carries the message
 * over its socket connections.
 */
#include "platform/ipc/message_window.h"

#include <unistd.h>

#include "message_thread.h"
#include "window_registry.h"

namespace platform {

using messaging::ThreadContext;

WindowHandle createWindow(const std::string& className, const std::string& windowName,
                          WindowProcedure procedure) {
    // Uses `current()` because a new window must belong to the calling thread's context, so the
    // first window a thread makes also sets up that thread's messaging.
    ThreadContext* self = ThreadContext::current();
    return self == nullptr ? 0 : self->createWindow(className, windowName, std::move(procedure));
}

bool destroyWindow(WindowHandle window) {
    // A thread without a context owns no windows, so this returns false without making one.
    ThreadContext* self = ThreadContext::existing();
    return self != nullptr && self->destroyWindow(window);
}

WindowHandle findWindow(const char* className, const char* windowName) {
    return registry::findByNames(className, windowName);
}

namespace {

bool post(WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
          ThreadContext::Merge merge) {
    // Handle 0 is refused before any lookup.
    if (window == 0) {
        return false;
    }
    Message posted{window, message, wParam, lParam};
    if (auto owner = ThreadContext::owning(window)) {
        return owner->post(posted, merge);  // no socket and no context needed for a thread of this process
    }
    auto entry = registry::lookUp(window);
    // An entry still naming this process, with no thread here owning the window, means its thread
    // destroyed it just now.
    if (!entry || entry->pid == ::getpid()) {
        return false;  // gone, or destroyed a moment ago by its thread here
    }
    // The caller's context is needed only here, to write to the other process's socket.
    ThreadContext* self = ThreadContext::current();
    return self != nullptr && self->postToProcess(*entry, posted);
}

}  // namespace

bool postMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    return post(window, message, wParam, lParam, ThreadContext::Merge::Never);
}

// A posted message equal to one still waiting in the owner's queue is not queued a second time.
bool postMessageOnce(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                     std::intptr_t lParam) {
    return post(window, message, wParam, lParam, ThreadContext::Merge::WithWaiting);
}

std::optional<std::intptr_t> sendMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                         std::intptr_t lParam, int timeoutMs) {
    // Even a send within this process needs the caller's context: `SendSlot` refers back to it to
    // wake the waiting sender.
    ThreadContext* self = ThreadContext::current();
    if (window == 0 || self == nullptr) {
        return std::nullopt;
    }
    Message sent{window, message, wParam, lParam};
    if (auto owner = ThreadContext::owning(window)) {
        // Sending to a window of the calling thread calls its procedure directly, because a thread
        // waiting for its own answer would never dispatch the message.
        return owner.get() == self ? self->callProcedure(sent) : self->sendToThread(*owner, sent, timeoutMs);
    }
    auto entry = registry::lookUp(window);
    if (!entry || entry->pid == ::getpid()) {
        return std::nullopt;
    }
    return self->sendToProcess(*entry, sent, timeoutMs);
}

Fetch getMessage(Message& message) {
    ThreadContext* self = ThreadContext::current();
    return self == nullptr ? Fetch::Failed : self->getMessage(message);
}

std::intptr_t dispatchMessage(const Message& message) {
    ThreadContext* self = ThreadContext::existing();
    // An empty result from the procedure call is reported as 0.
    return self == nullptr ? 0 : self->callProcedure(message).value_or(0);
}

void postQuitMessage(int exitCode) {
    if (ThreadContext* self = ThreadContext::current()) {
        self->postQuit(exitCode);
    }
}

int messageFd() {
    ThreadContext* self = ThreadContext::current();
    // Returns -1 when the calling thread cannot get a context.
    return self == nullptr ? -1 : self->fd();
}

std::optional<int> pump() {
    ThreadContext* self = ThreadContext::current();
    return self == nullptr ? std::nullopt : self->pump();
}

bool setTimer(WindowHandle window, std::uintptr_t id, unsigned intervalMs) {
    ThreadContext* self = ThreadContext::existing();
    return self != nullptr && self->setTimer(window, id, intervalMs);
}

bool killTimer(WindowHandle window, std::uintptr_t id) {
    ThreadContext* self = ThreadContext::existing();
    return self != nullptr && self->killTimer(window, id);
}

std::intptr_t defaultWindowProcedure(WindowHandle window, std::uint32_t message, std::uintptr_t,
                                     std::intptr_t) {
    // Only `WM_CLOSE` is acted on, by destroying the window. Every message returns 0.
    if (message == WM_CLOSE) {
        destroyWindow(window);
    }
    return 0;
}

}  // namespace platform
