// A message window of the GUI thread: the address other windows and processes post and send the
// system's window messages to (see messages.h). Its messages are handled inside Qt's event loop, which
// watches the thread's message descriptor.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>

#include "platform/ipc/message_window.h"

class QSocketNotifier;

namespace orvista {

class MessageWindow : public QObject {
    Q_OBJECT

public:
    using Handler =
        std::function<std::intptr_t(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)>;

    // A window of the calling thread with the class name given; handle() is 0 when none could be made
    // (no usable runtime directory), and then nothing reaches it.
    MessageWindow(const char* className, Handler handler, QObject* parent = nullptr);
    ~MessageWindow() override;

    platform::WindowHandle handle() const { return handle_; }

private:
    platform::WindowHandle handle_ = 0;
    Handler handler_;
    QSocketNotifier* notifier_ = nullptr;
};

// Posts a message to a window (of this or any other thread or process); false when it does not exist.
bool postWindowMessage(platform::WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                       std::intptr_t lParam);

}  // namespace orvista
