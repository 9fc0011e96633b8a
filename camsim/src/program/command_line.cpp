/*
 * Turns the program's arguments into a CommandLine or an error text. A first word matching a
 * control command goes to parseControlCommand, which checks that command's operand count.
 * Otherwise the arguments are scanned as serving options, and every non-option argument, plus
 * everything after "--", is taken as a model file. The directory options write into whichever
 * optional field directoryOption returns. kUsage holds the help text.
 */
#include "command_line.h"

#include <array>
#include <utility>

namespace camsim {

const char* const kUsage =
    "usage: camsim [--device-dir DIR] [--flash-dir DIR] [--fast-stream] MODEL.json [MODEL.json ...]\n"
    "       camsim plug MODEL.json | camsim unplug CAMERA | camsim list\n"
    "Serves one simulated camera per model file, on the sockets cam-0001, cam-0002, ... of the device\n"
    "directory (default: $LINKWELL_DEVICE_DIR, else <runtime directory>/devices), until SIGINT or SIGTERM.\n"
    "Each camera keeps its flash (camera record and presets) in <flash directory>/<model "
    "code>-<serial>.flash,\n"
    "made from the model file on first use; delete the file to start again from the model.\n"
    "  --device-dir DIR  serve the cameras in DIR (created with mode 0700 if missing)\n"
    "  --flash-dir DIR   keep the flash files in DIR (default <runtime directory>/flash; created with\n"
    "                    mode 0700 if missing)\n"
    "  --fast-stream     stream each transfer as soon as it is read, instead of at the model's frame rate\n"
    "                    (for the cameras plugged later on too)\n"
    "  --help            show this text\n"
    "While serving, camsim takes commands on its control socket, <runtime directory>/camsim.control\n"
    "(one serving camsim per runtime directory):\n"
    "  camsim plug MODEL.json  plugs in one more camera of that model and prints its name\n"
    "  camsim unplug CAMERA    unplugs the camera of that name (cam-0002); its flash file stays\n"
    "  camsim list             prints every camera served so far, one per line, fields separated by tabs:\n"
    "                          name, model name, model code, serial, plugged or unplugged\n";

namespace {

// One entry per control command: its first word, the Action it selects, and a description of its
// operand for error messages.
struct ControlCommand {
    const char* word;
    Action action;
    const char* operand;  // what the one operand is; nullptr: the command takes none
};

constexpr std::array kControlCommands = {
    ControlCommand{"plug", Action::Plug, "a model file"},
    ControlCommand{"unplug", Action::Unplug, "a camera name"},
    ControlCommand{"list", Action::List, nullptr},
};

// Where the value of a directory option ("--name DIR" or "--name=DIR") goes; nullptr for any other
// argument.
std::optional<std::string>* directoryOption(CommandLine& line, const std::string& argument) {
    // Only the part before '=' is compared, so "--flash-dir=/tmp/f" matches "--flash-dir". Without
    // '=', find returns npos and the whole argument is kept.
    std::string name = argument.substr(0, argument.find('='));
    if (name == "--device-dir") {
        return &line.deviceDirectory;
    }
    if (name == "--flash-dir") {
        return &line.flashDirectory;
    }
    return nullptr;
}

CommandLineResult parseControlCommand(const ControlCommand& command,
                                      const std::vector<std::string>& arguments) {
    // The command word itself is dropped, leaving only its operands.
    std::vector<std::string> operands(arguments.begin() + 1, arguments.end());
    std::size_t wanted = command.operand == nullptr ? 0 : 1;
    // For example, "unplug" alone gives "unplug needs a camera name", and "list x" gives "list
    // takes no arguments".
    if (operands.size() != wanted) {
        return {std::nullopt, std::string(command.word) + (command.operand == nullptr
                                                               ? " takes no arguments"
                                                               : std::string(" needs ") + command.operand)};
    }
    CommandLine line;
    line.action = command.action;
    if (command.action == Action::Plug) {
        // Plug keeps its single operand as the one entry of modelFiles.
        line.modelFiles = std::move(operands);
    } else if (command.action == Action::Unplug) {
        line.cameraName = operands.front();
    }
    return {line, {}};
}

}  // namespace

CommandLineResult parseCommandLine(const std::vector<std::string>& arguments) {
    for (const ControlCommand& command : kControlCommands) {
        // Only the first argument is tested, so in "a.json plug" the word plug is taken as a model
        // file.
        if (!arguments.empty() && arguments.front() == command.word) {
            return parseControlCommand(command, arguments);
        }
    }
    CommandLine line;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An empty argument counts as a model file. A lone "-" falls through to "unknown option
        // -".
        if (optionsEnded || argument.empty() || argument[0] != '-') {
            line.modelFiles.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            line.help = true;
        } else if (argument == "--fast-stream") {
            line.fastStream = true;
        } else if (std::optional<std::string>* directory = directoryOption(line, argument)) {
            // "--device-dir=" sets an empty directory. The spaced form takes the next argument
            // even if it starts with '-'.
            auto equals = argument.find('=');
            if (equals != std::string::npos) {
                *directory = argument.substr(equals + 1);
            } else if (i + 1 == arguments.size()) {
                // The option was the last argument, so there is no value to take.
                return {std::nullopt, argument + " needs a directory"};
            } else {
                *directory = arguments[++i];
            }
        } else {
            return {std::nullopt, "unknown option " + argument};
        }
    }
    // --help needs no model file. Any other serving command line needs at least one.
    if (!line.help && line.modelFiles.empty()) {
        return {std::nullopt, "no model file given"};
    }
    return {line, {}};
}

}  // namespace camsim
