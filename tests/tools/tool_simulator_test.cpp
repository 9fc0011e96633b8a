// optiport-tool as a user runs it, against cameras the simulator serves in the test process: USB
// cameras of the camsim catalogue and, where a test lists one, a simulated IEEE 1394 camera. Each
// subcommand's main path and its failures, with what the camera received and, for snapshots, the
// picture in the file compared with the scene the simulated camera films.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "camsim/model.h"
#include "camsim/simulator.h"
#include "camsim/test_scene.h"
#include "image_reading.h"
#include "test_support.h"
#include "tool_process.h"

namespace {

using testsupport::eventually;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using tooltest::Finished;
using tooltest::ToolProcess;

// Bounds each whole run of the tool, each awaited watch line and each wait for a stream to start.
constexpr int kRunMs = 60000;  // a run of the tool, generous for sanitizer builds on a loaded machine
// The colour camera's name as a CAMERA operand; it ends in -0 because that camera is plugged
// first.
const std::string kColour = "USB Colour LC130-0";
// Streams wait this long for a frame: the first one may be slow to come on a loaded machine.
const std::string kPatient = "--timeout";
const std::string kPatientSeconds = "60";
// The text watch prints after "present: " and "left: " for the colour camera.
const std::string kColourSummary = kColour + " (USB, model 000a, serial 00001021)";

// A model that fails to load records a non-fatal failure carrying the loader's error, then falls
// back to a default Model so the test goes on.
camsim::Model catalogueModel(const std::string& file) {
    auto result = camsim::loadModelFile(std::string(CAMSIM_MODEL_DIR) + "/" + file);
    EXPECT_TRUE(result.model.has_value()) << result.error;
    return result.model.value_or(camsim::Model{});
}

// Keeps only lines ended by a newline: "a\nb" gives {"a"}, the unterminated "b" is dropped, and an
// empty text gives no lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::size_t start = 0;
    // end is the next newline; start moves one past it, so an empty line between two newlines is
    // kept as "".
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        result.push_back(text.substr(start, end - start));
    }
    return result;
}

// Every test gets a fresh temporary directory holding a runtime and a device directory, and
// environment variables naming them, which the tool inherits when it is started.
class Tool : public testing::Test {
protected:
    TempDir base;
    std::string runtime = base.file("rt");
    std::string devices = base.file("devices");
    // Members initialise in declaration order, so base, runtime and devices are ready before these
    // variables are set from them.
    ScopedEnv runtimeEnv{"LINKWELL_RUNTIME_DIR", runtime};
    ScopedEnv devicesEnv{"LINKWELL_DEVICE_DIR", devices};
    // The 1394 cameras come from the runtime directory's list alone.
    ScopedEnv firewireVariable{"FIREWELL_CAMERAS", ""};
    // colour and mono point at cameras owned by the simulator; they stay null until a test plugs
    // them.
    std::unique_ptr<camsim::Simulator> simulator;
    camsim::SimulatedCamera* colour = nullptr;
    camsim::SimulatedCamera* mono = nullptr;

    void SetUp() override {
        ::unsetenv("FIREWELL_CAMERAS");
        // The runtime directory must not exist yet; mkdir failing, for instance with EEXIST, stops
        // the test here.
        ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
        // Each test starts with a simulator serving devices under its own device directory and no
        // camera plugged.
        simulator = std::make_unique<camsim::Simulator>(devices);
    }

    // The colour camera as camera 0 ("USB Colour LC130-0") and the monochrome one as camera 1.
    void plugBoth() {
        // Plugging order fixes the USB order: colour is USB camera 0 and mono USB camera 1, which
        // become indexes 1 and 2 once a 1394 camera is listed.
        colour = &simulator->plug(catalogueModel("colour.json"));
        mono = &simulator->plug(catalogueModel("mono.json"));
    }

    void listFirewireCamera() const {
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before the tool runs.
        std::ofstream(runtime + "/firewell-cameras") << FIREWELL_MODEL_DIR "/colour-cf200.json\n";
    }

    // Starts the tool and waits up to kRunMs for it to end, returning its status and everything it
    // wrote.
    static Finished run(const std::vector<std::string>& arguments) {
        ToolProcess tool(OPTIPORT_TOOL, arguments);
        return tool.finish(kRunMs);
    }

    // Runs a command that must fail: its status 1 and its one line on standard error.
    static void expectFailure(const std::vector<std::string>& arguments, const std::string& line) {
        const Finished finished = run(arguments);
        // Status 1 marks failed camera work; command-line errors give 2 and are checked on their
        // own.
        EXPECT_EQ(finished.status, 1) << testing::PrintToString(arguments) << "\n" << finished.err;
        EXPECT_EQ(finished.err, "optiport-tool: " + line + "\n") << testing::PrintToString(arguments);
    }

    // The whole of standard output must match line by line, and standard error must be empty.
    static void expectSuccess(const std::vector<std::string>& arguments,
                              const std::vector<std::string>& out) {
        const Finished finished = run(arguments);
        EXPECT_EQ(finished.status, 0) << testing::PrintToString(arguments) << "\n" << finished.err;
        EXPECT_EQ(lines(finished.out), out) << testing::PrintToString(arguments);
        EXPECT_EQ(finished.err, "");
    }
};

// Both output forms are checked with no camera first, then with the 1394 camera listed and both
// USB cameras plugged.
TEST_F(Tool, ListsEveryCameraForPeopleAndForScripts) {
    expectSuccess({"list"}, {"no camera"});
    expectSuccess({"list", "--json"}, {"[]"});
    listFirewireCamera();
    plugBoth();
    // The 1394 camera comes first as index 0 and the columns are padded to the longest name.
    expectSuccess({"list"}, {"0  IEEE 1394  IIDC Colour CF-200 #1  model 0120  serial 00070213",
                             "1  USB        USB Colour LC130-0     model 000a  serial 00001021",
                             "2  USB        USB Mono LM030-1       model 0013  serial 00000507"});
    // In JSON the serial is a plain number, so 00070213 becomes 70213.
    expectSuccess(
        {"list", "--json"},
        {"[",
         R"(  {"index": 0, "bus": "IEEE 1394", "name": "IIDC Colour CF-200 #1", "modelCode": "0120", "serial": 70213},)",
         R"(  {"index": 1, "bus": "USB", "name": "USB Colour LC130-0", "modelCode": "000a", "serial": 1021},)",
         R"(  {"index": 2, "bus": "USB", "name": "USB Mono LM030-1", "modelCode": "0013", "serial": 507})",
         "]"});
}

TEST_F(Tool, CommandsThatNeedACameraFailOnOneWithoutIt) {
    expectFailure({"info", "0"}, "no camera is attached");
    plugBoth();
    // With two cameras plugged, valid indexes are 0 and 1.
    expectFailure({"info", "2"}, "no camera number 2: the cameras attached are 0 to 1");
    // A name must match whole: without its -0 ending no camera is found.
    expectFailure({"get", "USB Colour LC130", "gain"},
                  "no camera named 'USB Colour LC130' is attached (see 'list')");
    // An option missing its value is a command-line error: status 2 and a pointer to the
    // subcommand's help.
    const Finished usage = run({"stream", "0", "--frames"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.err,
              "optiport-tool: option --frames needs a value (see 'optiport-tool stream --help')\n");
    const Finished help = run({"snapshot", "--help"});
    EXPECT_EQ(help.status, 0);
    // rfind from position 0 returning 0 means the output starts with this usage line.
    EXPECT_EQ(help.out.rfind("usage: optiport-tool snapshot CAMERA [-n N] [-o PATTERN] [--timeout S]\n", 0),
              0u);
}

TEST_F(Tool, InfoDescribesTheCameraInWords) {
    listFirewireCamera();
    plugBoth();
    // Each expected line may appear anywhere in the output; the asterisk marks the current format.
    const Finished usb = run({"info", kColour});
    ASSERT_EQ(usb.status, 0) << usb.err;
    const std::vector<std::string> out = lines(usb.out);
    for (const std::string line :
         {"USB Colour LC130-0", "  bus: USB, model code 000a, serial number 00001021",
          "  firmware version: 0x3", "  formats: 3 (current 0)",
          "  * 0 \"1280 x 1024\": 1280 x 1024 pixels, 24-bit colour, 8 bits per pixel sent, pixel code 1, "
          "partial: "
          "scan area at (0, 0) within 1280 x 1024 in units of 8 x 2",
          "    2 \"640 x 480 UYVY\": 640 x 480 pixels, 24-bit colour, 8 bits per pixel sent, pixel code 10, "
          "fixed",
          "    white-balance (0x80c): 0 to 255, automatic mode available, value 2048",
          "    gain (0x820): 0 to 63, value 16", "    trigger-mode (0x830): 0 to 1, on/off switch, value 0",
          "    command-exposure (0x1e54): value 10", "  presets: 0 to 3, current 0"}) {
        EXPECT_NE(std::find(out.begin(), out.end(), line), out.end()) << line << "\n" << usb.out;
    }
    // Index 0 is the listed 1394 camera, whose current format is 1.
    const Finished firewire = run({"info", "0"});
    ASSERT_EQ(firewire.status, 0) << firewire.err;
    EXPECT_NE(firewire.out.find("\n  bus: IEEE 1394, model code 0120, serial number 00070213\n"),
              std::string::npos)
        << firewire.out;
    EXPECT_NE(firewire.out.find("\n  * 1 \"640 x 480 RGB\": 640 x 480 pixels"), std::string::npos)
        << firewire.out;
}

TEST_F(Tool, SetsAFeatureWithinItsRangeAndRefusesOneOutside) {
    plugBoth();
    expectSuccess({"get", kColour, "gain"}, {"16"});
    expectSuccess({"set", kColour, "gain", "63"}, {"gain set to 63"});
    // Reads the simulated camera itself, so the new value is proved to have reached it.
    EXPECT_EQ(colour->featureValue(0x820), 63u);

    colour->clearRequests();
    // A feature given by its identifier is reported under its name, and the range is checked
    // before anything is sent.
    expectFailure({"set", kColour, "0x820", "64"}, "gain 64 is out of range: the camera takes 0 to 63");
    EXPECT_NE(colour->featureValue(0x820), 64u) << "the value never reached the camera";
    // Camera 1 is the monochrome one: it lacks gamma, in0 is read-only, and an unknown name gets a
    // different message from a feature the camera lacks.
    expectFailure({"set", "1", "gamma", "10"}, "the camera has no feature gamma");
    expectFailure({"set", "1", "in0", "1"}, "in0 can be read but not set");
    expectFailure({"get", "1", "exposure"}, "unknown feature 'exposure' (see 'optiport-tool get --help')");

    // Each opening applies the preset saved last: a setting outlives the run only when saved.
    expectSuccess({"get", kColour, "gain"}, {"16"});
    // Saving to preset 0 is what lets the next run read 40.
    expectSuccess({"set", kColour, "gain", "40", "--save", "0"}, {"gain set to 40", "saved as preset 0"});
    expectSuccess({"get", kColour, "gain"}, {"40"});
    // The trigger is an on/off switch.
    expectSuccess({"set", kColour, "trigger-mode", "1"}, {"trigger-mode set to 1"});
    EXPECT_EQ(colour->featureOnOff(0x830), 1u);
    // The monochrome camera offers no trigger at all.
    expectFailure({"set", "1", "trigger-mode", "1"}, "the camera has no feature trigger-mode");
}

TEST_F(Tool, ChangesFormatScanAreaAndPresets) {
    plugBoth();
    expectSuccess(
        {"format", kColour, "1"},
        {"format 1 \"640 x 512 binned\": 640 x 512 pixels, 24-bit colour, 8 bits per pixel sent, pixel code "
         "1, fixed"});
    // The change is seen in the simulated camera's state, not only in the tool's output.
    EXPECT_EQ(colour->currentFormat(), 1u);
    expectFailure({"format", kColour, "3"},
                  "format 3 does not exist: camera USB Colour LC130-0 has formats 0 to 2");

    // The colour format's units are 8 x 2, so (8, 2) with 640 x 480 is aligned.
    expectSuccess({"area", kColour, "8", "2", "640", "480"}, {"scan area 640 x 480 at (8, 2)"});
    expectFailure({"area", kColour, "4", "2", "640", "480"},
                  "left and width must be multiples of 8, top and height of 2");
    // The width fits on its own, but 8 + 1280 passes the 1280-pixel format width.
    expectFailure({"area", kColour, "8", "2", "1280", "480"},
                  "the area 1280 x 480 at (8, 2) does not lie within the format's 1280 x 1024 pixels");
    // The monochrome camera's current format is fixed, so any area is refused.
    expectFailure({"area", "1", "0", "0", "320", "240"},
                  "the current format \"640 x 480\" is fixed: its scan area cannot be set");

    expectSuccess({"preset", kColour, "load", "1"}, {"preset 1 loaded"});
    // Loading preset 1 changes the camera's gain to 32, the gain stored in that preset.
    EXPECT_EQ(colour->featureValue(0x820), 32u) << "preset 1's gain";
    expectSuccess({"preset", kColour, "save", "2"}, {"preset 2 saved"});
    // The monochrome camera has only presets 0 and 1.
    expectFailure({"preset", "1", "save", "2"},
                  "preset 2 does not exist: camera USB Mono LM030-1 has presets 0 to 1");
}

// ---- snapshots -----------------------------------------------------------------------------------

// The mean difference per sample between an image (top row first, R G B or grey) and picture `p` of the
// scene, over every 8th pixel of every 8th row.
double distanceFromScene(const tooltest::Image& image, std::uint64_t p) {
    // Each grey pixel adds one sample and each colour pixel three; for two grey pixels off by 4
    // and 0 the result is 2.0. An image with no rows or columns gives 0/0, a NaN that no tolerance
    // accepts.
    double total = 0;
    std::size_t count = 0;
    for (std::uint32_t y = 0; y < image.height; y += 8) {
        for (std::uint32_t x = 0; x < image.width; x += 8) {
            const camsim::Rgb scene = camsim::sceneColour(p, x, y);
            const std::uint8_t* pixel =
                image.pixels.data() + (std::size_t{y} * image.width + x) * image.channels;
            if (image.channels == 3) {
                total += std::abs(pixel[0] - scene.r) + std::abs(pixel[1] - scene.g) +
                         std::abs(pixel[2] - scene.b);
            } else {
                total += std::abs(pixel[0] - camsim::greyOf(scene));
            }
            count += image.channels;
        }
    }
    return total / static_cast<double>(count);
}

// Whether the image is within `tolerance` of a picture of the scene's cycle: the stream may lose
// transfers, so a saved frame may show any picture, but it must show one.
bool showsAPictureOfTheScene(const tooltest::Image& image, double tolerance) {
    // Pictures 0 to 255 are tried in turn, stopping at the first within tolerance.
    for (std::uint64_t p = 0; p < 256; ++p) {
        if (distanceFromScene(image, p) <= tolerance) {
            return true;
        }
    }
    return false;
}

TEST_F(Tool, SnapshotFilesHoldThePictureTheCameraSent) {
    plugBoth();
    // Monochrome files must match a picture exactly (tolerance 0); colour ones may differ by up to
    // 3 for the demosaic.
    struct Case {
        std::string camera;
        std::string pattern;
        bool png;
        bool colour;
        std::uint32_t width;
        std::uint32_t height;
        // The demosaic loses a little at the edges of the patches and the disc (up to 2.1 at this
        // sampling); a flipped or colour-swapped picture is far from every picture of the cycle.
        double tolerance;
        std::uint32_t frames;
    };
    const Case cases[] = {
        {kColour, base.file("colour-%02d.png"), true, true, 1280, 1024, 3.0, 2},
        {kColour, base.file("colour-%02d.bmp"), false, true, 1280, 1024, 3.0, 1},
        {"1", base.file("mono-%d.bmp"), false, false, 640, 480, 0.0, 6},  // more than the tool's ring holds
        {"1", base.file("mono-%d.png"), true, false, 640, 480, 0.0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        // The long frame wait lets the first frame come late on a slow machine without failing the
        // run.
        const Finished finished = run({"snapshot", c.camera, "-n", std::to_string(c.frames), "-o", c.pattern,
                                       kPatient, kPatientSeconds});
        ASSERT_EQ(finished.status, 0) << finished.err;
        std::vector<std::string> names;
        for (std::uint32_t k = 1; k <= c.frames; ++k) {
            char name[256];
            // Expands the pattern as printf does, so frame 1 of colour-%02d.png is colour-01.png;
            // the tool must print exactly these names, in order from 1.
            std::snprintf(name, sizeof name, c.pattern.c_str(), static_cast<int>(k));
            names.push_back(name);
        }
        EXPECT_EQ(lines(finished.out), names);
        for (const auto& name : names) {
            const auto bytes = tooltest::readFileBytes(name);
            const tooltest::Image image =
                c.png ? tooltest::readPng(bytes, c.colour) : tooltest::readBmp(bytes);
            ASSERT_EQ(image.width, c.width) << name;
            ASSERT_EQ(image.height, c.height) << name;
            ASSERT_EQ(image.channels, c.colour ? 3u : 1u) << name;
            EXPECT_TRUE(showsAPictureOfTheScene(image, c.tolerance)) << name;
            // BMP stores rows bottom-up, so a colour BMP flipped back must match no picture, which
            // proves the rows were written in the right order.
            if (!c.png && c.colour) {
                tooltest::Image flipped = image;
                // One colour row is width times 3 bytes; row y of the copy takes row height-1-y,
                // so with 1024 rows row 0 takes row 1023.
                const std::size_t row = std::size_t{image.width} * 3;
                for (std::uint32_t y = 0; y < image.height; ++y) {
                    std::copy_n(
                        image.pixels.begin() + static_cast<std::ptrdiff_t>((image.height - 1 - y) * row), row,
                        flipped.pixels.begin() + static_cast<std::ptrdiff_t>(y * row));
                }
                EXPECT_FALSE(showsAPictureOfTheScene(flipped, 5.5)) << "upside down it matches no picture";
            }
        }
    }
}

TEST_F(Tool, ASnapshotToAPathThatCannotBeWrittenFailsBeforeTheStream) {
    plugBoth();
    const std::string notADirectory = base.file("plain-file");
    std::ofstream(notADirectory) << "x";
    // The parent of the path is a plain file.
    expectFailure({"snapshot", kColour, "-o", notADirectory + "/shot.png"},
                  "cannot write '" + notADirectory + "/shot.png': Not a directory");
    // The missing-directory error names frame 1's expanded file name.
    expectFailure({"snapshot", kColour, "-o", base.file("missing/shot-%d.png")},
                  "cannot write '" + base.file("missing/shot-1.png") + "': No such file or directory");
    // Two frames cannot share one fixed file name, so the pattern needs %d.
    expectFailure({"snapshot", kColour, "-n", "2", "-o", base.file("shot.png")},
                  "the pattern '" + base.file("shot.png") + "' needs %d for the frame number of 2 frames");
    // Every check above happens before the camera sends anything.
    EXPECT_EQ(colour->transfersSent(), 0u) << "no stream was started";
}

// ---- streams -------------------------------------------------------------------------------------

// Starts `stream` on the camera and waits until its frames flow.
std::unique_ptr<ToolProcess> startStream(const std::vector<std::string>& arguments,
                                         camsim::SimulatedCamera& camera) {
    // The tool is started but not waited for; the caller signals it or finishes it.
    auto tool = std::make_unique<ToolProcess>(OPTIPORT_TOOL, arguments);
    // Three transfers count as a flowing stream; if none come, the failure is recorded and the
    // running tool is still returned.
    EXPECT_TRUE(eventually([&] { return camera.transfersSent() >= 3; }, kRunMs))
        << "the stream did not start";
    return tool;
}

TEST_F(Tool, StreamShowsItsStatisticsUntilTheFramesAreCounted) {
    plugBoth();
    // Ends on its own once five frames have arrived.
    const Finished finished = run({"stream", kColour, "--frames", "5", kPatient, kPatientSeconds});
    ASSERT_EQ(finished.status, 0) << finished.err;
    const std::vector<std::string> out = lines(finished.out);
    ASSERT_GE(out.size(), 2u);
    // Only the first and last lines are fixed; the per-second lines between them vary with timing.
    EXPECT_EQ(out.front(), "streaming from USB Colour LC130-0: 1280 x 1024 pixels, 24-bit colour");
    // The rate varies between runs, so only the start of the summary and its counts are checked.
    EXPECT_EQ(out.back().rfind("total: frames 5  fps ", 0), 0u) << out.back();
    EXPECT_NE(out.back().find("  dropped 0  errors 0  elapsed "), std::string::npos) << out.back();
    // The tool must have stopped the camera's stream, not just left it running.
    EXPECT_TRUE(eventually([&] { return colour->stream() == std::nullopt; })) << "the stream was stopped";
}

TEST_F(Tool, AStreamWhoseCameraIsUnpluggedEndsWithAnError) {
    plugBoth();
    auto tool = startStream({"stream", kColour, kPatient, kPatientSeconds}, *colour);
    // Unplugged while the stream runs: status 1 with the unplug named, and still a summary on
    // standard output.
    ASSERT_TRUE(simulator->unplug(*colour));
    const Finished finished = tool->finish(kRunMs);
    EXPECT_EQ(finished.status, 1);
    EXPECT_EQ(finished.err, "optiport-tool: camera USB Colour LC130-0 was unplugged\n");
    const std::vector<std::string> out = lines(finished.out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().rfind("total: frames ", 0), 0u) << finished.out;
}

TEST_F(Tool, AStreamThatDeliversNoFrameEndsWithAnErrorAfterItsTimeout) {
    plugBoth();
    // Held again before the snapshot so its stream gets no frame either.
    colour->holdNextVideoRead();  // until the stream stops
    expectFailure({"stream", kColour, "--timeout", "0.5"},
                  "no frame arrived from USB Colour LC130-0 for 0.5 s");
    colour->holdNextVideoRead();
    expectFailure({"snapshot", kColour, "--timeout", "0.5", "-o", base.file("none.png")},
                  "no frame arrived from USB Colour LC130-0 for 0.5 s (0 of 1 frames saved)");
    // A snapshot that saved nothing leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists(base.file("none.png")));
}

TEST_F(Tool, CtrlCStopsAStreamAndEndsCleanly) {
    plugBoth();
    // 600 seconds keeps the stream running until the signal comes.
    auto tool = startStream({"stream", kColour, "--seconds", "600", kPatient, kPatientSeconds}, *colour);
    tool->signal(SIGINT);
    const Finished finished = tool->finish(kRunMs);
    // Ctrl+C ends a stream with status 0 and a summary, where a snapshot ends with 130.
    EXPECT_EQ(finished.status, 0) << finished.err;
    EXPECT_EQ(finished.err, "");
    EXPECT_EQ(lines(finished.out).back().rfind("total: frames ", 0), 0u) << finished.out;
    EXPECT_TRUE(eventually([&] { return colour->stream() == std::nullopt; })) << "the stream was stopped";
}

TEST_F(Tool, CtrlCStopsASnapshotAndKeepsTheFramesTaken) {
    plugBoth();
    auto tool = startStream(
        {"snapshot", "1", "-n", "1000", "-o", base.file("frame-%04d.bmp"), kPatient, kPatientSeconds}, *mono);
    tool->signal(SIGINT);
    const Finished finished = tool->finish(kRunMs);
    // The error line reports as many saved frames as names printed, and each printed file must
    // exist.
    EXPECT_EQ(finished.status, 130);
    const std::vector<std::string> saved = lines(finished.out);
    EXPECT_EQ(finished.err,
              "optiport-tool: interrupted: " + std::to_string(saved.size()) + " of 1000 frames saved\n");
    for (const auto& name : saved) {
        EXPECT_TRUE(std::filesystem::exists(name)) << name;
    }
    EXPECT_TRUE(eventually([&] { return mono->stream() == std::nullopt; })) << "the stream was stopped";
}

// ---- watch ---------------------------------------------------------------------------------------

TEST_F(Tool, WatchPrintsCamerasArrivingAndLeavingUntilInterrupted) {
    colour = &simulator->plug(catalogueModel("colour.json"));
    ToolProcess watch(OPTIPORT_TOOL, {"watch"});
    // The camera attached before watch starts is reported as present.
    EXPECT_EQ(watch.readLine(kRunMs), "present: " + kColourSummary);
    mono = &simulator->plug(catalogueModel("mono.json"));
    EXPECT_EQ(watch.readLine(kRunMs), "arrived: USB Mono LM030-1 (USB, model 0013, serial 00000507)");
    // The monochrome camera becomes "-0" when the colour camera goes; it is still the same camera.
    simulator->unplug(*colour);
    EXPECT_EQ(watch.readLine(kRunMs), "left: " + kColourSummary);
    watch.signal(SIGINT);
    const Finished finished = watch.finish(kRunMs);
    EXPECT_EQ(finished.status, 0) << finished.err;
    // After the three lines already read, watch prints nothing more, not even at Ctrl+C, and still
    // ends with status 0.
    EXPECT_EQ(finished.out, "") << "nothing but the changes";
}

}  // namespace
