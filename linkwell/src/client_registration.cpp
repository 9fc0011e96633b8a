#include "client_registration.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "entry_points.h"
#include "platform/export_guard.h"
#include "platform/ipc/event.h"
#include "platform/ipc/message_window.h"
#include "platform/pause.h"
#include "platform/trace.h"
#include "process_attach.h"
#include "shared_data.h"

namespace linkwell {

namespace {

// The process's change function and its notification thread. The registering thread and the
// notification thread share it: the flags are atomics, the function pair and the event are guarded.
struct ChangeContext {
    std::mutex lock;
    LinkwellChangeFunction function = nullptr;
    std::uintptr_t userValue = 0;
    std::atomic<bool> running{false};
    std::atomic<bool> changed{false};
    bool stop = false;                     // guarded by `lock`
    bool freedByThread = false;            // guarded by `lock`: stopped from its own change function
    std::optional<platform::Event> event;  // guarded by `lock` until the thread waits on it
    std::thread thread;
};

// The process's context; never destroyed with the static objects, because the library's unload (which
// stops the thread) runs after them.
struct ContextSlot {
    std::mutex lock;  // guards `context`
    std::unique_ptr<ChangeContext> context;
};

ContextSlot& contextSlot() {
    static auto* slot = new ContextSlot;
    return *slot;
}

// Opens this process's change event and calls the change function for each change, until a stop.
void callOnChanges(ChangeContext& ctx) {
    LinkwellChangeFunction function = nullptr;
    std::uintptr_t userValue = 0;
    {
        std::lock_guard guard(ctx.lock);
        function = ctx.function;
        userValue = ctx.userValue;
    }
    const std::uint32_t processId = attachedProcessId();
    const std::uint32_t helperWindow = sharedData() != nullptr ? loadShared(sharedData()->g_hWnd) : 0;
    // When the send returns, the helper has created this process's named event.
    platform::sendMessage(helperWindow, WM_REGISTER_CALLBACK, 0, static_cast<std::intptr_t>(processId));
    std::string name = changeEventName(processId);
    platform::trace("PNPFunctionThread: szEventName = %s\n", name.c_str());
    platform::Event* event = nullptr;
    {
        std::lock_guard guard(ctx.lock);
        if (!ctx.stop) {
            ctx.event = platform::Event::openNamed(name);
            if (ctx.event) {
                event = &*ctx.event;
            } else {
                platform::trace("PNPFunctionThread:OpenEvent failed = 0x%x\r\n", 0u);
            }
        }
    }
    while (event != nullptr) {
        if (event->wait(platform::kWaitForever) != platform::WaitResult::Signalled) {
            platform::trace("PNPFunctionThread: WaitForSingleObject ERROR !!!\r\n");
            break;
        }
        {
            std::lock_guard guard(ctx.lock);
            if (ctx.stop) {
                break;
            }
            platform::trace("PNPFunctionThread: Device Change!!!\r\n");
            if (ctx.changed.exchange(false)) {
                function = ctx.function;
                userValue = ctx.userValue;
            }
        }
        // Called without the lock, so the function may itself register another function.
        if (function != nullptr) {
            std::uint32_t code = kDeviceChangeCode;
            function(&code, 0, 0, userValue);
        }
    }
}

void notificationThread(ChangeContext& ctx) {
    platform::trace("Enter PNPFunctionThread\r\n");
    // Whatever ends the waiting, even an exception, the context learns that the thread is gone.
    platform::guarded([&] { callOnChanges(ctx); });
    bool freeContext = false;
    {
        std::lock_guard guard(ctx.lock);
        ctx.event.reset();
        // A later registration starts a new thread instead of handing its function to this one.
        ctx.running = false;
        freeContext = ctx.freedByThread;
    }
    platform::trace("Exit PNPFunctionThread\r\n");
    if (freeContext) {
        delete &ctx;
    }
}

}  // namespace

std::uint32_t waitForHelperWindow(unsigned checkIntervalMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHelperWindowWaitMs);
    for (;;) {
        SharedData* data = sharedData();
        if (data == nullptr) {
            return 0;
        }
        if (std::uint32_t window = loadShared(data->g_hWnd)) {
            return window;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            platform::trace("the helper's window did not appear\r\n");
            return 0;
        }
        // The check interval is a pause like any other, but never a busy spin.
        if (platform::pauseScale() * checkIntervalMs < 1.0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else {
            platform::pauseMs(checkIntervalMs);
        }
    }
}

std::string changeEventName(std::uint32_t processId) {
    return "PNPFunctionUSBEvent_Process-" + std::to_string(processId) + "_";
}

std::int32_t registerClient(LinkwellWindow hWnd) {
    std::uint32_t helperWindow = waitForHelperWindow(100);
    if (helperWindow == 0) {
        return 0;
    }
    if (hWnd != 0) {
        platform::trace("Send  WM_REGISTER_CLIENT about hWnd=0x%x\r\n", hWnd);
        const std::optional<std::intptr_t> camerasPresent =
            platform::sendMessage(helperWindow, WM_REGISTER_CLIENT, 0, static_cast<std::intptr_t>(hWnd));
        // Posted here, after the registration, and merged with a device change already waiting for the
        // window: the camera API registers one window with both buses, and each bus announces the
        // cameras it has, but the window is to hear of them once.
        if (camerasPresent.value_or(0) == 1) {
            platform::postMessageOnce(hWnd, LINKWELL_WM_DEVICE_CHANGE, 0, 0);
        }
    }
    return 1;
}

std::int32_t deRegisterClient(LinkwellWindow hWnd) {
    if (SharedData* data = sharedData()) {
        if (std::uint32_t helperWindow = loadShared(data->g_hWnd)) {
            platform::sendMessage(helperWindow, WM_DEREGISTER_CLIENT, 0, static_cast<std::intptr_t>(hWnd));
        }
    }
    return 1;
}

std::int32_t registerPnpFunction(LinkwellChangeFunction pFunction, uintptr_t uUserValue) {
    if (waitForHelperWindow(1000) == 0) {
        return 0;
    }
    ContextSlot& slot = contextSlot();
    std::lock_guard guard(slot.lock);
    std::unique_ptr<ChangeContext>& context = slot.context;
    if (pFunction == nullptr) {
        if (context) {
            std::lock_guard inner(context->lock);
            context->function = nullptr;
            context->changed = true;
        }
        return 1;
    }
    if (!context) {
        context = std::make_unique<ChangeContext>();
    }
    {
        std::lock_guard inner(context->lock);
        context->function = pFunction;
        context->userValue = uUserValue;
        if (context->running) {
            context->changed = true;
            return 1;
        }
        context->changed = false;
        context->running = true;
    }
    if (context->thread.joinable()) {
        context->thread.join();  // a thread that ended by itself (its event could not be had)
    }
    try {
        context->thread = std::thread(notificationThread, std::ref(*context));
    } catch (...) {  // no thread, or no memory for one: a later registration tries again
        context->running = false;
        return 0;
    }
    platform::trace("USBRegisterPNPFunction: hThread = %x\r\n", 1u);
    return 1;
}

std::int32_t stopPnpFunctionThread() {
    std::unique_ptr<ChangeContext> stopping;
    {
        ContextSlot& slot = contextSlot();
        std::lock_guard guard(slot.lock);
        stopping = std::move(slot.context);
    }
    if (stopping) {
        {
            std::lock_guard inner(stopping->lock);
            stopping->stop = true;
            if (stopping->event) {
                stopping->event->set();
            }
        }
        if (stopping->thread.joinable() && stopping->thread.get_id() == std::this_thread::get_id()) {
            // The change function itself stops its thread: the thread ends once the function has
            // returned and frees its context then.
            stopping->thread.detach();
            std::lock_guard inner(stopping->lock);
            stopping->freedByThread = true;
            stopping.release();
        } else if (stopping->thread.joinable()) {
            stopping->thread.join();
        }
    }
    return 1;
}

}  // namespace linkwell
