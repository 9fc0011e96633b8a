// What the tool waits for while it streams or watches: messages to its message window (frames, frame
// errors, camera changes), Ctrl+C, and frames announced by a streaming callback, each as a descriptor
// that one poll() waits on.
#pragma once

#include <cstdint>
#include <functional>

#include "optiport/optiport.h"

namespace cameratool {

// A message window of the calling thread whose messages go to `handler`; destroyed with the object.
class MessageWindow {
public:
    using Handler = std::function<void(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)>;

    explicit MessageWindow(Handler handler);
    ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    OptiportWindow handle() const { return handle_; }  // 0 when it could not be made

private:
    static std::intptr_t procedure(OptiportWindow window, std::uint32_t message, std::uintptr_t wParam,
                                   std::intptr_t lParam, void* context);

    Handler handler_;
    OptiportWindow handle_ = 0;
};

// Device-change messages to a window for as long as the object lives (RegisterApp / DeRegisterApp).
class DeviceChangeRegistration {
public:
    explicit DeviceChangeRegistration(OptiportWindow window);
    ~DeviceChangeRegistration();
    DeviceChangeRegistration(const DeviceChangeRegistration&) = delete;
    DeviceChangeRegistration& operator=(const DeviceChangeRegistration&) = delete;

    bool registered() const { return registered_; }

private:
    OptiportWindow window_;
    bool registered_;
};

// SIGINT and SIGTERM, while the object lives, make a descriptor readable instead of ending the process.
class Interruption {
public:
    Interruption();
    ~Interruption();
    Interruption(const Interruption&) = delete;
    Interruption& operator=(const Interruption&) = delete;

    int fd() const;
    bool happened() const;
};

// An eventfd that a streaming callback writes to, once per frame, from the stream's thread.
class FrameEvent {
public:
    FrameEvent();
    ~FrameEvent();
    FrameEvent(const FrameEvent&) = delete;
    FrameEvent& operator=(const FrameEvent&) = delete;

    int fd() const { return fd_; }
    void signal() const;  // async-signal-safe, any thread
    void clear() const;

private:
    int fd_ = -1;
};

// What woke a wait.
struct Wakeup {
    bool messages = false;  // the thread's message windows have messages: call OptiportPumpMessages
    bool interrupted = false;
    bool frameEvent = false;
};

// Waits up to `timeoutMs` (-1: no limit) for messages to the thread's windows, an interruption, or the
// frame event (when given).
Wakeup waitForEvents(const Interruption& interruption, const FrameEvent* frameEvent, int timeoutMs);

}  // namespace cameratool
