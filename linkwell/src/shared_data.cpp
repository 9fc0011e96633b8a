/*
 * Sets up a new shared block, keeps the client window list packed at the front, hands out and
 * frees process slots, sweeps the slots of ended processes and records probe results. Counts read
 * from the block are clamped to their limits before they index an array. When an entry is added,
 * its fields are written before the count or id that makes it visible is published through
 * storeShared.
 */
#include "shared_data.h"

#include <algorithm>
#include <cstring>

namespace linkwell {

void initialiseSharedData(SharedData& data, std::uint32_t instanceToken) {
    // Zeroing first leaves every field not set below at 0, such as g_hWnd, nClientCount and every
    // process slot.
    std::memset(&data, 0, sizeof(data));
    data.g_hInstance = instanceToken;
    data.bPresence[0] = 0;
    data.bPresence[1] = 0;
    // Reload 1 makes the first initialisation of devices 0 and 1 re-read their presets.
    data.bReloadSaveData[0] = 1;
    data.bReloadSaveData[1] = 1;
    data.StartupBlock[0] = kStartupBlockSize;
}

bool sharedDataCorrupted(const SharedData& data) {
    return data.nAttachedProcess > kMaxProcesses || data.nClientCount > kMaxClients;
}

AddClient addClient(SharedData& data, std::uint32_t window) {
    if (window == 0) {
        return AddClient::Ignored;
    }
    // Clamped so that a count left out of range never indexes past hClientWindow: a count of 250
    // is treated as 100, so the list reads as full.
    const std::uint32_t count = std::min(data.nClientCount, kMaxClients);
    if (std::find(data.hClientWindow, data.hClientWindow + count, window) != data.hClientWindow + count) {
        return AddClient::AlreadyListed;
    }
    // The duplicate check comes first, so adding a listed window to a full list gives
    // AlreadyListed, not Full.
    if (count == kMaxClients) {
        return AddClient::Full;
    }
    data.hClientWindow[count] = window;
    // The window is stored before the larger count is published.
    storeShared(data.nClientCount, count + 1);
    return AddClient::Added;
}

bool removeClient(SharedData& data, std::uint32_t window) {
    const std::uint32_t count = std::min(data.nClientCount, kMaxClients);
    std::uint32_t* end = data.hClientWindow + count;
    std::uint32_t* found = std::find(data.hClientWindow, end, window);
    // Window 0 is refused even when an entry within the count holds 0.
    if (found == end || window == 0) {
        return false;
    }
    // Shifts the later windows one place forward to keep the list packed: removing B from A, B, C
    // leaves A, C, and the third slot is cleared.
    std::copy(found + 1, end, found);
    data.hClientWindow[count - 1] = 0;
    storeShared(data.nClientCount, count - 1);
    return true;
}

// A linear scan, so the lowest free slot wins.
int firstFreeProcessSlot(const SharedData& data) {
    for (int slot = 0; slot < kMaxProcesses; ++slot) {
        if (data.ProcessId[slot] == 0) {
            return slot;
        }
    }
    return -1;
}

// Out-of-range slots, such as the -1 of a full table, are ignored; the start time is written
// before the id marks the slot taken.
void takeProcessSlot(SharedData& data, int slot, std::uint32_t processId, std::uint64_t startTime) {
    if (slot >= 0 && slot < kMaxProcesses) {
        data.ProcessStartTime[slot] = startTime;
        storeShared(data.ProcessId[slot], processId);
    }
}

// The id is cleared first, so the slot reads as free before its other fields are reset.
void freeProcessSlot(SharedData& data, int slot) {
    if (slot >= 0 && slot < kMaxProcesses) {
        storeShared(data.ProcessId[slot], 0);
        data.ProcessStartTime[slot] = 0;
        data.hClientEvent[slot] = 0;
    }
}

// Every taken slot is asked of `alive`, and nAttachedProcess is overwritten with the count still
// held rather than adjusted. Example: ids 40, 0, 52, 0 with 52 ended: slot 2 is freed, the count
// becomes 1, and 1 is returned.
int releaseEndedProcesses(SharedData& data, const ProcessLiveness& alive) {
    int released = 0;
    std::uint32_t held = 0;
    for (int slot = 0; slot < kMaxProcesses; ++slot) {
        const std::uint32_t id = data.ProcessId[slot];
        if (id == 0) {
            continue;
        }
        if (alive(id, data.ProcessStartTime[slot])) {
            ++held;
        } else {
            freeProcessSlot(data, slot);
            ++released;
        }
    }
    storeShared(data.nAttachedProcess, held);
    return released;
}

// Only a stored 1 counts as present. On a change the reload flag is raised before presence, so the
// presets are re-read whether the camera came or went.
bool applyProbeResult(SharedData& data, int index, bool present) {
    const std::uint32_t wanted = present ? 1u : 0u;
    const bool wasPresent = loadShared(data.bPresence[index]) == 1;
    if (wasPresent == present) {
        return false;
    }
    storeShared(data.bReloadSaveData[index], 1);
    storeShared(data.bPresence[index], wanted);
    return true;
}

}  // namespace linkwell
