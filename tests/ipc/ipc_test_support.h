// What the cross-process tests share: a private runtime directory per test, and child processes.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/types.h>

#include "test_support.h"

namespace ipctest {

// Gives the test (and every child it starts) a runtime directory of its own.
class IpcTest : public testing::Test {
protected:
    const std::string& runtimeDir() const { return runtimeDir_; }

private:
    testsupport::TempDir base_;
    std::string runtimeDir_ = base_.file("rt");
    testsupport::ScopedEnv env_{"LINKWELL_RUNTIME_DIR", runtimeDir_};
};

// Starts ipc_peer with `arguments`; its standard error goes to the test's. Returns the pid (-1 on failure).
pid_t startPeer(const std::vector<std::string>& arguments);

// Waits for the child to end and returns its exit code; a child that is still running after `timeoutMs`
// is killed and -1 is returned (so is -1 for a child ended by a signal).
int waitExit(pid_t child, int timeoutMs = 20000);

struct RunResult {
    int exitCode = -1;
    std::string errorOutput;
};

// Runs `argv` (argv[0] a path) to its end, capturing its standard error.
RunResult runCapturingErrors(const std::vector<std::string>& argv);

using testsupport::eventually;

}  // namespace ipctest
