// The camsim program's command line: either serve cameras, or send one command to the camsim that
// serves them (plug, unplug, list).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace camsim {

enum class Action { Serve, Plug, Unplug, List };

struct CommandLine {
    Action action = Action::Serve;
    bool help = false;
    std::optional<std::string> deviceDirectory;  // --device-dir; the platform's device directory when absent
    std::optional<std::string> flashDirectory;   // --flash-dir; <runtime directory>/flash when absent
    bool fastStream = false;                     // --fast-stream: cameras stream as fast as possible
    std::vector<std::string> modelFiles;         // Serve: one or more; Plug: exactly one
    std::string cameraName;                      // Unplug
};

struct CommandLineResult {
    std::optional<CommandLine> commandLine;
    std::string error;  // what is wrong with the arguments when commandLine is empty
};

// `arguments` excludes the program name. A first argument "plug", "unplug" or "list" names a command
// for the running camsim; anything else is the serving command line.
CommandLineResult parseCommandLine(const std::vector<std::string>& arguments);

extern const char* const kUsage;

}  // namespace camsim
