/*
 * Tests how platform::runtimeDirectory picks and vets its directory. It tries LINKWELL_RUNTIME_DIR
 * first, then XDG_RUNTIME_DIR plus /linkwell, then /tmp/linkwell- followed by the effective uid. A
 * missing directory is created with mode 0700. A directory with group or other bits, another
 * owner, or a regular file in its place is refused, and the error names the path. deviceDirectory
 * takes LINKWELL_DEVICE_DIR as given, else the runtime directory plus /devices. An empty variable
 * is expected to act as unset.
 */
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/runtime_dir.h"
#include "test_support.h"

namespace {

using testsupport::ScopedEnv;
using testsupport::TempDir;

mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    // Masking with 0777 keeps only the permission bits, dropping the file type.
    return info.st_mode & 0777;
}

TEST(RuntimeDirectory, CreatedPrivateWhenMissing) {
    TempDir base;
    std::string dir = base.file("rt");
    ScopedEnv env("LINKWELL_RUNTIME_DIR", dir);
    auto path = platform::runtimeDirectory();
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, dir);
    EXPECT_EQ(modeOf(dir), 0700u);
}

TEST(RuntimeDirectory, FallsBackToXdgThenTmp) {
    TempDir xdg;
    ScopedEnv unsetRuntime("LINKWELL_RUNTIME_DIR", "");
    {
        ScopedEnv env("XDG_RUNTIME_DIR", xdg.path());
        EXPECT_EQ(platform::runtimeDirectory().value_or(""), xdg.path() + "/linkwell");
    }
    ScopedEnv noXdg("XDG_RUNTIME_DIR", "");
    EXPECT_EQ(platform::runtimeDirectory().value_or(""), "/tmp/linkwell-" + std::to_string(::geteuid()));
}

struct Refusal {
    const char* name;
    mode_t mode;
    bool otherOwner;
    bool refused;
};

class RuntimeDirectoryRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(RuntimeDirectoryRefusal, RefusesDirectoriesOthersCanReach) {
    const Refusal& c = GetParam();
    TempDir base;
    std::string dir = base.file("rt");
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    // mkdir's mode is reduced by the umask, so chmod sets the exact mode under test.
    ASSERT_EQ(::chmod(dir.c_str(), c.mode), 0);
    if (c.otherOwner) {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "changing the owner needs root";
        }
        // Any owner other than the running user serves here; the mode stays 0700, so only
        // ownership causes the refusal.
        ASSERT_EQ(::chown(dir.c_str(), 4321, 4321), 0);
    }
    ScopedEnv env("LINKWELL_RUNTIME_DIR", dir);
    std::string error;
    auto path = platform::runtimeDirectory(&error);
    EXPECT_EQ(!path.has_value(), c.refused);
    if (c.refused) {
        EXPECT_NE(error.find(dir), std::string::npos) << error;
    }
}

// 0750 lets the group read and enter, and 0703 lets others write and enter; both must be refused.
INSTANTIATE_TEST_SUITE_P(Modes, RuntimeDirectoryRefusal,
                         testing::Values(Refusal{"Private", 0700, false, false},
                                         Refusal{"GroupReadable", 0750, false, true},
                                         Refusal{"WorldWritable", 0703, false, true},
                                         Refusal{"OtherOwner", 0700, true, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(RuntimeDirectory, RefusesAFileInItsPlace) {
    TempDir base;
    std::string file = base.file("rt");
    // close of creat's result also fails if creat did, so one assertion covers both calls.
    ASSERT_EQ(::close(::creat(file.c_str(), 0600)), 0);
    ScopedEnv env("LINKWELL_RUNTIME_DIR", file);
    EXPECT_FALSE(platform::runtimeDirectory().has_value());
}

TEST(DeviceDirectory, ExplicitOrUnderRuntimeDirectory) {
    TempDir base;
    ScopedEnv runtime("LINKWELL_RUNTIME_DIR", base.path());
    {
        ScopedEnv devices("LINKWELL_DEVICE_DIR", "/somewhere/else");
        EXPECT_EQ(platform::deviceDirectory().value_or(""), "/somewhere/else");
    }
    ScopedEnv noDevices("LINKWELL_DEVICE_DIR", "");
    EXPECT_EQ(platform::deviceDirectory().value_or(""), base.path() + "/devices");
}

}  // namespace
