/*
 * Runs a message window on a thread of its own. The constructor starts the thread, which creates
 * the window, hands its handle back through a promise and then pumps messages until the private
 * quit message arrives. The window procedure counts every other message in a map keyed by message
 * number and lParam, guarded by a mutex that the count queries also take. The destructor posts the
 * quit message and joins the thread.
 */
#include "counting_window.h"

#include <climits>
#include <future>

#include "platform/ipc/message_window.h"

namespace testsupport {

namespace {

// Posted by the destructor: ends the window's message loop.
constexpr std::uint32_t kQuit = platform::WM_USER + 0x3FF;

}  // namespace

CountingWindow::CountingWindow() {
    std::promise<std::uint32_t> made;
    std::future<std::uint32_t> handle = made.get_future();
    // made lives on the constructor's stack; the thread uses it only up to set_value, and the
    // constructor waits for that in handle.get().
    thread_ = std::thread([this, &made] {
        const platform::WindowHandle window =
            platform::createWindow("TestCountingWindow", "",
                                   [this](platform::WindowHandle self, std::uint32_t message,
                                          std::uintptr_t wParam, std::intptr_t lParam) {
                                       if (message == kQuit) {
                                           // The quit message makes getMessage stop returning
                                           // Fetch::Message, which ends the loop below and with it
                                           // the thread.
                                           platform::postQuitMessage(0);
                                       } else {
                                           std::lock_guard hold(lock_);
                                           ++counts_[{message, lParam}];
                                       }
                                       return platform::defaultWindowProcedure(self, message, wParam, lParam);
                                   });
        made.set_value(window);
        if (window == 0) {
            return;  // handle() stays 0, which every call the test makes with it refuses
        }
        platform::Message message;
        while (platform::getMessage(message) == platform::Fetch::Message) {
            platform::dispatchMessage(message);
        }
    });
    handle_ = handle.get();
}

CountingWindow::~CountingWindow() {
    // When the window was never made, the thread has already returned, so joining is all that is
    // left.
    if (handle_ != 0) {
        platform::postMessage(handle_, kQuit, 0, 0);
    }
    thread_.join();
}

int CountingWindow::count(std::uint32_t message) const {
    std::lock_guard hold(lock_);
    int total = 0;
    // Keys sort by message and then lParam, so a lower_bound at INTPTR_MIN finds the first key for
    // this message, and the loop stops at the next message.
    for (auto it = counts_.lower_bound({message, INTPTR_MIN});
         it != counts_.end() && it->first.first == message; ++it) {
        total += it->second;
    }
    return total;
}

int CountingWindow::count(std::uint32_t message, std::intptr_t lParam) const {
    std::lock_guard hold(lock_);
    auto it = counts_.find({message, lParam});
    return it == counts_.end() ? 0 : it->second;
}

}  // namespace testsupport
