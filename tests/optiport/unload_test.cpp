// Every library of the stack loaded at run time with dlopen, as Python's ctypes, GStreamer and other
// plugin hosts load libraries: the process ends normally whether the library is closed first or not,
// whether its streams still run, and whether the main thread or another one loads it and ends the
// process. Each case runs in a child process (tests/optiport/unload_probe.cpp) against simulated USB
// cameras served in the test process and a simulated 1394 camera.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camsim/simulator.h"
#include "simulated_cameras.h"
#include "test_support.h"

namespace {

using testsupport::ChildProcess;
using testsupport::ScopedEnv;
using testsupport::TempDir;

struct StackLibrary {
    std::string name;
    std::string path;
    int streams;  // callback streams the probe starts through it: 0 for a library without cameras
    bool optimised = false;
};

std::ostream& operator<<(std::ostream& out, const StackLibrary& library) {
    return out << library.name;
}

// Each library of this build, and of the optimised build beside it when there is one.
std::vector<StackLibrary> stackLibraries() {
    std::vector<StackLibrary> libraries = {
        {"Platform", PLATFORM_SHARED_LIBRARY, 0},
        {"Linkwell", LINKWELL_SHARED_LIBRARY, 1},
        {"Firewell", FIREWELL_SHARED_LIBRARY, 1},
        {"Optiport", OPTIPORT_SHARED_LIBRARY, 2},
    };
#ifdef OPTIMISED_STACK_DIR
    const std::string optimised = OPTIMISED_STACK_DIR;
    const std::vector<StackLibrary> released = {
        {"PlatformOptimised", optimised + "/platform/libcamplatform.so", 0, true},
        {"LinkwellOptimised", optimised + "/linkwell/liblinkwell.so", 1, true},
        {"FirewellOptimised", optimised + "/firewell/libfirewell.so", 1, true},
        {"OptiportOptimised", optimised + "/optiport/liboptiport.so", 2, true},
    };
    libraries.insert(libraries.end(), released.begin(), released.end());
#endif
    return libraries;
}

class Unload : public testing::TestWithParam<StackLibrary> {
protected:
    TempDir base;
    std::string runtime = base.file("rt");
    ScopedEnv runtimeEnv{"LINKWELL_RUNTIME_DIR", runtime};
    ScopedEnv devicesEnv{"LINKWELL_DEVICE_DIR", base.file("devices")};
    ScopedEnv firewireEnv{"FIREWELL_CAMERAS", std::string(FIREWELL_MODEL_DIR) + "/colour-cf200.json"};
    std::unique_ptr<camsim::Simulator> simulator;

    void SetUp() override {
        ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
        simulator = std::make_unique<camsim::Simulator>(base.file("devices"));
        simulator->plug(linkwelltest::catalogueModel("colour.json"));
    }
};

// The probe's next line of output, past the lines the USB library's enumeration prints.
std::optional<std::string> probeLine(ChildProcess& probe, int timeoutMs) {
    auto line = probe.readLine(timeoutMs);
    while (line && (line->rfind("Attempting to open ", 0) == 0 || line->rfind("FAILED to open ", 0) == 0)) {
        line = probe.readLine(timeoutMs);
    }
    return line;
}

// One way of ending: the probe's arguments after the library.
struct Ending {
    const char* name;
    bool stream;
    std::vector<std::string> arguments;
};

TEST_P(Unload, TheProcessEndsNormallyHoweverItLeavesTheLibrary) {
    const StackLibrary& library = GetParam();
    const Ending endings[] = {
        {"exit from the main thread", false, {}},
        {"dlclose, then exit from the main thread", false, {"close"}},
        {"exit from another thread", false, {"thread"}},
        {"dlclose and exit from another thread", false, {"close", "thread"}},
        {"exit from the main thread while streaming", true, {"stream"}},
        {"dlclose while streaming, then exit", true, {"stream", "close"}},
        {"exit from another thread while streaming", true, {"stream", "thread"}},
        {"dlclose while streaming and exit from another thread", true, {"stream", "close", "thread"}},
    };
    for (const Ending& ending : endings) {
        if (ending.stream && library.streams == 0) {
            continue;
        }
        SCOPED_TRACE(ending.name);
        // The leak check is left out where it cannot judge: a closed library no longer shows what it
        // still held (the state its threads may use until the process ends is never freed), and an
        // optimised library is not instrumented.
        const bool closes =
            std::find(ending.arguments.begin(), ending.arguments.end(), "close") != ending.arguments.end();
        std::optional<ScopedEnv> noLeakCheck;
        if (closes || library.optimised) {
            noLeakCheck.emplace("ASAN_OPTIONS", "detect_leaks=0");
        }
        std::vector<std::string> argv = {UNLOAD_PROBE, library.path};
        argv.insert(argv.end(), ending.arguments.begin(), ending.arguments.end());
        ChildProcess probe(argv);
        EXPECT_EQ(probeLine(probe, 30000), "loaded");
        if (ending.stream) {
            EXPECT_EQ(probeLine(probe, 60000), "streaming " + std::to_string(library.streams));
        }
        EXPECT_EQ(probe.wait(30000), 0) << "0: ended normally; 128 + n: ended by signal n";
    }
}

INSTANTIATE_TEST_SUITE_P(StackLibraries, Unload, testing::ValuesIn(stackLibraries()),
                         [](const testing::TestParamInfo<StackLibrary>& library) {
                             return library.param.name;
                         });

}  // namespace
