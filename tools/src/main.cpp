// optiport-tool: the camera tool for scripts and headless machines, built on the camera API alone.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"
#include "commands.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const cameratool::ParseResult parsed = cameratool::parseArguments(arguments);
    if (!parsed.command) {
        std::fprintf(stderr, "%s: %s\n", std::string(cameratool::kProgramName).c_str(), parsed.error.c_str());
        return cameratool::kExitUsage;
    }
    return cameratool::runCommand(*parsed.command);
}
