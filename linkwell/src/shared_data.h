// The shared data: one block of 4784 bytes, mapped by every process that has the library loaded, with
// the client windows to notify, the presence and reload flags of each camera, the attached processes
// and the helper's window. All fields are 32-bit little-endian values.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace linkwell {

inline constexpr const char* kSharedDataName = "LinkwellAPISharedDataMap";
inline constexpr int kMaxProcesses = 4;
inline constexpr std::uint32_t kMaxClients = 100;
inline constexpr std::uint32_t kStartupBlockSize = 68;

struct SharedData {
    std::uint32_t g_hInstance;  // a non-zero token of the library in the creating process
    std::uint32_t g_hWnd;       // the helper's hidden window; 0 until it exists
    std::uint32_t uReserved8;
    std::uint32_t hEditWindow;       // child control of the helper window (none here: 0)
    std::uint32_t nAttachedProcess;  // processes with the library loaded, the helper included
    std::uint32_t uReserved20;
    std::uint32_t StartupBlock[17];  // the helper's start-up record; its first word holds 68
    std::uint32_t HelperProcess[4];  // process handle, thread handle, process id, thread id
    std::uint32_t uReserved108;
    std::uint32_t nClientCount;  // registered application windows, 0 to 100
    std::uint32_t hClientWindow[kMaxClients];
    std::uint32_t bPresence[8];        // per device index: a camera was seen under it
    std::uint32_t bReloadSaveData[8];  // per device index: the next initialisation re-reads the presets
    std::uint32_t uReserved580[8];
    std::uint8_t Reserved612[4100];
    // per slot: when its process started (clock ticks since boot; 0 = not known). A process id is reused
    // after its process ended, so a slot's holder is the process with both this id and this start time.
    std::uint64_t ProcessStartTime[kMaxProcesses];
    std::uint32_t ProcessId[kMaxProcesses];     // attached processes by slot; 0 = free slot
    std::uint32_t hClientEvent[kMaxProcesses];  // per slot: that process's change event exists (non-zero)
    std::uint32_t bQuit;                        // the helper has decided to end
    std::uint32_t uTimerId;                     // the helper window's timer; 0 = none
};

static_assert(sizeof(SharedData) == 4784);
static_assert(offsetof(SharedData, nAttachedProcess) == 16);
static_assert(offsetof(SharedData, StartupBlock) == 24);
static_assert(offsetof(SharedData, HelperProcess) == 92);
static_assert(offsetof(SharedData, nClientCount) == 112);
static_assert(offsetof(SharedData, hClientWindow) == 116);
static_assert(offsetof(SharedData, bPresence) == 516);
static_assert(offsetof(SharedData, bReloadSaveData) == 548);
static_assert(offsetof(SharedData, ProcessStartTime) == 4712);
static_assert(offsetof(SharedData, ProcessId) == 4744);
static_assert(offsetof(SharedData, hClientEvent) == 4760);
static_assert(offsetof(SharedData, bQuit) == 4776);
static_assert(offsetof(SharedData, uTimerId) == 4780);

// Fields that other processes change while this one reads them are accessed through these.
inline std::uint32_t loadShared(const std::uint32_t& field) {
    return std::atomic_ref<std::uint32_t>(const_cast<std::uint32_t&>(field)).load();
}
inline void storeShared(std::uint32_t& field, std::uint32_t value) {
    std::atomic_ref<std::uint32_t>(field).store(value);
}

// Initial contents of a newly created block: zeros, the library token, presence 0 and reload 1 for
// devices 0 and 1, the start-up record's size.
void initialiseSharedData(SharedData& data, std::uint32_t instanceToken);

// A block whose counts are out of range was left corrupted; it is never indexed by them.
bool sharedDataCorrupted(const SharedData& data);

// Client list kept by the helper window. Adding ignores window 0 and a window already listed; false
// when the list is full. Removing moves the later windows forward and clears the freed slot; false
// when the window is not listed.
enum class AddClient { Added, AlreadyListed, Ignored, Full };
AddClient addClient(SharedData& data, std::uint32_t window);
bool removeClient(SharedData& data, std::uint32_t window);

// Process slots: the first free slot (ProcessId 0) below the limit, or -1; taking one records the
// process's id and start time; freeing clears them and the slot's client event.
int firstFreeProcessSlot(const SharedData& data);
void takeProcessSlot(SharedData& data, int slot, std::uint32_t processId, std::uint64_t startTime);
void freeProcessSlot(SharedData& data, int slot);

// Whether the process holding a slot still runs, given its id and start time.
using ProcessLiveness = std::function<bool(std::uint32_t processId, std::uint64_t startTime)>;

// Frees the slots of processes that ended without detaching (killed, crashed) and counts the processes
// that remain: nAttachedProcess becomes the number of slots still held. Returns the slots freed.
int releaseEndedProcesses(SharedData& data, const ProcessLiveness& alive);

// What the device-change probe does with one device index: whether a present/absent result changes
// what the shared data says, updating bPresence and bReloadSaveData when it does.
bool applyProbeResult(SharedData& data, int index, bool present);

}  // namespace linkwell
