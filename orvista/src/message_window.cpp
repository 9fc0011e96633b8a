/*
 * Creates a platform message window whose procedure passes messages from WM_USER upward to the
 * handler. Qt's event loop pumps the thread's platform messages whenever their descriptor becomes
 * readable.
 */
#include "message_window.h"

#include <QSocketNotifier>

namespace orvista {

MessageWindow::MessageWindow(const char* className, Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {
    handle_ =
        platform::createWindow(className, {},
                               [this](platform::WindowHandle window, std::uint32_t message,
                                      std::uintptr_t wParam, std::intptr_t lParam) -> std::intptr_t {
                                   // System messages below WM_USER, and every message when no
                                   // handler was given, go to the default procedure.
                                   if (message >= platform::WM_USER && handler_) {
                                       return handler_(message, wParam, lParam);
                                   }
                                   return platform::defaultWindowProcedure(window, message, wParam, lParam);
                               });
    // Without a window no descriptor is watched and no notifier is made.
    int fd = handle_ == 0 ? -1 : platform::messageFd();
    if (fd >= 0) {
        notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [] { platform::pump(); });
    }
}

MessageWindow::~MessageWindow() {
    if (handle_ != 0) {
        platform::destroyWindow(handle_);
    }
}

bool postWindowMessage(platform::WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                       std::intptr_t lParam) {
    // A null handle fails without calling into the platform.
    return window != 0 && platform::postMessage(window, message, wParam, lParam);
}

}  // namespace orvista
