// The library across real processes: applications that load liblinkwell.so, the helper process it
// starts, the shared data they keep, registrations and device-change notification.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "camsim/simulator.h"
#include "platform/ipc/message_window.h"
#include "platform/ipc/process.h"
#include "shared_data.h"
#include "simulated_cameras.h"
#include "test_app.h"
#include "test_support.h"

namespace {

using linkwell::SharedData;
using testsupport::App;
using testsupport::ChildProcess;
using testsupport::eventually;
using testsupport::FakeDevice;
using testsupport::ScopedEnv;
using testsupport::TempDir;

class Processes : public testing::Test {
protected:
    TempDir base;
    std::string runtime = base.file("rt");
    std::string devices = base.file("devices");
    ScopedEnv runtimeEnv{"LINKWELL_RUNTIME_DIR", runtime};
    ScopedEnv devicesEnv{"LINKWELL_DEVICE_DIR", devices};

    void SetUp() override {
        ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(devices.c_str(), 0700), 0);
    }

    std::string blockPath() const { return runtime + "/LinkwellAPISharedDataMap"; }

    // A snapshot of the shared data, or nothing when there is none.
    std::optional<SharedData> shared() const {
        int fd = ::open(blockPath().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return std::nullopt;
        }
        SharedData data{};
        bool whole = ::pread(fd, &data, sizeof(data), 0) == static_cast<ssize_t>(sizeof(data));
        ::close(fd);
        return whole ? std::optional(data) : std::nullopt;
    }

    // Changes one 32-bit field of the live shared data, as another process would.
    void poke(std::size_t offset, std::uint32_t value) const {
        int fd = ::open(blockPath().c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        void* map = ::mmap(nullptr, sizeof(SharedData), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ASSERT_NE(map, MAP_FAILED);
        std::memcpy(static_cast<char*>(map) + offset, &value, sizeof(value));
        ::munmap(map, sizeof(SharedData));
        ::close(fd);
    }

    App start(int windows = 0) {
        App app;
        app.process = std::make_unique<ChildProcess>(
            std::vector<std::string>{LINKWELL_TEST_APP, std::to_string(windows)});
        std::istringstream words(app.process->readLine(20000).value_or(""));
        std::string tag;
        int pid = 0;
        words >> tag >> pid;
        EXPECT_EQ(tag, "ready");
        for (std::uint32_t w; words >> w;) {
            app.windows.push_back(w);
        }
        return app;
    }

    std::uint32_t attached() const { return shared() ? shared()->nAttachedProcess : 0; }

    std::set<std::uint32_t> processIds() const {
        std::set<std::uint32_t> ids;
        if (auto data = shared()) {
            for (auto id : data->ProcessId) {
                if (id != 0) {
                    ids.insert(id);
                }
            }
        }
        return ids;
    }

    // The change function's thread has registered its event with the helper: changes from now on reach it.
    bool changeEventRegistered(const App& app) const {
        auto data = shared();
        for (int slot = 0; data && slot < 4; ++slot) {
            if (data->ProcessId[slot] == static_cast<std::uint32_t>(app.process->pid()) &&
                data->hClientEvent[slot] != 0) {
                return true;
            }
        }
        return false;
    }

    std::uint32_t helperPid() const { return shared() ? shared()->HelperProcess[2] : 0; }

    std::vector<std::uint32_t> clients() const {
        auto data = shared();
        if (!data) {
            return {};
        }
        return {data->hClientWindow, data->hClientWindow + std::min(data->nClientCount, 100u)};
    }
};

TEST_F(Processes, FirstLoadCreatesTheSharedDataAndStartsTheHelper) {
    App a = start();
    // The helper publishes its window first and its timer right after.
    ASSERT_TRUE(
        eventually([&] { return attached() == 2 && shared()->g_hWnd != 0 && shared()->uTimerId != 0; }));
    SharedData data = *shared();
    EXPECT_EQ(data.StartupBlock[0], 68u);
    EXPECT_EQ(data.uTimerId, 1u);
    EXPECT_EQ(std::vector<std::uint32_t>(data.bReloadSaveData, data.bReloadSaveData + 8),
              (std::vector<std::uint32_t>{1, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(std::vector<std::uint32_t>(data.bPresence, data.bPresence + 8),
              std::vector<std::uint32_t>(8, 0));
    pid_t helper = static_cast<pid_t>(helperPid());
    EXPECT_TRUE(platform::processAlive(helper));
    EXPECT_EQ(processIds(), (std::set<std::uint32_t>{static_cast<std::uint32_t>(a.process->pid()),
                                                     static_cast<std::uint32_t>(helper)}));

    a.process->send("exit");
    EXPECT_EQ(a.process->wait(), 0);
    EXPECT_TRUE(eventually([&] { return !platform::processAlive(helper); }));
    EXPECT_TRUE(eventually([&] { return !shared(); })) << "the last detach removes the shared data";
}

// The application that started the helper may end before the helper loads the library (an application
// that fails at start, or crashes). Such a helper must not make new shared data: it would start a second
// helper, and each would keep the other alive for good.
TEST_F(Processes, AHelperWhoseApplicationIsGoneEndsWithoutStartingAnother) {
    const std::string library = LINKWELL_SHARED_LIBRARY;
    const std::string runner = library.substr(0, library.find_last_of('/') + 1) + "linkwell-run";
    ChildProcess helper({runner, library + ",DLL_Thread"});
    EXPECT_EQ(helper.wait(20000), 127) << "with no application to serve, the helper does not load";
    EXPECT_FALSE(shared()) << "and it leaves no shared data behind";
}

// The last application's unload closes the helper; an application that loads at that very moment has
// attached while the helper is on its way out. It must not be left without a helper.
TEST_F(Processes, AHelperClosedWhileAnApplicationIsAttachedHandsOverToANewHelper) {
    App b = start(1);
    ASSERT_TRUE(eventually([&] { return attached() == 2 && shared()->g_hWnd != 0; }));
    ASSERT_EQ(b.ask("pnp 9"), "ok 1");
    ASSERT_TRUE(eventually([&] { return changeEventRegistered(b); }));
    const auto firstHelper = static_cast<pid_t>(helperPid());
    // What the last application's unload sends to the helper.
    platform::sendMessage(shared()->g_hWnd, platform::WM_CLOSE, 0, 0, 5000);
    ASSERT_TRUE(eventually([&] { return !platform::processAlive(firstHelper); }));
    ASSERT_TRUE(eventually([&] { return shared() && shared()->g_hWnd != 0; }))
        << "a new helper has its window";
    EXPECT_NE(static_cast<pid_t>(helperPid()), firstHelper);
    EXPECT_EQ(attached(), 2u);
    ASSERT_EQ(b.ask("register 0"), "ok 1");
    auto camera = std::make_unique<FakeDevice>(devices + "/cam-0001");
    EXPECT_TRUE(eventually([&] { return b.counts() == std::vector<int>{1}; })) << "device changes reach it";
    EXPECT_TRUE(eventually([&] { return b.ask("calls") == "calls 1 3 0 0 9 1"; }))
        << "the change function registered with the first helper is called by the new one: "
        << b.ask("calls");
}

TEST_F(Processes, AFourthApplicationCannotLoadAndTheOthersGoOn) {
    App a = start(1);
    App b = start();
    App c = start();
    ASSERT_EQ(attached(), 4u);
    ChildProcess d({LINKWELL_TEST_APP, "0"});
    EXPECT_EQ(d.wait(20000), 127);
    EXPECT_EQ(attached(), 4u);
    EXPECT_EQ(processIds().count(static_cast<std::uint32_t>(d.pid())), 0u);
    EXPECT_EQ(a.ask("register 0"), "ok 1") << "the applications already loaded are unaffected";
    EXPECT_EQ(clients(), std::vector<std::uint32_t>{a.windows[0]});
}

// Applications that were killed never detach; their slots are free for the next application while
// another one still runs.
TEST_F(Processes, SlotsOfKilledApplicationsAreFreeForTheNext) {
    App a = start(1);
    ASSERT_TRUE(eventually([&] { return attached() == 2; }));
    for (int round = 0; round < 2; ++round) {
        App b = start();
        App c = start();
        ASSERT_EQ(attached(), 4u);
        b.process->kill(SIGKILL);
        c.process->kill(SIGKILL);
        ASSERT_EQ(b.process->wait(), 128 + SIGKILL);
        ASSERT_EQ(c.process->wait(), 128 + SIGKILL);
    }
    App d = start(1);
    EXPECT_EQ(processIds(),
              (std::set<std::uint32_t>{static_cast<std::uint32_t>(a.process->pid()), helperPid(),
                                       static_cast<std::uint32_t>(d.process->pid())}));
    EXPECT_EQ(attached(), 3u);
    EXPECT_EQ(d.ask("register 0"), "ok 1");
}

// A process id is given to a new process once its process ended: a slot whose id now names a process
// that started at another time is free.
TEST_F(Processes, ASlotWhoseProcessIdWasReusedIsFree) {
    App a = start();
    ASSERT_TRUE(eventually([&] { return attached() == 2; }));
    // Slots 2 and 3 as two ended processes left them, their ids since given to processes that run now
    // (this test and the application) with later start times.
    const std::uint32_t reused[] = {static_cast<std::uint32_t>(::getpid()),
                                    static_cast<std::uint32_t>(a.process->pid())};
    for (int i = 0; i < 2; ++i) {
        const std::size_t slot = 2 + static_cast<std::size_t>(i);
        const std::uint64_t start = platform::processStartTime(static_cast<pid_t>(reused[i])).value_or(1) - 1;
        poke(offsetof(SharedData, ProcessId) + 4 * slot, reused[i]);
        poke(offsetof(SharedData, ProcessStartTime) + 8 * slot, static_cast<std::uint32_t>(start));
        poke(offsetof(SharedData, ProcessStartTime) + 8 * slot + 4, static_cast<std::uint32_t>(start >> 32));
    }
    poke(offsetof(SharedData, nAttachedProcess), 4);
    App b = start();
    EXPECT_EQ(processIds().count(static_cast<std::uint32_t>(b.process->pid())), 1u);
    EXPECT_EQ(attached(), 3u);
}

TEST_F(Processes, ALeavingApplicationFreesItsSlotForTheNext) {
    App a = start();
    ASSERT_TRUE(eventually([&] { return attached() == 2; }));
    App b = start();
    a.process->send("exit");
    ASSERT_EQ(a.process->wait(), 0);
    ASSERT_EQ(attached(), 2u);
    App c = start();
    auto ids = processIds();
    EXPECT_EQ(ids.count(static_cast<std::uint32_t>(b.process->pid())), 1u) << "B's id must stay in the table";
    EXPECT_EQ(ids.count(static_cast<std::uint32_t>(c.process->pid())), 1u);
    EXPECT_EQ(ids.count(static_cast<std::uint32_t>(a.process->pid())), 0u);
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(attached(), 3u);
}

TEST_F(Processes, AKilledLastApplicationEndsTheHelperAndTheNextStartWorks) {
    {
        App a = start();
        ASSERT_TRUE(eventually([&] { return attached() == 2; }));
        pid_t helper = static_cast<pid_t>(helperPid());
        a.process->kill(SIGKILL);
        a.process->wait();
        EXPECT_TRUE(eventually([&] { return !platform::processAlive(helper); }, 5000))
            << "the helper notices within about a second that it is alone";
        EXPECT_TRUE(eventually([&] { return !shared(); }, 5000));
    }
    App next = start(1);
    EXPECT_TRUE(eventually([&] { return attached() == 2; }));
    EXPECT_EQ(next.ask("register 0"), "ok 1");
}

TEST_F(Processes, StaleOrCorruptedSharedDataIsReplaced) {
    // A block left by processes that are gone, with counts no valid block has.
    SharedData left{};
    left.nAttachedProcess = 9;
    left.nClientCount = 5000;
    left.g_hWnd = 77;
    int fd = ::open(blockPath().c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_EQ(::write(fd, &left, sizeof(left)), static_cast<ssize_t>(sizeof(left)));
    ::close(fd);

    App a = start(1);
    EXPECT_TRUE(eventually([&] { return attached() == 2; }));
    EXPECT_EQ(a.ask("register 0"), "ok 1");
    EXPECT_EQ(clients(), std::vector<std::uint32_t>{a.windows[0]});
}

// Another process of the user cuts the shared data's file short while the library is in use: no
// process that has it mapped is killed (the helper touches it every second), and the file is whole again.
TEST_F(Processes, SharedDataCutShortWhileInUseKillsNoProcess) {
    App a = start(1);
    ASSERT_TRUE(eventually([&] { return attached() == 2 && shared()->uTimerId != 0; }));
    const auto helper = static_cast<pid_t>(helperPid());
    ASSERT_EQ(::truncate(blockPath().c_str(), 0), 0);
    EXPECT_TRUE(eventually([&] {
        struct stat info {};
        return ::stat(blockPath().c_str(), &info) == 0 && info.st_size == sizeof(SharedData);
    })) << "the helper's next look at the shared data grows the file back";
    EXPECT_TRUE(platform::processAlive(helper));
    EXPECT_EQ(a.ask("counts"), "counts 0") << "the application goes on";
}

TEST_F(Processes, SharedDataFileOfAWrongSizeThatNobodyUsesIsReplaced) {
    { std::ofstream(blockPath()) << std::string(100, 'x'); }
    App a = start(1);
    EXPECT_TRUE(eventually([&] { return attached() == 2; }));
    EXPECT_EQ(a.ask("register 0"), "ok 1");
}

TEST_F(Processes, RuntimeDirectoryOpenToOthersIsRefused) {
    ASSERT_EQ(::chmod(runtime.c_str(), 0755), 0);
    ChildProcess app({LINKWELL_TEST_APP, "0"});
    EXPECT_EQ(app.wait(20000), 127);
    EXPECT_FALSE(shared());
}

TEST_F(Processes, ClientListKeepsOneEntryPerWindowAndAtMostAHundred) {
    App a = start(101);
    ASSERT_EQ(a.windows.size(), 101u);
    EXPECT_EQ(a.ask("register 0"), "ok 1");
    EXPECT_EQ(a.ask("register 0"), "ok 1");
    EXPECT_EQ(clients(), std::vector<std::uint32_t>{a.windows[0]});
    for (int i = 1; i < 101; ++i) {
        a.ask("register " + std::to_string(i));
    }
    std::vector<std::uint32_t> firstHundred(a.windows.begin(), a.windows.begin() + 100);
    EXPECT_EQ(clients(), firstHundred) << "the 101st window is refused";

    EXPECT_EQ(a.ask("deregister 1"), "ok 1");
    std::vector<std::uint32_t> expected = firstHundred;
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(clients(), expected) << "later windows move forward";
    EXPECT_EQ(shared()->hClientWindow[99], 0u) << "the freed last slot is cleared";
    a.ask("deregister 1");  // not listed any more: nothing happens
    EXPECT_EQ(clients(), expected);
}

// Device changes: each changed index notifies each registered window once and wakes the change
// functions; a probe that finds what the shared data already says notifies nothing.
TEST_F(Processes, PluggingAndUnpluggingNotifiesOncePerChangedIndex) {
    App a = start(2);
    App b = start(1);
    for (const char* command : {"register 0", "register 1"}) {
        ASSERT_EQ(a.ask(command), "ok 1");
    }
    ASSERT_EQ(b.ask("register 0"), "ok 1");
    ASSERT_EQ(b.ask("pnp 4242"), "ok 1");
    ASSERT_TRUE(eventually([&] { return changeEventRegistered(b); }));

    auto first = std::make_unique<FakeDevice>(devices + "/cam-0001");
    auto second = std::make_unique<FakeDevice>(devices + "/cam-0002");
    ASSERT_TRUE(eventually([&] {
        return a.counts() == std::vector<int>{2, 2};
    })) << "two cameras: two messages";
    EXPECT_TRUE(eventually([&] { return b.counts() == std::vector<int>{2}; }));
    // Two changes close together may wake the change function once (an automatic-reset event that is set
    // twice before its waiter runs), as the platform's events do; each call carries code 3 and the value.
    EXPECT_TRUE(eventually([&] {
        auto calls = b.ask("calls");
        return calls == "calls 1 3 0 0 4242 1" || calls == "calls 2 3 0 0 4242 1";
    })) << b.ask("calls");
    // The number of calls once no wake-up is on its way any more.
    auto settledCalls = [&] {
        int last = -1;
        for (int current = std::stoi(b.ask("calls").substr(6)); current != last;
             current = std::stoi(b.ask("calls").substr(6))) {
            last = current;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return last;
    };
    int callsBefore = settledCalls();
    SharedData data = *shared();
    EXPECT_EQ(data.bPresence[0], 1u);
    EXPECT_EQ(data.bPresence[1], 1u);
    EXPECT_EQ(data.bPresence[2], 0u);
    EXPECT_EQ(data.bReloadSaveData[1], 1u);

    // Clear the reload flags and take the second camera away.
    poke(offsetof(SharedData, bReloadSaveData) + 4, 0);
    second.reset();
    ASSERT_TRUE(eventually([&] { return a.counts() == std::vector<int>{3, 3}; }));
    EXPECT_TRUE(eventually([&] { return shared()->bPresence[1] == 0; }));
    EXPECT_EQ(shared()->bReloadSaveData[1], 1u);
    EXPECT_TRUE(eventually([&] { return std::stoi(b.ask("calls").substr(6)) == callsBefore + 1; }));
    callsBefore = settledCalls();

    // A camera whose index is already marked present changes nothing.
    poke(offsetof(SharedData, bPresence) + 4, 1);
    second = std::make_unique<FakeDevice>(devices + "/cam-0002");
    { std::ofstream(devices + "/not-a-camera") << "x"; }  // two more changes of the directory, no device
    std::remove((devices + "/not-a-camera").c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(a.counts(), (std::vector<int>{3, 3}));
    EXPECT_EQ(std::stoi(b.ask("calls").substr(6)), callsBefore);
}

// The same with simulated cameras plugged in and out while the applications run.
TEST_F(Processes, SimulatedCamerasComingAndGoingAreAnnounced) {
    App a = start(1);
    ASSERT_EQ(a.ask("register 0"), "ok 1");
    camsim::Simulator simulator(devices);
    auto& colour = simulator.plug(linkwelltest::catalogueModel("colour.json"));
    simulator.plug(linkwelltest::catalogueModel("mono.json"));
    ASSERT_TRUE(eventually([&] { return a.counts() == std::vector<int>{2}; })) << a.counts()[0];
    EXPECT_EQ(shared()->bPresence[0] + shared()->bPresence[1], 2u);
    ASSERT_TRUE(simulator.unplug(colour));
    ASSERT_TRUE(eventually([&] { return a.counts() == std::vector<int>{3}; }))
        << a.counts()[0] << " messages; presence " << shared()->bPresence[0] << shared()->bPresence[1];
    EXPECT_TRUE(eventually([&] { return shared()->bPresence[1] == 0; }))
        << "index 0 now names the monochrome camera, index 1 none";
}

TEST_F(Processes, ChangeFunctionCanStopItsOwnThread) {
    App a = start();
    ASSERT_EQ(a.ask("pnpstop"), "ok 1");
    ASSERT_TRUE(eventually([&] { return changeEventRegistered(a); }));
    auto camera = std::make_unique<FakeDevice>(devices + "/cam-0001");
    ASSERT_TRUE(eventually([&] { return a.ask("calls") == "calls 1 3 0 0 5 1"; })) << a.ask("calls");
    camera.reset();
    ASSERT_TRUE(eventually([&] { return shared()->bPresence[0] == 0; }));
    EXPECT_EQ(a.ask("calls"), "calls 1 3 0 0 5 1")
        << "the application lives on, and the thread calls no more";
    a.process->send("exit");
    EXPECT_EQ(a.process->wait(), 0) << "the library unloads cleanly after its thread stopped itself";
}

TEST_F(Processes, ChangeFunctionCanBeReplacedAndRemoved) {
    App a = start();
    ASSERT_EQ(a.ask("pnp 1"), "ok 1");
    ASSERT_EQ(a.ask("pnp 2"), "ok 1") << "replaced while the thread runs";
    ASSERT_TRUE(eventually([&] { return changeEventRegistered(a); }));
    auto camera = std::make_unique<FakeDevice>(devices + "/cam-0001");
    ASSERT_TRUE(eventually([&] { return a.ask("calls") == "calls 1 3 0 0 2 1"; })) << a.ask("calls");

    ASSERT_EQ(a.ask("pnp0"), "ok 1");
    camera.reset();
    ASSERT_TRUE(eventually([&] { return shared()->bPresence[0] == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(a.ask("calls"), "calls 1 3 0 0 2 1") << "no function: nothing is called";

    ASSERT_EQ(a.ask("pnp 7"), "ok 1");
    camera = std::make_unique<FakeDevice>(devices + "/cam-0001");
    EXPECT_TRUE(eventually([&] { return a.ask("calls") == "calls 2 3 0 0 7 1"; })) << a.ask("calls");
    a.process->send("exit");
    EXPECT_EQ(a.process->wait(), 0) << "the change-notification thread ends with the library";
}

}  // namespace
