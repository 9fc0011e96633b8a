/*
 * Tests the linkwell-run runner, which takes one "library,export" argument. A table of arguments
 * checks that runner::parseRunTarget splits at the last comma and refuses a missing comma, an
 * empty library, an empty export, an export containing a space, and an empty argument. The runner
 * binary is then started as a child process with the probe library. One test checks that the probe
 * is loaded, its export called and the library unloaded, in that order. Another checks the exit
 * code for each kind of bad input and that the error output names the cause.
 */
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "ipc_test_support.h"
#include "run_target.h"

namespace {

using ipctest::IpcTest;

// One parser case: the argument, whether it must parse, and the two parts expected when it does.
// The parts are empty and unchecked when the argument is invalid.
struct ParseCase {
    const char* argument;
    bool valid;
    const char* library;
    const char* exportName;
};

// The second case keeps the comma inside "/opt/a,b" in the library path, because only the last
// comma separates the export name.
TEST(RunTarget, SplitsAtTheLastComma) {
    const ParseCase cases[] = {
        {"/usr/lib/liblinkwell.so,DLL_Thread", true, "/usr/lib/liblinkwell.so", "DLL_Thread"},
        {"/opt/a,b/liblinkwell.so,DLL_Thread", true, "/opt/a,b/liblinkwell.so", "DLL_Thread"},
        {"liblinkwell.so", false, "", ""},
        {",DLL_Thread", false, "", ""},
        {"liblinkwell.so,", false, "", ""},
        {"liblinkwell.so,DLL Thread", false, "", ""},
        {"", false, "", ""},
    };
    for (const ParseCase& c : cases) {
        auto target = runner::parseRunTarget(c.argument);
        // The streamed argument names the failing case. ASSERT ends the test at the first case
        // whose validity is wrong.
        ASSERT_EQ(target.has_value(), c.valid) << c.argument;
        if (target) {
            EXPECT_EQ(target->library, c.library);
            EXPECT_EQ(target->exportName, c.exportName);
        }
    }
}

using RunnerTest = IpcTest;

TEST_F(RunnerTest, LoadsTheLibraryCallsTheExportAndUnloadsAtExit) {
    // A path beside the fixture's runtime directory. The probe appends to whatever file this
    // variable names, and does nothing at all when the variable is unset.
    std::string marker = runtimeDir() + "-marker";
    testsupport::ScopedEnv env("RUNNER_PROBE_MARKER", marker);
    auto run =
        ipctest::runCapturingErrors({LINKWELL_RUN_PATH, std::string(RUNNER_PROBE_PATH) + ",ProbeExport"});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    std::ifstream in(marker);
    // The exact text proves the order. The probe writes "load " from its constructor, "call " from
    // ProbeExport and "unload" from its destructor, and the file is read only after the child has
    // exited.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "load call unload");
    // Removed because the probe only appends, so a leftover file would make a rerun see the words
    // twice.
    std::remove(marker.c_str());
}

// One bad invocation: the arguments after the runner path, the exit code expected, and a substring
// its error output must contain.
struct FailureCase {
    std::vector<std::string> arguments;
    int exitCode;
    const char* mentions;
};

// Exit code 2 covers every usage error: no argument, no comma, or an extra argument. Code 3 is a
// library that cannot be loaded, and its path is printed. Code 4 is a library that loads but lacks
// the named export.
TEST_F(RunnerTest, ReportsBadArgumentsMissingLibrariesAndMissingExports) {
    const std::string probe = RUNNER_PROBE_PATH;
    const FailureCase cases[] = {
        {{}, 2, "usage"},
        {{probe}, 2, "usage"},
        {{probe + ",ProbeExport", "extra"}, 2, "usage"},
        {{"/nonexistent/liblinkwell.so,DLL_Thread"}, 3, "/nonexistent/liblinkwell.so"},
        {{probe + ",DLL_Thread"}, 4, "DLL_Thread"},
    };
    for (const FailureCase& c : cases) {
        std::vector<std::string> argv{LINKWELL_RUN_PATH};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        auto run = ipctest::runCapturingErrors(argv);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errorOutput;
        // Only the substring is checked, so the rest of the message may change freely.
        EXPECT_NE(run.errorOutput.find(c.mentions), std::string::npos) << run.errorOutput;
    }
}

}  // namespace
