// optiport-tool run as a child process, its standard output and standard error kept apart.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace tooltest {

struct Finished {
    int status = -1;  // exit status; 128 + signal when a signal ended it; -1 when it did not end in time
    std::string out;
    std::string err;
};

class ToolProcess {
public:
    // Starts the program with the arguments, in the test's environment.
    ToolProcess(const std::string& program, const std::vector<std::string>& arguments);
    ~ToolProcess();
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    // The next line of standard output (without its newline); nullopt at its end or after the timeout.
    std::optional<std::string> readLine(int timeoutMs);
    void signal(int number);
    // Waits until the program ends and both outputs are closed; what it printed from here on (standard
    // output after the lines already read).
    Finished finish(int timeoutMs);

private:
    // Reads what is there into the buffers, waiting up to `timeoutMs`; false when nothing more can come.
    bool pump(int timeoutMs);

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string outBuffer_;
    std::string errBuffer_;
};

}  // namespace tooltest
