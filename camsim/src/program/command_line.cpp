#include "command_line.h"

namespace camsim {

const char* const kUsage =
    "usage: camsim [--device-dir DIR] MODEL.json [MODEL.json ...]\n"
    "Serves one simulated camera per model file, on the sockets cam-0001, cam-0002, ... of the device\n"
    "directory (default: $LINKWELL_DEVICE_DIR, else <runtime directory>/devices), until SIGINT or SIGTERM.\n"
    "  --device-dir DIR  serve the cameras in DIR (created with mode 0700 if missing)\n"
    "  --help            show this text\n";

CommandLineResult parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.empty() || argument[0] != '-') {
            line.modelFiles.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            line.help = true;
        } else if (argument == "--device-dir") {
            if (i + 1 == arguments.size()) {
                return {std::nullopt, "--device-dir needs a directory"};
            }
            line.deviceDirectory = arguments[++i];
        } else if (argument.rfind("--device-dir=", 0) == 0) {
            line.deviceDirectory = argument.substr(sizeof("--device-dir=") - 1);
        } else {
            return {std::nullopt, "unknown option " + argument};
        }
    }
    if (!line.help && line.modelFiles.empty()) {
        return {std::nullopt, "no model file given"};
    }
    return {line, {}};
}

}  // namespace camsim
