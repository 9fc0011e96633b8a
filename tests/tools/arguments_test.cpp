// The command line of optiport-tool: what each subcommand takes, and the one line that says what is
// wrong with a command line it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arguments.h"

namespace {

using cameratool::Command;
using cameratool::parseArguments;
using cameratool::PresetAction;
using cameratool::Subcommand;

// Turns string literals into the string_view list that parseArguments takes; the views point at
// the literals, which last for the whole program.
std::vector<std::string_view> argv(std::initializer_list<const char*> words) {
    return {words.begin(), words.end()};
}

// For command lines that must be accepted: a refusal fails the test with the parser's error, and a
// default Command is returned so the checks that follow still run.
Command parsed(std::initializer_list<const char*> words) {
    const auto result = parseArguments(argv(words));
    EXPECT_TRUE(result.command.has_value()) << result.error;
    return result.command.value_or(Command{});
}

TEST(ToolArguments, EachSubcommandTakesItsOperandsAndOptions) {
    Command list = parsed({"list", "--json"});
    EXPECT_EQ(list.subcommand, Subcommand::List);
    EXPECT_TRUE(list.json);

    // The hexadecimal 0x28 must come out as 40, and --save 2 fills saveAs.
    Command set = parsed({"set", "USB Colour LC130-0", "gain", "0x28", "--save", "2"});
    EXPECT_EQ(set.subcommand, Subcommand::Set);
    EXPECT_EQ(set.camera, "USB Colour LC130-0");
    EXPECT_EQ(set.feature, "gain");
    EXPECT_EQ(set.value, 40u);
    EXPECT_EQ(set.saveAs, 2u);

    // The first operand is the camera and the four after it fill area; without --save, saveAs
    // stays empty.
    Command area = parsed({"area", "1", "8", "2", "640", "480"});
    EXPECT_EQ(area.area, (std::array<std::uint32_t, 4>{8, 2, 640, 480}));
    EXPECT_EQ(area.saveAs, std::nullopt);

    Command preset = parsed({"preset", "0", "save", "3"});
    EXPECT_EQ(preset.presetAction, PresetAction::Save);
    EXPECT_EQ(preset.value, 3u);

    Command snapshot = parsed({"snapshot", "0", "-n", "5", "-o", "out/shot-%02d.bmp"});
    EXPECT_EQ(snapshot.frames, 5u);
    EXPECT_EQ(snapshot.pattern, "out/shot-%02d.bmp");
    EXPECT_EQ(parsed({"snapshot", "0"}).pattern, cameratool::kDefaultSnapshotPattern);

    // --seconds=2.5 tests the = form and an option placed before the operand; frameTimeout keeps
    // its default when --timeout is absent.
    Command stream = parsed({"stream", "--seconds=2.5", "0"});
    EXPECT_EQ(stream.camera, "0");
    EXPECT_EQ(stream.seconds, 2.5);
    EXPECT_EQ(parsed({"stream", "0", "--frames", "30"}).streamFrames, 30u);
    EXPECT_EQ(stream.frameTimeout, cameratool::kDefaultFrameTimeout);
    EXPECT_EQ(parsed({"snapshot", "0", "--timeout", "60"}).frameTimeout, 60.0);

    // After "--" an operand may begin with a dash.
    EXPECT_EQ(parsed({"info", "--", "-odd-name"}).camera, "-odd-name");
}

TEST(ToolArguments, HelpIsAskedForWithHelpOrDashDashHelpAnywhere) {
    // --help on its own gives help with an empty topic, the same topic that helpText takes for the
    // overview.
    EXPECT_EQ(parsed({"--help"}).helpTopic, "");
    EXPECT_EQ(parsed({"help", "stream"}).helpTopic, "stream");
    // --help after a subcommand's operands turns the whole command into help on that subcommand,
    // and -h does the same.
    const Command help = parsed({"set", "0", "--help"});
    EXPECT_EQ(help.subcommand, Subcommand::Help);
    EXPECT_EQ(help.helpTopic, "set");
    EXPECT_EQ(parsed({"watch", "-h"}).helpTopic, "watch");
}

TEST(ToolArguments, AWrongCommandLineIsRefusedWithOneLineSayingWhy) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::string error;
    };
    // Once a subcommand is known, its error ends with a pointer to that subcommand's help. Range
    // errors name the operand and quote the text as given; 4294967296 is one past the u32 maximum,
    // and nan and 0 both fail the above-0 rule.
    const Case cases[] = {
        {{}, "no command given (see 'optiport-tool --help')"},
        {{"shoot"}, "unknown command 'shoot' (see 'optiport-tool --help')"},
        {{"help", "shoot"}, "no command 'shoot' to help with"},
        {{"get", "0"}, "get: missing FEATURE (see 'optiport-tool get --help')"},
        {{"info", "0", "1"}, "info: unexpected operand '1' (see 'optiport-tool info --help')"},
        {{"list", "--yaml"}, "unknown option '--yaml' for list (see 'optiport-tool list --help')"},
        {{"set", "0", "gain", "-1"},
         "VALUE must be a whole number from 0 to 4294967295, not '-1' (see 'optiport-tool set --help')"},
        {{"set", "0", "gain", "4294967296"},
         "VALUE must be a whole number from 0 to 4294967295, not '4294967296' (see 'optiport-tool set "
         "--help')"},
        {{"area", "0", "0", "0", "64x", "32"},
         "W must be a whole number from 0 to 4294967295, not '64x' (see 'optiport-tool area --help')"},
        {{"preset", "0", "apply", "1"},
         "preset: the action is load or save, not 'apply' (see 'optiport-tool preset --help')"},
        {{"snapshot", "0", "-n", "0"},
         "the frame count of -n must be 1 to 1000 (see 'optiport-tool snapshot --help')"},
        {{"snapshot", "0", "-o"}, "option -o needs a value (see 'optiport-tool snapshot --help')"},
        {{"stream", "0", "--seconds", "0"},
         "--seconds must be a number above 0 and at most 86400, not '0' (see 'optiport-tool stream --help')"},
        {{"stream", "0", "--seconds", "nan"},
         "--seconds must be a number above 0 and at most 86400, not 'nan' (see 'optiport-tool stream "
         "--help')"},
        {{"stream", "0", "--seconds", "1", "--frames", "5"},
         "stream: give --seconds or --frames, not both (see 'optiport-tool stream --help')"},
        {{"snapshot", "0", "--timeout", "-1"},
         "--timeout must be a number above 0 and at most 86400, not '-1' (see 'optiport-tool snapshot "
         "--help')"},
        {{"format", "0", "1", "--save"}, "option --save needs a value (see 'optiport-tool format --help')"},
    };
    for (const auto& c : cases) {
        const auto result = parseArguments(c.arguments);
        // Printing the arguments shows which case was wrongly accepted.
        EXPECT_FALSE(result.command.has_value()) << testing::PrintToString(c.arguments);
        EXPECT_EQ(result.error, c.error);
    }
}

TEST(ToolArguments, HelpTextsGiveTheUsageOfEachCommand) {
    const std::string overview = cameratool::helpText("");
    for (const char* name :
         {"list", "info", "get", "set", "format", "area", "preset", "snapshot", "stream", "watch"}) {
        // Each name must start an overview line indented by two spaces and be followed by a space,
        // so a match inside another word does not count.
        EXPECT_NE(overview.find(std::string("\n  ") + name + " "), std::string::npos) << name;
        EXPECT_FALSE(cameratool::helpText(name).empty()) << name;
    }
    EXPECT_EQ(
        cameratool::helpText("set").rfind("usage: optiport-tool set CAMERA FEATURE VALUE [--save N]\n", 0),
        0u);
    EXPECT_EQ(cameratool::helpText("snapshot")
                  .rfind("usage: optiport-tool snapshot CAMERA [-n N] [-o PATTERN] [--timeout S]\n", 0),
              0u);
    EXPECT_NE(cameratool::helpText("get").find("\nfeatures:\ntransmission, save-channel, "),
              std::string::npos);
    // An unknown topic has no help text at all.
    EXPECT_EQ(cameratool::helpText("shoot"), "");
}

}  // namespace
