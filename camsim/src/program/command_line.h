// The camsim program's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace camsim {

struct CommandLine {
    bool help = false;
    std::optional<std::string> deviceDirectory;  // --device-dir; the platform's device directory when absent
    std::optional<std::string> flashDirectory;   // --flash-dir; <runtime directory>/flash when absent
    std::vector<std::string> modelFiles;
};

struct CommandLineResult {
    std::optional<CommandLine> commandLine;
    std::string error;  // what is wrong with the arguments when commandLine is empty
};

// `arguments` excludes the program name.
CommandLineResult parseCommandLine(const std::vector<std::string>& arguments);

extern const char* const kUsage;

}  // namespace camsim
