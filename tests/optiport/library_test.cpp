// liboptiport.so in real application processes: the camera list an application sees, an application
// written in C that streams and captures from every camera, and the library's refusal to load when the
// USB library lacks an export of the ordinal table. USB cameras are served by the simulator in the test
// process; the IEEE 1394 cameras are configured in the private runtime directory.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "camsim/simulator.h"
#include "simulated_cameras.h"
#include "test_support.h"

namespace {

using linkwelltest::catalogueModel;
using testsupport::ChildProcess;
using testsupport::ScopedEnv;
using testsupport::TempDir;

// Model file of the simulated 1394 colour camera. The list file names it by this path.
const std::string kFirewireColourModel = std::string(FIREWELL_MODEL_DIR) + "/colour-cf200.json";

// Each test gets a fresh temporary directory with its own runtime and device directories. The
// environment variables point the library in the child processes at them.
class Library : public testing::Test {
protected:
    TempDir base;
    std::string runtime = base.file("rt");
    std::string devices = base.file("devices");
    ScopedEnv runtimeEnv{"LINKWELL_RUNTIME_DIR", runtime};
    ScopedEnv devicesEnv{"LINKWELL_DEVICE_DIR", devices};
    // The 1394 cameras come from the runtime directory's list alone; the variable would override it. Its
    // value outside the test comes back when the test ends.
    ScopedEnv firewireVariable{"FIREWELL_CAMERAS", ""};
    std::unique_ptr<camsim::Simulator> simulator;

    void SetUp() override {
        ::unsetenv("FIREWELL_CAMERAS");
        // Created with mode 0700. The call fails if the directory already exists, which a fresh
        // TempDir rules out.
        ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
        simulator = std::make_unique<camsim::Simulator>(devices);
    }

    // Lists the model files of the 1394 cameras in the runtime directory, one a line.
    void configureFirewireCameras(const std::vector<std::string>& models) const {
        // Truncates any earlier list. An empty vector leaves an empty file, which means no 1394
        // camera.
        std::ofstream list(runtime + "/firewell-cameras");
        for (const auto& model : models) {
            list << model << '\n';
        }
    }

    void plugUsbCameras(const std::vector<std::string>& models) {
        for (const auto& model : models) {
            simulator->plug(catalogueModel(model));
        }
    }
};

// Everything the application printed until it closed its output, without the lines the USB library's
// enumeration prints for every device it opens.
std::vector<std::string> applicationLines(ChildProcess& app, int timeoutMs) {
    std::vector<std::string> lines;
    // readLine gives an empty optional when the output closes or the timeout passes, and that ends
    // the loop.
    while (auto line = app.readLine(timeoutMs)) {
        // rfind with position 0 only matches at the start, so this drops lines that begin with the
        // prefix.
        if (line->rfind("Attempting to open ", 0) != 0) {
            lines.push_back(*line);
        }
    }
    return lines;
}

// One listing scenario: the 1394 model files, the USB catalogue models and the exact lines the
// test application must print.
struct ListCase {
    const char* name;
    std::vector<std::string> firewireModels;
    std::vector<std::string> usbModels;
    std::vector<std::string> lines;  // what the application prints
};

TEST_F(Library, AnApplicationListsThe1394CamerasFirstThenTheUsbCameras) {
    const ListCase cases[] = {
        {"no camera at all", {}, {}, {"cameras 0"}},
        {"one 1394 camera", {kFirewireColourModel}, {}, {"cameras 1", "IIDC Colour CF-200 #1"}},
        {"one 1394 and two USB cameras",
         {kFirewireColourModel},
         {"colour.json", "mono.json"},
         {"cameras 3", "IIDC Colour CF-200 #1", "USB Colour LC130-0", "USB Mono LM030-1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        configureFirewireCameras(c.firewireModels);
        // A new simulator for each case, so each case plugs only its own USB models.
        simulator = std::make_unique<camsim::Simulator>(devices);
        plugUsbCameras(c.usbModels);
        ChildProcess app({OPTIPORT_TEST_APP});
        EXPECT_EQ(applicationLines(app, 20000), c.lines);
        // The exit status is checked after the output closes. A crash or a nonzero exit fails the
        // case even when the lines match.
        EXPECT_EQ(app.wait(20000), 0);
    }
}

TEST_F(Library, AWindowRegisteredWhileCamerasAreAttachedHearsOfThemOnce) {
    struct Case {
        const char* name;
        std::vector<std::string> firewireModels;
        std::vector<std::string> usbModels;
        // The first line the application prints. With any cameras at all it is 1, not one per
        // camera.
        const char* heard;
    };
    const Case cases[] = {
        {"no camera", {}, {}, "device changes 0"},
        {"a 1394 camera", {kFirewireColourModel}, {}, "device changes 1"},
        {"a USB camera", {}, {"colour.json"}, "device changes 1"},
        {"cameras on both buses", {kFirewireColourModel}, {"colour.json", "mono.json"}, "device changes 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        configureFirewireCameras(c.firewireModels);
        simulator = std::make_unique<camsim::Simulator>(devices);
        plugUsbCameras(c.usbModels);
        // The "register" argument runs the application's window-registration path instead of the
        // plain listing.
        ChildProcess app({OPTIPORT_TEST_APP, "register"});
        const std::vector<std::string> lines = applicationLines(app, 20000);
        EXPECT_EQ(app.wait(20000), 0);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), c.heard);
    }
}

TEST_F(Library, ACApplicationStreamsAndCapturesFromEveryCamera) {
    configureFirewireCameras({kFirewireColourModel});
    plugUsbCameras({"colour.json", "mono.json"});
    ChildProcess app({OPTIPORT_C_APP});
    // The time limit is larger because this application streams and captures from all three
    // cameras before it ends.
    const std::vector<std::string> lines = applicationLines(app, 120000);
    EXPECT_EQ(app.wait(20000), 0) << "the application's failure is on standard error above";
    ASSERT_EQ(lines.size(), 4u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[0].rfind("IIDC Colour CF-200 #1: IEEE 1394 camera", 0), 0u) << lines[0];
    // Only the start of each line is fixed; the rest of each camera's report may vary.
    EXPECT_EQ(lines[1].rfind("USB Colour LC130-0: USB camera, init 2048", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("USB Mono LM030-1: USB camera, init 2048", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], "all cameras passed");
}

TEST_F(Library, AnApplicationMayEndWhileItsCamerasStillStream) {
    configureFirewireCameras({kFirewireColourModel});
    plugUsbCameras({"colour.json", "mono.json"});
    // The application starts streams on all cameras and exits without stopping them. Status 0
    // shows that unloading the libraries ended the streams cleanly.
    ChildProcess app({OPTIPORT_TEST_APP, "stream-and-exit"});
    const std::vector<std::string> lines = applicationLines(app, 60000);
    EXPECT_EQ(app.wait(20000), 0)
        << "the streams end as the libraries unload, before what they read is freed";
    ASSERT_FALSE(lines.empty());
    // The last line reports three cameras streaming at the moment of exit.
    EXPECT_EQ(lines.back(), "streaming 3");
}

TEST(LibraryExports, TheApiCallsAndTheMessageWindowCallsAndNothingElse) {
    // 34 API calls and 4 Optiport window calls. The comparison is set equality, so any extra
    // defined dynamic symbol fails as well as a missing one.
    const std::set<std::string> expected = {"CameraSWReset",
                                            "CaptureStreamFrame",
                                            "ControlCameraLink",
                                            "DeRegisterApp",
                                            "GetAutoFeature",
                                            "GetCameraFeature",
                                            "GetCameraID",
                                            "GetCameraList",
                                            "GetCameraParams",
                                            "GetData",
                                            "GetOnOffFeature",
                                            "InitCamera",
                                            "LoadParams",
                                            "LockFrames",
                                            "LockFramesEx",
                                            "MemGetAlarmBuffer",
                                            "MemGetContainer",
                                            "MemGetContainerInfo",
                                            "MemGetInternalMemInfo",
                                            "MemRecordContainer",
                                            "RegisterApp",
                                            "RegisterPNPFunction",
                                            "ResetCamera",
                                            "SaveParams",
                                            "SetAutoFeature",
                                            "SetCameraFeature",
                                            "SetFormat",
                                            "SetOnOffFeature",
                                            "SetScanArea",
                                            "StartVideoStream",
                                            "StartVideoStreamEx",
                                            "StopVideoStream",
                                            "UpdateDACTable",
                                            "VideoOnCallbackStart",
                                            "OptiportCreateWindow",
                                            "OptiportDestroyWindow",
                                            "OptiportMessageFd",
                                            "OptiportPumpMessages"};
    EXPECT_EQ(testsupport::definedDynamicSymbols(OPTIPORT_SHARED_LIBRARY), expected);
}

TEST_F(Library, AUsbLibraryWithoutEveryOrdinalKeepsTheApplicationFromStarting) {
    // The stub USB library found through this path lacks an export. The dynamic loader refuses to
    // start the program, so nothing is printed and the status is 127.
    ScopedEnv stub{"LD_LIBRARY_PATH", STUB_LINKWELL_DIR};
    ChildProcess app({OPTIPORT_TEST_APP});
    EXPECT_EQ(app.readLine(20000), std::nullopt);
    EXPECT_EQ(app.wait(20000), 127);
}

}  // namespace
