// liboptiport.so in a real application process: its exports, its load with both libraries, and its
// refusal to load when the USB library lacks an export of the ordinal table.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "test_support.h"

namespace {

using testsupport::ChildProcess;
using testsupport::ScopedEnv;
using testsupport::TempDir;

class Library : public testing::Test {
protected:
    TempDir base;
    std::string runtime = base.file("rt");
    std::string devices = base.file("devices");
    ScopedEnv runtimeEnv{"LINKWELL_RUNTIME_DIR", runtime};
    ScopedEnv devicesEnv{"LINKWELL_DEVICE_DIR", devices};
    ScopedEnv firewireCameras{"FIREWELL_CAMERAS", std::string(FIREWELL_MODEL_DIR) + "/colour-cf200.json"};

    void SetUp() override {
        ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(devices.c_str(), 0700), 0);
    }
};

TEST_F(Library, AnApplicationLoadsTheLibraryAndListsTheCameras) {
    ChildProcess app({OPTIPORT_TEST_APP});
    EXPECT_EQ(app.readLine(20000).value_or("<no answer>"), "cameras 1");
    EXPECT_EQ(app.readLine().value_or("<no answer>"), "IIDC Colour CF-200 #1");
    EXPECT_EQ(app.wait(20000), 0);
}

TEST_F(Library, AUsbLibraryWithoutEveryOrdinalKeepsTheApplicationFromStarting) {
    ScopedEnv stub{"LD_LIBRARY_PATH", STUB_LINKWELL_DIR};
    ChildProcess app({OPTIPORT_TEST_APP});
    EXPECT_EQ(app.readLine(20000), std::nullopt);
    EXPECT_EQ(app.wait(20000), 127);
}

}  // namespace
