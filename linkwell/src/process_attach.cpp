#include "process_attach.h"

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "client_registration.h"
#include "device_state.h"
#include "platform/ipc/message_window.h"
#include "platform/ipc/process.h"
#include "platform/ipc/shared_block.h"
#include "platform/trace.h"
#include "read_thread.h"

namespace linkwell {

namespace {

constexpr int kDeviceCount = 8;
constexpr int kHelperCloseTimeoutMs = 5000;

struct ProcessState {
    std::unique_ptr<platform::SharedBlock> block;
    SharedData* data = nullptr;
    std::uint32_t processId = 0;
    int slot = -1;
    pid_t helperChild = 0;  // the helper, when this process started it
    AttachRole role = AttachRole::Application;
    std::vector<std::string> helperCommand;  // how to start a helper, should one be needed
    std::array<std::optional<platform::Event>, kDeviceCount> threadEnd;
};

// Never destroyed: the library's unload runs after the process's static objects are gone.
ProcessState& state() {
    static auto* process = new ProcessState;
    return *process;
}

bool recordedProcessAlive(std::uint32_t processId, std::uint64_t startTime) {
    return processId != 0 && platform::processAlive(static_cast<pid_t>(processId), startTime);
}

// Whether any of the processes recorded in the block still runs.
bool anyRecordedProcessAlive(const SharedData& data) {
    for (int slot = 0; slot < kMaxProcesses; ++slot) {
        if (slotHolderAlive(data, slot)) {
            return true;
        }
    }
    return false;
}

// Frees the slots of processes that ended without detaching, so that they lock nobody out.
void freeSlotsOfEndedProcesses(SharedData& data) {
    if (int released = releaseEndedProcesses(data, recordedProcessAlive); released > 0) {
        platform::trace("shared data: %d slots of ended processes freed \r\n", released);
    }
}

// A block is stale when its processes all died without detaching (none of the recorded ids runs) or
// when its counts were corrupted; it is then replaced rather than shared.
bool staleBlock(const SharedData& data) {
    return sharedDataCorrupted(data) || !anyRecordedProcessAlive(data);
}

std::unique_ptr<platform::SharedBlock> openSharedBlock(std::string* error) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto block = platform::SharedBlock::openOrCreate(kSharedDataName, sizeof(SharedData), error);
        if (!block) {
            return nullptr;
        }
        if (block->created() || !staleBlock(*static_cast<SharedData*>(block->data()))) {
            return block;  // lock held
        }
        platform::trace("DLL_PROCESS_ATTACH : stale shared data replaced \r\n");
        block->removeName();
    }
    if (error != nullptr) {
        *error = "the shared data keeps coming back stale";
    }
    return nullptr;
}

void startHelper(ProcessState& process) {
    const std::vector<std::string>& command = process.helperCommand;
    if (command.empty()) {
        return;
    }
    std::string error;
    auto pid = platform::spawnDetached(command, &error);
    if (!pid) {
        platform::trace("CreateProcess failed = 0x%x\r\n", 0u);
        platform::trace("helper not started: %s\r\n", error.c_str());
        return;
    }
    process.helperChild = *pid;
    auto id = static_cast<std::uint32_t>(*pid);
    process.data->HelperProcess[0] = id;  // process "handle"
    process.data->HelperProcess[1] = id;  // thread "handle": the helper's main thread
    process.data->HelperProcess[2] = id;
    process.data->HelperProcess[3] = id;
}

// The helper is this process's child: reap it once it has ended, so no zombie is left behind.
void reapHelper(pid_t child) {
    for (int waited = 0; waited < 200; ++waited) {
        pid_t done = ::waitpid(child, nullptr, WNOHANG);
        if (done == child || done < 0) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

bool attachProcess(const std::vector<std::string>& helperCommand, std::uint32_t instanceToken,
                   std::string* error, AttachRole role) {
    ProcessState& process = state();
    if (process.data != nullptr) {
        return true;
    }
    std::string reason;
    auto block = openSharedBlock(&reason);
    if (!block) {
        platform::trace("CreateFileMapping failed = 0x%x\r\n", 0u);
        platform::trace("shared data refused: %s\r\n", reason.c_str());
        if (error != nullptr) {
            *error = reason;
        }
        return false;
    }
    std::unique_lock lock(*block, std::adopt_lock);
    if (block->created() && role == AttachRole::Helper) {
        // The application that started this helper ended before the helper got here.
        block->removeName();
        if (error != nullptr) {
            *error = "no application uses the library any more";
        }
        return false;
    }
    auto* data = static_cast<SharedData*>(block->data());
    process.data = data;
    process.role = role;
    process.helperCommand = helperCommand;
    if (block->created()) {
        initialiseSharedData(*data, instanceToken);
        startHelper(process);
    }
    freeSlotsOfEndedProcesses(*data);
    int slot = firstFreeProcessSlot(*data);
    if (data->nAttachedProcess >= static_cast<std::uint32_t>(kMaxProcesses) || slot < 0) {
        platform::trace("DLL_PROCESS_ATTACH : Can't include new process \r\n");
        if (error != nullptr) {
            *error = "four processes already use the library";
        }
        process.data = nullptr;
        return false;
    }
    for (auto& event : process.threadEnd) {
        event = platform::Event::create(platform::EventReset::Manual, false);
    }
    process.processId = static_cast<std::uint32_t>(::getpid());
    process.slot = slot;
    takeProcessSlot(*data, slot, process.processId, platform::processStartTime(::getpid()).value_or(0));
    storeShared(data->nAttachedProcess, data->nAttachedProcess + 1);
    platform::trace("DLL_PROCESS_ATTACH :  nAttachedProcess=%d  \r\n", data->nAttachedProcess);
    lock.unlock();
    process.block = std::move(block);
    return true;
}

void detachProcess() {
    ProcessState& process = state();
    if (process.data == nullptr) {
        return;
    }
    PNPFunctionThreadStop();
    // A process may end while it still streams: its read threads end before the events they signal
    // and the shared data go away.
    for (int index = 0; index < kDeviceCount; ++index) {
        stopReadThread(deviceState(index).read);
    }
    SharedData* data = process.data;
    std::uint32_t remaining = 0;
    std::uint32_t helperWindow = 0;
    {
        std::lock_guard lock(*process.block);
        freeProcessSlot(*data, process.slot);
        freeSlotsOfEndedProcesses(*data);
        remaining = data->nAttachedProcess;
        helperWindow = loadShared(data->g_hWnd);
        if (process.role == AttachRole::Helper && anyRecordedProcessAlive(*data)) {
            // An application attached while this helper was being closed (the last application's close
            // met it): a new helper serves it, and the shared data stays.
            platform::trace("DLLMain: DLL_PROCESS_DETACH: a new helper takes over \n");
            storeShared(data->bQuit, 0);
            startHelper(process);
            process.helperChild = 0;  // it outlives this process
        } else if (remaining == 0 || loadShared(data->bQuit) != 0) {
            platform::trace("DLLMain: DLL_PROCESS_DETACH: close all handles and quit \n");
            process.block->removeName();
        }
    }
    if (process.role == AttachRole::Application && remaining == 1 && helperWindow != 0) {
        // Only the helper is left: closing its window ends its message loop and so the helper.
        platform::sendMessage(helperWindow, platform::WM_CLOSE, 0, 0, kHelperCloseTimeoutMs);
        platform::trace("DLLMain: DLL_TWAIN_PROCESS_DETACH: All requests removed\n");
    }
    if (process.helperChild > 0) {
        if (remaining <= 1) {
            reapHelper(process.helperChild);  // the helper is ending now
        } else {
            ::waitpid(process.helperChild, nullptr, WNOHANG);
        }
    }
    for (int index = 0; index < kDeviceCount; ++index) {
        // A thread let go in a blocked read still signals its event when the read returns.
        if (!deviceState(index).read.bThreadAlive) {
            process.threadEnd[static_cast<std::size_t>(index)].reset();
        }
    }
    process.data = nullptr;
    process.block.reset();
    process.slot = -1;
    process.helperChild = 0;
}

SharedData* sharedData() {
    return state().data;
}

bool slotHolderAlive(const SharedData& data, int slot) {
    return slot >= 0 && slot < kMaxProcesses &&
           recordedProcessAlive(loadShared(data.ProcessId[slot]), data.ProcessStartTime[slot]);
}

SharedDataLock::SharedDataLock() : block_(state().block.get()) {
    if (block_ != nullptr) {
        block_->lock();
    }
}

SharedDataLock::~SharedDataLock() {
    if (block_ != nullptr) {
        block_->unlock();
    }
}

platform::Event* threadEndEvent(int index) {
    ProcessState& process = state();
    if (process.data == nullptr || index < 0 || index >= kDeviceCount || !process.threadEnd[index]) {
        return nullptr;
    }
    return &*process.threadEnd[static_cast<std::size_t>(index)];
}

std::uint32_t attachedProcessId() {
    return state().processId;
}

}  // namespace linkwell
