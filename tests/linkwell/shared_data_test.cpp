// The shared data's own rules, without processes: initial contents, the client list, process slots and
// what a presence probe changes.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "shared_data.h"

namespace {

using linkwell::AddClient;
using linkwell::SharedData;

// Filling the block with 0xAB first exposes any field that initialiseSharedData leaves unset.
// Entries 0 and 1 of bReloadSaveData together hold 2, and entries 2 to 7 are cleared. A block
// counts as corrupted once nAttachedProcess exceeds 4 or nClientCount exceeds 100.
TEST(SharedData, NewBlockAsInitialised) {
    SharedData data;
    std::memset(&data, 0xAB, sizeof(data));
    linkwell::initialiseSharedData(data, 0x1234);
    EXPECT_EQ(data.g_hInstance, 0x1234u);
    EXPECT_EQ(data.StartupBlock[0], 68u);
    EXPECT_EQ(data.nAttachedProcess, 0u);
    EXPECT_EQ(data.g_hWnd, 0u);
    EXPECT_EQ(data.bReloadSaveData[0] + data.bReloadSaveData[1], 2u);
    for (int i = 2; i < 8; ++i) {
        EXPECT_EQ(data.bReloadSaveData[i], 0u);
    }
    EXPECT_FALSE(linkwell::sharedDataCorrupted(data));
    data.nAttachedProcess = 5;
    EXPECT_TRUE(linkwell::sharedDataCorrupted(data));
    data.nAttachedProcess = 4;
    data.nClientCount = 101;
    EXPECT_TRUE(linkwell::sharedDataCorrupted(data));
}

// Window 0 is ignored and a repeated window is reported as already listed. The list holds 100
// entries: 7 plus the 99 from the loop. Removing an entry shifts the later ones down one place and
// zeros the last slot. Removing an absent window or 0 returns false, and afterwards there is room
// for one more.
TEST(SharedData, ClientList) {
    SharedData data{};
    EXPECT_EQ(linkwell::addClient(data, 0), AddClient::Ignored);
    EXPECT_EQ(linkwell::addClient(data, 7), AddClient::Added);
    EXPECT_EQ(linkwell::addClient(data, 7), AddClient::AlreadyListed);
    for (std::uint32_t w = 100; w < 199; ++w) {
        ASSERT_EQ(linkwell::addClient(data, w), AddClient::Added);
    }
    EXPECT_EQ(data.nClientCount, 100u);
    EXPECT_EQ(linkwell::addClient(data, 500), AddClient::Full);
    EXPECT_TRUE(linkwell::removeClient(data, 7));
    EXPECT_EQ(data.hClientWindow[0], 100u);
    EXPECT_EQ(data.hClientWindow[98], 198u);
    EXPECT_EQ(data.hClientWindow[99], 0u);
    EXPECT_FALSE(linkwell::removeClient(data, 7));
    EXPECT_FALSE(linkwell::removeClient(data, 0));
    EXPECT_EQ(linkwell::addClient(data, 500), AddClient::Added);
}

// A slot is free when its ProcessId is 0, whatever hClientEvent holds. freeProcessSlot also clears
// hClientEvent, and with all four slots taken the result is -1.
TEST(SharedData, ProcessSlotsAreReused) {
    SharedData data{};
    data.ProcessId[0] = 11;
    data.ProcessId[1] = 12;
    data.hClientEvent[0] = 11;
    EXPECT_EQ(linkwell::firstFreeProcessSlot(data), 2);
    linkwell::freeProcessSlot(data, 0);
    EXPECT_EQ(data.hClientEvent[0], 0u);
    EXPECT_EQ(linkwell::firstFreeProcessSlot(data), 0);
    data.ProcessId[0] = data.ProcessId[2] = data.ProcessId[3] = 1;
    EXPECT_EQ(linkwell::firstFreeProcessSlot(data), -1);
}

// Liveness is judged by id and start time together. Slot 3 reuses id 11 but has the older start
// time 400, so it counts as ended. Slots 1 and 3 are freed, with ProcessId, hClientEvent and
// ProcessStartTime cleared. The call returns the number of slots freed and recounts
// nAttachedProcess from the occupied slots.
TEST(SharedData, SlotsOfEndedProcessesAreFreedAndTheRestCounted) {
    // Slot holders by id and start time; the processes still running are (11, 500) and (13, 700).
    const auto alive = [](std::uint32_t id, std::uint64_t start) {
        return (id == 11 && start == 500) || (id == 13 && start == 700);
    };
    SharedData data{};
    const std::uint32_t ids[] = {11, 12, 13, 11};
    const std::uint64_t starts[] = {500, 600, 700, 400};  // slot 3: id 11 given to a later process
    for (int slot = 0; slot < 4; ++slot) {
        linkwell::takeProcessSlot(data, slot, ids[slot], starts[slot]);
        data.hClientEvent[slot] = 1;
    }
    data.nAttachedProcess = 4;
    EXPECT_EQ(linkwell::releaseEndedProcesses(data, alive), 2);
    EXPECT_EQ(data.nAttachedProcess, 2u);
    EXPECT_EQ(std::vector<std::uint32_t>(data.ProcessId, data.ProcessId + 4),
              (std::vector<std::uint32_t>{11, 0, 13, 0}));
    EXPECT_EQ(std::vector<std::uint32_t>(data.hClientEvent, data.hClientEvent + 4),
              (std::vector<std::uint32_t>{1, 0, 1, 0}));
    EXPECT_EQ(data.ProcessStartTime[1], 0u);
    EXPECT_EQ(linkwell::firstFreeProcessSlot(data), 1);

    // A count that drifted from the slots is set right even when no slot is freed.
    data.nAttachedProcess = 4;
    EXPECT_EQ(linkwell::releaseEndedProcesses(data, alive), 0);
    EXPECT_EQ(data.nAttachedProcess, 2u);
}

struct ProbeCase {
    std::uint32_t presence;
    bool present;
    bool notifies;
    std::uint32_t presenceAfter;
};

class Probe : public testing::TestWithParam<ProbeCase> {};

// A probe notifies only when the stored presence changes, and the reload flag for that device is
// set exactly when it notifies.
TEST_P(Probe, ChangesOnlyWhatDiffers) {
    SharedData data{};
    data.bPresence[3] = GetParam().presence;
    EXPECT_EQ(linkwell::applyProbeResult(data, 3, GetParam().present), GetParam().notifies);
    EXPECT_EQ(data.bPresence[3], GetParam().presenceAfter);
    EXPECT_EQ(data.bReloadSaveData[3], GetParam().notifies ? 1u : 0u);
}

// Only 0 and 1 are treated as absent and present. A stored 2 is replaced by 1 when the probe finds
// the device present, but is left as it is when the probe finds it absent.
INSTANTIATE_TEST_SUITE_P(Results, Probe,
                         testing::Values(ProbeCase{0, true, true, 1}, ProbeCase{1, true, false, 1},
                                         ProbeCase{1, false, true, 0}, ProbeCase{0, false, false, 0},
                                         ProbeCase{2, true, true, 1}, ProbeCase{2, false, false, 2}));

}  // namespace
