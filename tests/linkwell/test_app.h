// The test application (linkwell_test_app) as a child process: its message windows and the commands it
// answers on its standard input, one line each.
#pragma once

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace testsupport {

// An application started with some message windows; ready once it printed its handles.
struct App {
    std::unique_ptr<ChildProcess> process;
    std::vector<std::uint32_t> windows;

    std::string ask(const std::string& command) {
        process->send(command);
        return process->readLine().value_or("<no answer>");
    }

    // The device-change messages each window has received so far.
    std::vector<int> counts() {
        std::istringstream words(ask("counts"));
        std::string tag;
        words >> tag;
        std::vector<int> values;
        for (int v; words >> v;) {
            values.push_back(v);
        }
        return values;
    }
};

}  // namespace testsupport
