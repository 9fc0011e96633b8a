// Device indexes: the suffix a name carries, the per-process path table, and enumeration.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "device_table.h"
#include "test_support.h"

namespace {

using testsupport::FakeDevice;
using testsupport::ScopedEnv;
using testsupport::TempDir;

struct NameCase {
    const char* test;
    std::string name;
    // Cases with no index are compared as -1 through value_or.
    int index;  // -1: names no device
};

class DeviceIndexOfName : public testing::TestWithParam<NameCase> {};

TEST_P(DeviceIndexOfName, DigitAfterTheFirstDash) {
    auto index = linkwell::deviceIndexOfName(GetParam().name.c_str());
    // deviceIndexOfName gives an empty result when the name selects no device, which value_or
    // turns into -1.
    EXPECT_EQ(index.value_or(-1), GetParam().index);
}

// Only the character right after the first dash counts, and it must be a digit 0 to 7: "USB-X-3"
// fails at the X although a digit follows the second dash, and text after the digit is ignored.
INSTANTIATE_TEST_SUITE_P(
    Names, DeviceIndexOfName,
    testing::Values(NameCase{"First", "USB Camera-0", 0}, NameCase{"Last", "USB Camera-7", 7},
                    NameCase{"Eight", "USB Camera-8", -1}, NameCase{"NoDash", "USB Camera", -1},
                    NameCase{"DashAtEnd", "USB Camera-", -1}, NameCase{"LetterAfterFirstDash", "USB-X-3", -1},
                    NameCase{"TextAfterDigit", "USB-3 spare", 3}, NameCase{"LeadingDash", "-5", 5},
                    NameCase{"Empty", "", -1},
                    // The name text is 252 bytes: a dash in its last byte has no digit after it inside
                    // the name, and nothing beyond byte 252 is read.
                    NameCase{"DashInLastByte", std::string(251, 'a') + "-3", -1}),
    [](const auto& testCase) { return std::string(testCase.param.test); });

TEST(DeviceIndexOfName, NullNameNamesNoDevice) {
    EXPECT_FALSE(linkwell::deviceIndexOfName(nullptr));
}

// The path table is process-wide: nine paths fill only slots 0 to 7, and the return value 8 is the
// number of slots written.
TEST(DevicePathTable, SlotsFollowTheListAndKeepOldPathsBeyondIt) {
    std::vector<std::string> nine;
    for (int i = 0; i < 9; ++i) {
        nine.push_back("/dev/cam" + std::to_string(i));
    }
    EXPECT_EQ(linkwell::storeDevicePaths(nine), 8);
    EXPECT_EQ(linkwell::devicePath(7), "/dev/cam7");

    std::vector<std::string> two{"/dev/a", std::string(256, 'p')};
    // The second call returns 2 even though its second path is too long and leaves that slot
    // empty.
    EXPECT_EQ(linkwell::storeDevicePaths(two), 2);
    EXPECT_EQ(linkwell::devicePath(0), "/dev/a");
    EXPECT_EQ(linkwell::devicePath(1), "") << "a path over 255 characters empties its slot";
    EXPECT_EQ(linkwell::devicePath(2), "/dev/cam2") << "slots beyond the list keep their old path";
    // Indexes outside 0 to 7 read as an empty path.
    EXPECT_EQ(linkwell::devicePath(8), "");
    EXPECT_EQ(linkwell::devicePath(-1), "");

    // 255 characters is the longest path a slot keeps.
    std::vector<std::string> longest{std::string(255, 'q')};
    linkwell::storeDevicePaths(longest);
    EXPECT_EQ(linkwell::devicePath(0), longest[0]);
}

class Enumeration : public testing::Test {
protected:
    TempDir dir;
    ScopedEnv devices{"LINKWELL_DEVICE_DIR", dir.path()};
    // The runtime location is a subpath of the same temporary directory, so the fixture's
    // directory holds everything enumeration uses.
    ScopedEnv runtime{"LINKWELL_RUNTIME_DIR", dir.file("runtime")};
};

TEST_F(Enumeration, OnlyTheFirstEightSocketsInNameOrderAreUsed) {
    std::vector<std::unique_ptr<FakeDevice>> cameras;
    // cam-0009 is made first, so it sits at cameras[0] although it sorts last.
    for (int i = 9; i >= 1; --i) {  // created out of order; the names decide
        cameras.push_back(std::make_unique<FakeDevice>(dir.file("cam-000" + std::to_string(i))));
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(linkwell::enumerateDevices(), 8);
    std::string printed = testing::internal::GetCapturedStdout();

    std::string expected;
    for (int i = 1; i <= 8; ++i) {
        expected += "Attempting to open " + dir.file("cam-000" + std::to_string(i)) + "\n";
    }
    EXPECT_EQ(printed, expected);
    EXPECT_EQ(linkwell::devicePath(7), dir.file("cam-0008"));
    // Starts at 1 to skip cameras[0], the ninth socket by name.
    for (std::size_t i = 1; i < cameras.size(); ++i) {
        EXPECT_EQ(cameras[i]->waitForConnections(1), 1) << "enumeration opens and closes each device once";
    }
    EXPECT_EQ(cameras.front()->connections(), 0) << "the ninth socket is never opened";

    // Slot 7 holds cam-0008, the last of the eight opened, so a device built from it is valid,
    // while 8 is past the table.
    linkwell::Device eighth(7);
    EXPECT_TRUE(eighth.valid());
    EXPECT_FALSE(linkwell::Device(8).valid());
}

TEST_F(Enumeration, UnopenableDeviceIsCountedAndReported) {
    FakeDevice first(dir.file("cam-0001"));
    { FakeDevice gone(dir.file("cam-0002")); }
    // The socket file of the second stays behind with nobody listening.
    FakeDevice third(dir.file("cam-0003"));
    std::string stale = dir.file("cam-0002");
    // Recreates a socket file at the removed device's path with nothing listening, so opening it
    // fails.
    ASSERT_EQ(::mknod(stale.c_str(), S_IFSOCK | 0600, 0), 0);

    testing::internal::CaptureStdout();
    // The failed device still counts, giving 3, and keeps its place in name order.
    EXPECT_EQ(linkwell::enumerateDevices(), 3);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Attempting to open " + stale + "\nFAILED to open " + stale + "\n"),
              std::string::npos)
        << printed;
    // cam-0002 sorts into slot 1, which is invalid because its open failed; cam-0003 in slot 2 is
    // valid.
    EXPECT_FALSE(linkwell::Device(1).valid());
    EXPECT_TRUE(linkwell::Device(2).valid());
}

TEST_F(Enumeration, NoDirectoryOrNoCameraCountsZero) {
    // The fixture's directory holds no sockets, so nothing is counted.
    EXPECT_EQ(linkwell::enumerateDevices(), 0);
    ScopedEnv missing("LINKWELL_DEVICE_DIR", dir.file("missing"));
    EXPECT_EQ(linkwell::enumerateDevices(), 0);
    // After the empty enumeration slot 0 no longer yields a valid device.
    EXPECT_FALSE(linkwell::Device(0).valid());
}

}  // namespace
