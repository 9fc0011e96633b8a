// The message-window calls of the camera API: a C face of the platform's message windows, so that an
// application written in C can receive the window messages of the cameras.
#include <cstdint>

#include "optiport/optiport.h"
#include "platform/export_guard.h"
#include "platform/ipc/message_window.h"

namespace {

constexpr const char* kWindowClass = "OptiportApplicationWindow";

}  // namespace

extern "C" {

OptiportWindow OptiportCreateWindow(OptiportWindowProcedure pProcedure, void* pContext) {
    if (pProcedure == nullptr) {
        return 0;
    }
    return platform::guarded(0, [&]() -> OptiportWindow {
        return platform::createWindow(
            kWindowClass, "",
            [pProcedure, pContext](platform::WindowHandle window, std::uint32_t message,
                                   std::uintptr_t wParam, std::intptr_t lParam) -> std::intptr_t {
                const std::intptr_t result = pProcedure(window, message, wParam, lParam, pContext);
                if (message == platform::WM_CLOSE) {
                    platform::destroyWindow(window);
                }
                return result;
            });
    });
}

int32_t OptiportDestroyWindow(OptiportWindow hWnd) {
    return platform::guarded(0, [&]() -> int32_t { return platform::destroyWindow(hWnd) ? 1 : 0; });
}

int OptiportMessageFd(void) {
    return platform::guarded(-1, [] { return platform::messageFd(); });
}

void OptiportPumpMessages(void) {
    platform::guarded([] { platform::pump(); });
}

}  // extern "C"
