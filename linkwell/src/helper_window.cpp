// The helper process's hidden window "LINKWELL DLL": it keeps the registrations, learns of device
// changes, probes which cameras are present and notifies the registered windows and change functions,
// and ends the helper when no application is left alive.
#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <thread>

#include "client_registration.h"
#include "device_table.h"
#include "device_watch.h"
#include "entry_points.h"
#include "linkwell/linkwell.h"
#include "platform/ipc/event.h"
#include "platform/ipc/message_window.h"
#include "platform/pause.h"
#include "platform/runtime_dir.h"
#include "platform/trace.h"
#include "process_attach.h"
#include "shared_data.h"

namespace linkwell {

namespace {

constexpr std::uintptr_t kLivenessTimer = 1;
constexpr unsigned kLivenessPeriodMs = 1000;
constexpr unsigned kDeviceSettlePauseMs = 500;
constexpr std::uint8_t kPresenceRegister = 1;

class HelperWindow {
public:
    // A helper that takes over from an earlier one (closed while an application was still attached)
    // keeps waking the change functions registered with its predecessor: their named events live on as
    // long as the processes' notification threads hold them. A slot whose event is gone is cleared.
    void adoptClientEvents() {
        SharedData* data = sharedData();
        SharedDataLock lock;
        for (int slot = 0; slot < kMaxProcesses; ++slot) {
            std::uint32_t processId = loadShared(data->hClientEvent[slot]);
            if (processId == 0) {
                continue;
            }
            clientEvents_[slot] = platform::Event::openNamed(changeEventName(processId));
            if (!clientEvents_[slot]) {
                storeShared(data->hClientEvent[slot], 0);
            }
        }
    }

    std::intptr_t handle(platform::WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                         std::intptr_t lParam) {
        switch (message) {
            case platform::WM_DESTROY:
                platform::postQuitMessage(0);
                break;
            case platform::WM_TIMER:
                checkLiveness();
                break;
            case WM_DEVICECHANGE:
                deviceChange(wParam);
                break;
            case WM_REGISTER_CLIENT:
                return registerClient(static_cast<std::uint32_t>(lParam)) ? 1 : 0;
            case WM_DEREGISTER_CLIENT:
                deregisterClient(static_cast<std::uint32_t>(lParam));
                break;
            case WM_REGISTER_CALLBACK:
                registerCallback(static_cast<std::uint32_t>(lParam));
                break;
            default:
                break;
        }
        return platform::defaultWindowProcedure(window, message, wParam, lParam);
    }

private:
    // Ends the helper when it is the only process of the recorded ones still running. A slot whose id
    // now names a later process (its start time differs) counts as ended, as it does on attach.
    void checkLiveness() {
        SharedData* data = sharedData();
        int alive = 0;
        for (int slot = 0; slot < kMaxProcesses; ++slot) {
            if (loadShared(data->ProcessId[slot]) != 0 && slotHolderAlive(*data, slot)) {
                ++alive;
            }
        }
        if (alive == 1) {
            storeShared(data->bQuit, 1);
            platform::postQuitMessage(0);
        }
    }

    void deviceChange(std::uintptr_t event) {
        if (event == DBT_DEVICEARRIVAL) {
            platform::trace("DBT_DEVICEARRIVAL\r\n");
            return;
        }
        if (event == DBT_DEVICEREMOVECOMPLETE) {
            platform::trace("DBT_DEVICEREMOVECOMPLETE\r\n");
            return;
        }
        if (event != DBT_DEVNODES_CHANGED) {
            return;
        }
        platform::trace("DBT_DEVNODES_CHANGED\r\n");
        platform::pauseMs(kDeviceSettlePauseMs);
        const int found = enumerateDevices();
        for (int index = 0; index < kMaxDevices; ++index) {
            if (probe(index, found)) {
                platform::trace("Notify Device Change \r\n");
                notifyClients();
            }
        }
    }

    // Asks the camera under `index` whether it is there and records the answer in the shared data; true
    // when that changed what the shared data said.
    bool probe(int index, int found) {
        // An index beyond the interfaces found has no camera, although its slot still holds the path of
        // an earlier enumeration (which may now belong to a camera listed under a lower index).
        std::uint8_t high = 0;
        std::uint8_t low = 0;
        const bool present = index < found && ReceiveI2C(static_cast<int8_t>(index), LINKWELL_REGISTER_DEVICE,
                                                         kPresenceRegister, &high, &low) != 0;
        platform::trace(present ? "USB Camera has arrived \r\n" : "USB Camera has switched off \r\n");
        SharedDataLock lock;
        return applyProbeResult(*sharedData(), index, present);
    }

    // Sends the device change to every registered window in order, waiting for each, except `skipped`,
    // then wakes the change functions of every process that registered one.
    void notifyClients(std::uint32_t skipped = 0) {
        SharedData* data = sharedData();
        std::array<std::uint32_t, kMaxClients> windows{};
        std::uint32_t count = 0;
        {
            SharedDataLock lock;
            count = std::min(data->nClientCount, kMaxClients);
            std::copy_n(data->hClientWindow, count, windows.begin());
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            if (windows[i] != skipped) {
                platform::sendMessage(windows[i], LINKWELL_WM_DEVICE_CHANGE, 0, 0);
            }
        }
        for (int slot = 0; slot < kMaxProcesses; ++slot) {
            if (loadShared(data->hClientEvent[slot]) != 0 && clientEvents_[slot]) {
                platform::trace("NotifyClients set PnP Event, Process = %d\r\n",
                                loadShared(data->ProcessId[slot]));
                clientEvents_[slot]->set();
            }
        }
    }

    // A window newly registered while a camera is present learns of it at once: the cameras are probed
    // as at a device change (nothing else announces cameras that were there before the window), and the
    // answer tells the registering call to post the window one device-change message (see
    // USBRegisterClient). When the probe finds a change the shared data did not know yet, the other
    // windows and the change functions hear of it too, as at any device change.
    bool registerClient(std::uint32_t window) {
        {
            SharedDataLock lock;
            if (addClient(*sharedData(), window) != AddClient::Added) {
                return false;
            }
        }
        const int found = enumerateDevices();
        bool changed = false;
        for (int index = 0; index < kMaxDevices; ++index) {
            changed = probe(index, found) || changed;
        }
        if (changed) {
            notifyClients(window);
        }
        return anyCameraPresent();
    }

    static bool anyCameraPresent() {
        SharedData* data = sharedData();
        for (int index = 0; index < kMaxDevices; ++index) {
            if (loadShared(data->bPresence[index]) == 1) {
                return true;
            }
        }
        return false;
    }

    void deregisterClient(std::uint32_t window) {
        SharedDataLock lock;
        removeClient(*sharedData(), window);
    }

    // Creates the named change event of the process in every slot that holds its id.
    void registerCallback(std::uint32_t processId) {
        SharedData* data = sharedData();
        SharedDataLock lock;
        for (int slot = 0; slot < kMaxProcesses; ++slot) {
            if (processId == 0 || data->ProcessId[slot] != processId) {
                continue;
            }
            clientEvents_[slot] = platform::Event::createNamed(changeEventName(processId),
                                                               platform::EventReset::Automatic, false);
            if (!clientEvents_[slot]) {
                platform::trace("InternalRegisterCallBack:CreateEvent failed\n");
                storeShared(data->hClientEvent[slot], 0);
                continue;
            }
            clientEvents_[slot]->reset();
            storeShared(data->hClientEvent[slot], processId);
        }
    }

    std::array<std::optional<platform::Event>, kMaxProcesses> clientEvents_;
};

}  // namespace

std::int32_t runHelperThread() {
    SharedData* data = sharedData();
    if (data == nullptr) {
        platform::trace("Exit DLLThread\r\n");
        return 0;
    }
    HelperWindow helper;
    helper.adoptClientEvents();
    platform::WindowHandle window =
        platform::createWindow("LINKWELL_Class", "LINKWELL DLL",
                               [&helper](platform::WindowHandle w, std::uint32_t m, std::uintptr_t wp,
                                         std::intptr_t lp) { return helper.handle(w, m, wp, lp); });
    if (window == 0) {
        platform::trace("Exit DLLThread\r\n");
        return 0;
    }
    storeShared(data->g_hWnd, window);
    platform::trace("SharedData->g_hWnd = 0x%x\r\n", window);
    if (!platform::setTimer(window, kLivenessTimer, kLivenessPeriodMs)) {
        platform::trace("Failed to create Timer = 0x%x\r\n", 0u);
        storeShared(data->g_hWnd, 0);  // nobody is to wait for a window that is gone
        platform::destroyWindow(window);
        return 0;
    }
    storeShared(data->uTimerId, static_cast<std::uint32_t>(kLivenessTimer));
    std::optional<DeviceWatch> watch;
    if (auto directory = platform::deviceDirectory()) {
        watch.emplace(*directory, window);
    }
    for (;;) {
        platform::Message message;
        platform::Fetch fetched = platform::getMessage(message);
        if (fetched == platform::Fetch::Quit) {
            break;
        }
        if (fetched == platform::Fetch::Failed) {
            platform::trace("Failed GetMessage() = 0x%x\r\n", 0u);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        platform::dispatchMessage(message);
    }
    watch.reset();
    platform::killTimer(window, kLivenessTimer);
    storeShared(data->uTimerId, 0);
    storeShared(data->g_hWnd, 0);
    platform::destroyWindow(window);
    platform::trace("Exit DLLThread\r\n");
    return 0;
}

}  // namespace linkwell
