// Registration of application windows across real processes: a window that registers while a camera is
// present gets exactly one device-change message right after its registration, so that an application
// started with a camera attached opens it without waiting for a change of the attached cameras.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared_data.h"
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

class Registration : public testing::Test {
protected:
    TempDir base;
    std::string runtime = base.file("rt");
    std::string devices = base.file("devices");
    ScopedEnv runtimeEnv{"LINKWELL_RUNTIME_DIR", runtime};
    ScopedEnv devicesEnv{"LINKWELL_DEVICE_DIR", devices};
    App app;

    void SetUp() override {
        ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(devices.c_str(), 0700), 0);
    }

    // Starts the application with two message windows that count the device-change messages.
    void startApplication() {
        app.process = std::make_unique<ChildProcess>(std::vector<std::string>{LINKWELL_TEST_APP, "2"});
        ASSERT_EQ(app.process->readLine(20000).value_or("").rfind("ready ", 0), 0u);
    }

    std::string ask(const std::string& command) { return app.ask(command); }

    bool countsBecome(const std::vector<int>& expected) {
        return eventually([&] { return app.counts() == expected; });
    }

    // Marks device index 0 absent in the live shared data, as if the helper had not seen its camera yet.
    void forgetFirstCamera() const {
        int fd = ::open((runtime + "/LinkwellAPISharedDataMap").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        void* map = ::mmap(nullptr, sizeof(SharedData), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ASSERT_NE(map, MAP_FAILED);
        const std::uint32_t absent = 0;
        std::memcpy(static_cast<char*>(map) + offsetof(SharedData, bPresence), &absent, sizeof(absent));
        ::munmap(map, sizeof(SharedData));
        ::close(fd);
    }
};

// The helper sends and posts to one application thread over one connection, in order: once the second
// window's message has arrived, any further message to the first window would have arrived before it.
// That is how the cases below see that no second message is on its way.

TEST_F(Registration, AWindowRegisteredWhileACameraIsPresentGetsOneDeviceChange) {
    FakeDevice camera(devices + "/cam-0001");
    startApplication();
    ASSERT_EQ(ask("register 0"), "ok 1");
    ASSERT_TRUE(countsBecome({1, 0})) << "the camera attached before the application is announced";
    ASSERT_EQ(ask("register 0"), "ok 1");
    ASSERT_EQ(ask("register 1"), "ok 1");
    EXPECT_TRUE(countsBecome({1, 1})) << "each window once; registering again announces nothing";
}

TEST_F(Registration, AWindowRegisteredWithoutCamerasHearsOnlyOfArrivals) {
    startApplication();
    ASSERT_EQ(ask("register 0"), "ok 1");
    FakeDevice camera(devices + "/cam-0001");
    ASSERT_TRUE(countsBecome({1, 0})) << "the arrival";
    ASSERT_EQ(ask("register 1"), "ok 1");
    EXPECT_TRUE(countsBecome({1, 1})) << "the registration itself announced nothing";
}

TEST_F(Registration, ACameraTheHelperHadNotSeenIsAnnouncedToTheWindowsAlreadyRegistered) {
    FakeDevice camera(devices + "/cam-0001");
    startApplication();
    ASSERT_EQ(ask("register 0"), "ok 1");
    ASSERT_TRUE(countsBecome({1, 0}));
    forgetFirstCamera();
    ASSERT_EQ(ask("register 1"), "ok 1");
    EXPECT_TRUE(countsBecome({2, 1})) << "the probe at the registration found a change: everyone hears of it";
}

}  // namespace
