/*
 * Turns the tool's command line into a Command and writes its help texts, both driven by one table
 * of subcommand specs. parseArguments picks a spec by the first word and sends any help request
 * off as a help topic. Otherwise it splits the remaining words into operands and options against
 * that spec, applies the options in order and then the operands onto the Command, and checks
 * options that exclude each other. The first error ends the parse and gets a pointer to the
 * subcommand's help appended. helpText builds each usage line from the same table, so a spec's
 * operand and option lists govern both parsing and help.
 */
#include "arguments.h"

#include <algorithm>

#include "feature_table.h"
#include "numbers.h"

namespace cameratool {

namespace {

// The longest stream or snapshot wait the command line accepts: a day.
constexpr double kMaxSeconds = 86400;
// The width of the help texts' lines.
constexpr std::size_t kHelpWidth = 100;
// Frames one snapshot may save.
constexpr std::uint32_t kMaxSnapshotFrames = 1000;

// Operands are listed in the order they must appear; split names the first missing one and
// applyOperands reads them by position.
struct SubcommandSpec {
    std::string_view name;
    Subcommand subcommand;
    std::vector<std::string_view> operands;  // their names, in order
    std::vector<std::string_view> flags;     // options without a value
    std::vector<std::string_view> valued;    // options that take a value
    std::string_view summary;
    std::string_view help;  // after the usage line
};

const std::vector<SubcommandSpec>& subcommands() {
    // Built on the first call and kept for the program's life, so pointers into it stay valid;
    // this order is also the order of the commands in the general help.
    static const std::vector<SubcommandSpec> specs = {
        {"list",
         Subcommand::List,
         {},
         {"--json"},
         {},
         "list the attached cameras",
         "Lists every attached camera: its index, bus, name, model code and serial number.\n"
         "  --json    one JSON array of objects with index, bus, name, modelCode, serial\n"},
        {"info",
         Subcommand::Info,
         {"CAMERA"},
         {},
         {},
         "describe a camera's formats, features and presets",
         "Opens the camera and describes its data record: firmware version, the video formats (size, bits,\n"
         "fixed or partial, the scan-area limits and units), the current format, every feature the camera\n"
         "offers with its range, automatic and on/off ability and current value, and the presets.\n"},
        {"get",
         Subcommand::Get,
         {"CAMERA", "FEATURE"},
         {},
         {},
         "read a feature",
         "Prints the feature's current value. FEATURE is a name (see 'features' below) or an identifier\n"
         "such as 0x820.\n"},
        {"set",
         Subcommand::Set,
         {"CAMERA", "FEATURE", "VALUE"},
         {},
         {"--save"},
         "set a feature",
         "Sets the feature after checking VALUE against the range the camera gives for it.\n"
         "  --save N  then save the camera's settings as preset N\n"
         "A setting lasts until the camera is next opened, and every opening (each run of this tool\n"
         "included) applies the preset saved last; --save N makes the setting part of preset N.\n"},
        {"format",
         Subcommand::Format,
         {"CAMERA", "N"},
         {},
         {"--save"},
         "choose the video format",
         "Makes format N (see 'info') the current format.\n"
         "  --save P  then save the camera's settings, the format included, as preset P\n"},
        {"area",
         Subcommand::Area,
         {"CAMERA", "X", "Y", "W", "H"},
         {},
         {"--save"},
         "set the scan area",
         "Sets the scan area of the current format, which must be a partial format: left X, top Y, width W,\n"
         "height H in pixels, inside the format's maximum size and in multiples of its units.\n"
         "  --save P  then save the camera's settings, the area included, as preset P\n"},
        {"preset",
         Subcommand::Preset,
         {"CAMERA", "load|save", "N"},
         {},
         {},
         "load or save a preset",
         "load N: makes preset N current and applies it to the camera.\n"
         "save N: saves the current settings as preset N; the camera applies it when next opened.\n"},
        {"snapshot",
         Subcommand::Snapshot,
         {"CAMERA"},
         {},
         {"-n", "-o", "--timeout"},
         "save frames as image files",
         "Saves frames of the camera's live video as BMP or PNG files, right side up: the next ones it\n"
         "can take while it writes the files.\n"
         "  -n N        frames to save (default 1, at most 1000)\n"
         "  -o PATTERN  file names; %d (or %03d and the like) is the frame number from 1, %% a percent\n"
         "              sign; the ending .bmp or .png chooses the type (default snapshot-%03d.png)\n"
         "  --timeout S give up when no frame arrives for S seconds (default 5)\n"},
        {"stream",
         Subcommand::Stream,
         {"CAMERA"},
         {},
         {"--seconds", "--frames", "--timeout"},
         "stream live video and show its statistics",
         "Streams live video and shows frames received, frames per second, frames dropped or in error and\n"
         "the time elapsed: on one updating line on a terminal, otherwise one line a second. Ends after\n"
         "the time or frame count given, or at Ctrl+C; then prints a summary.\n"
         "  --seconds S  stream for S seconds\n"
         "  --frames N   stream until N frames have arrived\n"
         "  --timeout S  give up when no frame arrives for S seconds (default 5)\n"},
        {"watch",
         Subcommand::Watch,
         {},
         {},
         {},
         "show cameras arriving and leaving",
         "Prints the cameras attached now, then every camera that arrives or leaves, until Ctrl+C.\n"},
    };
    return specs;
}

// Exact, case-sensitive match on the name; nullptr when nothing matches.
const SubcommandSpec* findSubcommand(std::string_view name) {
    const auto& specs = subcommands();
    const auto found =
        std::find_if(specs.begin(), specs.end(), [&](const auto& s) { return s.name == name; });
    return found == specs.end() ? nullptr : &*found;
}

// How the help names an option's value.
std::string_view valueName(std::string_view option) {
    if (option == "-o") {
        return "PATTERN";
    }
    return option == "--seconds" || option == "--timeout" ? "S" : "N";
}

bool isHelpOption(std::string_view argument) {
    return argument == "--help" || argument == "-h";
}

bool contains(const std::vector<std::string_view>& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Operands and options of one subcommand, split apart.
struct Split {
    std::vector<std::string_view> operands;
    std::vector<std::pair<std::string_view, std::string_view>> options;  // name, value ("" for flags)
    std::string error;
};

// An error returns at once with whatever was split so far; operand counts are checked only after
// every word has been read.
Split split(const SubcommandSpec& spec, const std::vector<std::string_view>& arguments) {
    Split result;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        // A lone "-" and words like "-5" count as operands, so negative numbers reach readNumber
        // and fail there; after "--" every word is an operand.
        const bool looksLikeOption = !optionsEnded && argument.size() > 1 && argument[0] == '-' &&
                                     !(argument[1] >= '0' && argument[1] <= '9');
        if (!looksLikeOption) {
            result.operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        std::string_view name = argument;
        std::optional<std::string_view> value;
        // Only long options take "=": "--frames=5" splits, but "-n=3" stays whole and is then an
        // unknown option.
        if (const auto equals = argument.find('='); argument.starts_with("--") && equals != argument.npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        // A flag given "=value" is not treated as a flag and ends up as an unknown option.
        if (contains(spec.flags, name) && !value) {
            result.options.emplace_back(name, "");
        } else if (contains(spec.valued, name)) {
            if (!value) {
                if (i + 1 == arguments.size()) {
                    // For "stream 0 --frames" this gives "option --frames needs a value", to which
                    // parseArguments appends the stream help pointer.
                    result.error = "option " + std::string(name) + " needs a value";
                    return result;
                }
                // The next word is taken as the value even if it starts with '-': "-o -n" sets the
                // pattern to "-n".
                value = arguments[++i];
            }
            result.options.emplace_back(name, *value);
        } else {
            result.error = "unknown option '" + std::string(argument) + "' for " + std::string(spec.name);
            return result;
        }
    }
    if (result.operands.size() < spec.operands.size()) {
        // Names the first operand not given: "get 0" reports "get: missing FEATURE".
        result.error =
            std::string(spec.name) + ": missing " + std::string(spec.operands[result.operands.size()]);
    } else if (result.operands.size() > spec.operands.size()) {
        result.error = std::string(spec.name) + ": unexpected operand '" +
                       std::string(result.operands[spec.operands.size()]) + "'";
    }
    return result;
}

// A number operand or option value; the error names what it was for.
bool readNumber(std::string_view text, std::string_view what, std::uint32_t& out, std::string& error) {
    if (auto number = parseUnsigned(text)) {
        out = *number;
        return true;
    }
    error =
        std::string(what) + " must be a whole number from 0 to 4294967295, not '" + std::string(text) + "'";
    return false;
}

// Names are already checked by split, so an unrecognised one falls through as success; repeating
// an option makes its last value count.
bool applyOption(Command& command, std::string_view name, std::string_view value, std::string& error) {
    if (name == "--json") {
        command.json = true;
    } else if (name == "--save") {
        std::uint32_t preset = 0;
        if (!readNumber(value, "the preset of --save", preset, error)) {
            return false;
        }
        command.saveAs = preset;
    } else if (name == "-n") {
        if (!readNumber(value, "the frame count of -n", command.frames, error)) {
            return false;
        }
        // -n takes 1 to 1000; 0 and 1001 are refused here after parsing.
        if (command.frames == 0 || command.frames > kMaxSnapshotFrames) {
            error = "the frame count of -n must be 1 to " + std::to_string(kMaxSnapshotFrames);
            return false;
        }
    } else if (name == "-o") {
        if (value.empty()) {
            error = "the pattern of -o is empty";
            return false;
        }
        command.pattern = value;
    } else if (name == "--seconds") {
        // Stored before the check, so a failed parse leaves seconds empty.
        command.seconds = parseSeconds(value, kMaxSeconds);
        if (!command.seconds) {
            error = "--seconds must be a number above 0 and at most 86400, not '" + std::string(value) + "'";
            return false;
        }
    } else if (name == "--timeout") {
        const std::optional<double> timeout = parseSeconds(value, kMaxSeconds);
        if (!timeout) {
            error = "--timeout must be a number above 0 and at most 86400, not '" + std::string(value) + "'";
            return false;
        }
        command.frameTimeout = *timeout;
    } else if (name == "--frames") {
        std::uint32_t frames = 0;
        if (!readNumber(value, "the count of --frames", frames, error)) {
            return false;
        }
        // --frames has no upper bound beyond the 32-bit range readNumber accepts.
        if (frames == 0) {
            error = "the count of --frames must be 1 or more";
            return false;
        }
        command.streamFrames = frames;
    }
    return true;
}

// Indexes operands directly, relying on split having given exactly the spec's count; any parse
// error stops the caller before it gets here.
bool applyOperands(Command& command, const std::vector<std::string_view>& operands, std::string& error) {
    if (!operands.empty()) {
        command.camera = operands[0];
    }
    switch (command.subcommand) {
        case Subcommand::Get:
            command.feature = operands[1];
            return true;
        case Subcommand::Set:
            command.feature = operands[1];
            return readNumber(operands[2], "VALUE", command.value, error);
        case Subcommand::Format:
            return readNumber(operands[1], "the format N", command.value, error);
        case Subcommand::Area: {
            // Filled in order, so area[0] is X, area[1] Y, area[2] W and area[3] H; the first bad
            // one stops the loop.
            static constexpr std::array<std::string_view, 4> kNames = {"X", "Y", "W", "H"};
            for (std::size_t i = 0; i < 4; ++i) {
                if (!readNumber(operands[i + 1], kNames[i], command.area[i], error)) {
                    return false;
                }
            }
            return true;
        }
        case Subcommand::Preset:
            // Only these two exact words are accepted; "Load" is refused.
            if (operands[1] == "load" || operands[1] == "save") {
                command.presetAction = operands[1] == "load" ? PresetAction::Load : PresetAction::Save;
                return readNumber(operands[2], "the preset N", command.value, error);
            }
            error = "preset: the action is load or save, not '" + std::string(operands[1]) + "'";
            return false;
        default:
            return true;
    }
}

}  // namespace

ParseResult parseArguments(const std::vector<std::string_view>& arguments) {
    // With no words at all there is no subcommand to point the error at, so it points at the
    // general help.
    if (arguments.empty()) {
        return {std::nullopt, "no command given (see '" + std::string(kProgramName) + " --help')"};
    }
    const std::string_view first = arguments[0];
    if (isHelpOption(first) || first == "help") {
        Command command;
        // "help stream" sets a topic and any words after it are ignored; plain "help" or "--help"
        // leaves the topic empty for the general text.
        if (first == "help" && arguments.size() > 1) {
            if (findSubcommand(arguments[1]) == nullptr) {
                return {std::nullopt, "no command '" + std::string(arguments[1]) + "' to help with"};
            }
            command.helpTopic = arguments[1];
        }
        return {command, {}};
    }
    const SubcommandSpec* spec = findSubcommand(first);
    if (spec == nullptr) {
        return {std::nullopt, "unknown command '" + std::string(first) + "' (see '" +
                                  std::string(kProgramName) + " --help')"};
    }
    const std::vector<std::string_view> rest(arguments.begin() + 1, arguments.end());
    // A -h or --help anywhere after the subcommand, even after "--" or in a value's place, wins
    // over every other error.
    if (std::any_of(rest.begin(), rest.end(), isHelpOption)) {
        Command command;
        command.helpTopic = spec->name;
        return {command, {}};
    }
    Command command;
    command.subcommand = spec->subcommand;
    Split parts = split(*spec, rest);
    std::string error = parts.error;
    for (const auto& [name, value] : parts.options) {
        // Stops at split's error or at the first option that fails, so later options are not
        // applied.
        if (!error.empty() || !applyOption(command, name, value, error)) {
            break;
        }
    }
    // Only a stream can carry both options.
    if (error.empty() && command.seconds && command.streamFrames) {
        error = "stream: give --seconds or --frames, not both";
    }
    if (error.empty()) {
        // Its return value is ignored; any failure is carried by error.
        applyOperands(command, parts.operands, error);
    }
    if (!error.empty()) {
        // For example "the frame count of -n must be 1 to 1000 (see 'optiport-tool snapshot
        // --help')".
        return {std::nullopt,
                error + " (see '" + std::string(kProgramName) + " " + std::string(spec->name) + " --help')"};
    }
    return {command, {}};
}

std::string helpText(std::string_view subcommand) {
    const std::string program(kProgramName);
    if (subcommand.empty()) {
        std::string text = "usage: " + program +
                           " COMMAND [ARGUMENTS]\n\n"
                           "A camera tool for scripts and headless machines, on the Optiport camera API.\n"
                           "CAMERA is a camera's index in 'list' or its name.\n\ncommands:\n";
        for (const auto& spec : subcommands()) {
            std::string name(spec.name);
            // Pads each name to 10 columns so the summaries line up; a longer name would be cut to
            // 10.
            name.resize(10, ' ');
            text += "  " + name + std::string(spec.summary) + "\n";
        }
        text += "\n'" + program +
                " COMMAND --help' describes a command. The exit status is 0 on success,\n"
                "1 when the camera work failed, 2 for a wrong command line, 130 after Ctrl+C in snapshot.\n";
        return text;
    }
    const SubcommandSpec* spec = findSubcommand(subcommand);
    if (spec == nullptr) {
        // An unknown subcommand gives an empty text.
        return {};
    }
    // Operands, then flags, then valued options, in table order: snapshot gives "usage:
    // optiport-tool snapshot CAMERA [-n N] [-o PATTERN] [--timeout S]".
    std::string usage = "usage: " + program + " " + std::string(spec->name);
    for (const auto& operand : spec->operands) {
        usage += " " + std::string(operand);
    }
    for (const auto& flag : spec->flags) {
        usage += " [" + std::string(flag) + "]";
    }
    for (const auto& option : spec->valued) {
        usage += " [" + std::string(option) + " " + std::string(valueName(option)) + "]";
    }
    std::string text = usage + "\n\n" + std::string(spec->help);
    if (spec->subcommand == Subcommand::Get || spec->subcommand == Subcommand::Set) {
        // Only get and set take feature names, so only their help lists them, wrapped to
        // kHelpWidth.
        text += "features:\n" + featureNameList(kHelpWidth) + "\n";
    }
    return text;
}

}  // namespace cameratool
