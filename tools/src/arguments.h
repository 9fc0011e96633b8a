// The command line of optiport-tool: which subcommand, its operands and options, checked for form
// (numbers are numbers, operands are all there) before any camera is touched. Whether a value suits
// the camera is decided later, against its data record.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cameratool {

inline constexpr std::string_view kProgramName = "optiport-tool";

enum class Subcommand { Help, List, Info, Get, Set, Format, Area, Preset, Snapshot, Stream, Watch };

enum class PresetAction { Load, Save };

// The default file name pattern of a snapshot: frames 1, 2, ... as snapshot-001.png, ...
inline constexpr std::string_view kDefaultSnapshotPattern = "snapshot-%03d.png";

// How long a stream may go without a frame before the tool gives up on it, unless told otherwise.
inline constexpr double kDefaultFrameTimeout = 5.0;

struct Command {
    Subcommand subcommand = Subcommand::Help;
    // Help: the subcommand whose help is asked for; empty for the overview.
    std::string helpTopic;

    std::string camera;                   // list index or name
    std::string feature;                  // name or number (get, set)
    std::uint32_t value = 0;              // set: the feature value; format: the index; preset: the number
    std::array<std::uint32_t, 4> area{};  // left, top, width, height
    PresetAction presetAction = PresetAction::Load;
    // set, format, area: also save the settings as this preset, so that later openings apply them.
    std::optional<std::uint32_t> saveAs;

    bool json = false;         // list
    std::uint32_t frames = 1;  // snapshot: frames to save
    std::string pattern{kDefaultSnapshotPattern};
    std::optional<double> seconds;  // stream: how long; with neither this nor streamFrames, until interrupted
    std::optional<std::uint32_t> streamFrames;
    // stream, snapshot: seconds without a frame after which the stream counts as failed.
    double frameTimeout = kDefaultFrameTimeout;
};

struct ParseResult {
    std::optional<Command> command;
    std::string error;  // when there is no command: what is wrong, one line
};

// Parses the arguments after the program name.
ParseResult parseArguments(const std::vector<std::string_view>& arguments);

// The help text of a subcommand by name, or of the program for an empty name; empty for an unknown name.
std::string helpText(std::string_view subcommand);

}  // namespace cameratool
