// The view's camera logic without threads: the choice of camera at device changes and the request
// sequences of every command, on a recording SDK of the test's own.
#include <gtest/gtest.h>

#include "camera_controller.h"
#include "command_rules.h"
#include "fake_sdk.h"

namespace orvista::test {
namespace {

using Lines = std::vector<std::string>;

// The controller's reports, logged among the SDK calls (prefixed "> ") so that their order shows.
class LoggedEvents final : public ControllerEvents {
public:
    // Writes into the SDK's own log, which must outlive this object. stateChanged only keeps the
    // latest state, so state reports never appear in the log.
    explicit LoggedEvents(Lines& log) : log_(log) {}
    CameraState last;
    // Counts the signal-page reports, so a test can check that the page is read once per device
    // change.
    int signalPages = 0;

    void deviceChangeStarted() override { log_.push_back("> device change"); }
    void titleChanged(const std::string& title) override { log_.push_back("> title " + title); }
    void cameraDamaged() override { log_.push_back(std::string("> ") + kCameraDamagedText); }
    void pictureFormatChanged(const PictureFormat& f) override {
        log_.push_back("> picture " + std::to_string(f.width) + "x" + std::to_string(f.height) + "x" +
                       std::to_string(f.bits));
    }
    void firstStart() override { log_.push_back("> first start"); }
    void settingsCameraChanged(const std::string& camera) override { log_.push_back("> settings " + camera); }
    void signalPageRead(const std::string& camera, const std::vector<FeatureReading>&) override {
        ++signalPages;
        log_.push_back("> signal page " + camera);
    }
    void stateChanged(const CameraState& state) override { last = state; }

private:
    Lines& log_;
};

// Members are built in declaration order. events needs sdk.log, and the controller needs sdk,
// frames and events, so reordering them would hand the controller references to members not yet
// built.
class Controller : public testing::Test {
protected:
    FakeSdk sdk;
    LoggedEvents events{sdk.log};
    // A frame exchange whose notification does nothing.
    FrameExchange frames{[] {}};
    CameraController controller{sdk, frames, events};

    // Each fake camera reports 640 × 480 at 24 bits. trigger marks trigger mode as available, and
    // triggerOn stores 1 under feature 0x20830 so the camera reads as being in trigger mode.
    FakeCamera camera(const std::string& name, bool trigger = false, bool triggerOn = false) {
        FakeCamera fake{name, recordWith(640, 480, 24, trigger), {}, false};
        if (triggerOn) {
            fake.features[0x20830] = 1;
        }
        return fake;
    }

    // The log from here on.
    Lines take() { return std::exchange(sdk.log, {}); }

    // Leaves the controller with the cameras opened and streaming, and drops that device change's
    // log so each test sees only its own calls.
    void openWith(std::vector<FakeCamera> cameras) {
        sdk.cameras = std::move(cameras);
        controller.deviceChange();
        take();
    }
};

// The parameters are read twice: once before the trigger-mode read, and again just before the
// picture format is reported and live video starts. The trigger mode is read only because this
// camera offers a trigger.
TEST_F(Controller, TheFirstDeviceChangeOpensTheFirstCameraAndStartsLiveVideo) {
    sdk.cameras = {camera("USB Colour LC130-0", true), camera("USB Mono LM030-1")};
    controller.deviceChange();
    EXPECT_EQ(take(),
              (Lines{"> device change", "GetCameraList", "InitCamera(USB Colour LC130-0)",
                     "GetCameraParams(USB Colour LC130-0)", "GetOnOffFeature(USB Colour LC130-0, 830)",
                     "GetCameraParams(USB Colour LC130-0)", "> picture 640x480x24",
                     "StartVideo(USB Colour LC130-0)", "> title Поток запущен", "> first start"}));
    EXPECT_EQ(events.last.cameraName, "USB Colour LC130-0");
    EXPECT_TRUE(events.last.cameraPresent && events.last.streaming && events.last.liveMode);
    EXPECT_TRUE(events.last.triggerAvailable);
    EXPECT_FALSE(events.last.triggerMode);
}

struct ChoiceCase {
    const char* name;
    std::vector<std::string> before;
    std::vector<std::string> after;
    std::string current;  // after the second device change; empty: none
};

// Each case gets a fresh SDK and controller, so each starts with its own first device change; only
// the frame exchange is shared. Index 0 of the log is the device-change report, so the stop of USB
// A-0 comes before any listing.
TEST_F(Controller, TheCurrentCameraIsKeptWhileItIsListedElseTheFirstListedOne) {
    const ChoiceCase cases[] = {
        {"a second camera plugged, listed first", {"USB A-0"}, {"IIDC B #1", "USB A-0"}, "USB A-0"},
        {"the current camera unplugged", {"USB A-0", "USB B-1"}, {"USB B-0"}, "USB B-0"},
        {"another camera unplugged", {"USB A-0", "USB B-1"}, {"USB A-0"}, "USB A-0"},
        {"the last camera unplugged", {"USB A-0"}, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSdk fresh;
        LoggedEvents log{fresh.log};
        CameraController choosing{fresh, frames, log};
        for (const auto& name : c.before) {
            fresh.cameras.push_back(camera(name));
        }
        choosing.deviceChange();
        fresh.cameras.clear();
        for (const auto& name : c.after) {
            fresh.cameras.push_back(camera(name));
        }
        fresh.log.clear();
        choosing.deviceChange();
        EXPECT_EQ(log.last.cameraName, c.current);
        EXPECT_EQ(fresh.log.at(1), "StopVideoStream(USB A-0)") << "live video stops first";
        EXPECT_EQ(log.last.streaming, !c.current.empty());
        EXPECT_EQ(log.last.cameraPresent, !c.current.empty());
        // With no camera left, the settings dialog is handed an empty name and every mode flag
        // clears.
        if (c.current.empty()) {
            EXPECT_EQ(fresh.log.back(), "> settings ") << "the dialog loses its camera";
            EXPECT_FALSE(log.last.liveMode || log.last.triggerMode || log.last.triggerAvailable);
        } else {
            // InitCamera lands at index 4, after the report, the stop and the two lines that
            // follow the stop.
            EXPECT_EQ(fresh.log.at(4), "InitCamera(" + c.current + ")");
        }
    }
}

// Feature 0x20830 set to 1 makes the stream run in trigger mode. Start/Stop stays enabled but
// unchecked, while Capture on command is checked; the second field of CommandState is the check.
TEST_F(Controller, ACameraInTriggerModeStreamsInTriggerModeWithStartStopUnchecked) {
    sdk.cameras = {camera("USB T-0", true, true)};
    controller.deviceChange();
    EXPECT_TRUE(events.last.streaming);
    EXPECT_TRUE(events.last.triggerMode);
    EXPECT_FALSE(events.last.liveMode);
    EXPECT_EQ(commandState(CameraCommand::StartStop, events.last, false), (CommandState{true, false}));
    EXPECT_EQ(commandState(CameraCommand::CaptureOnCommand, events.last, false), (CommandState{true, true}));
}

// triggerOn is set, but the record offers no trigger, so the on value is never read and the camera
// streams live.
TEST_F(Controller, ACameraWithoutTriggerIsNotAskedForItsTriggerMode) {
    sdk.cameras = {camera("USB A-0", false, true)};
    controller.deviceChange();
    for (const auto& line : sdk.log) {
        EXPECT_EQ(line.find("GetOnOffFeature"), std::string::npos) << line;
    }
    EXPECT_FALSE(events.last.triggerMode);
    EXPECT_TRUE(events.last.liveMode);
}

// A failed InitCamera ends the sequence right after the damage report, with no record read and no
// stream. The camera still stays current and present.
TEST_F(Controller, AFailedInitialisationKeepsTheCameraCurrentAndStreamsNothing) {
    FakeCamera broken = camera("USB A-0");
    broken.initFails = true;
    sdk.cameras = {broken};
    controller.deviceChange();
    EXPECT_EQ(take(),
              (Lines{"> device change", "GetCameraList", "InitCamera(USB A-0)", "> Устройство повреждено!"}));
    EXPECT_EQ(events.last.cameraName, "USB A-0");
    EXPECT_TRUE(events.last.cameraPresent);
    EXPECT_FALSE(events.last.streaming);
}

// When the start fails, no title is reported, yet the first-start windows still open. Because live
// mode stayed on, the next Start/Stop only writes 0 to feature 830. The one after that starts the
// stream without a second first-start report.
TEST_F(Controller, AStreamThatCannotStartLeavesTheTitleButOpensTheFirstStartWindows) {
    sdk.startFails = true;
    sdk.cameras = {camera("USB A-0")};
    controller.deviceChange();
    const Lines log = take();
    EXPECT_EQ(Lines(log.end() - 2, log.end()), (Lines{"StartVideo(USB A-0)", "> first start"}));
    EXPECT_FALSE(events.last.streaming);
    sdk.startFails = false;
    controller.startStop();  // live mode was on: the command turns it off, and nothing runs
    EXPECT_EQ(take(), (Lines{"SetOnOffFeature(USB A-0, 830, 0)"}));
    controller.startStop();
    EXPECT_EQ(take(), (Lines{"GetCameraParams(USB A-0)", "> picture 640x480x24", "StartVideo(USB A-0)",
                             "> title Поток запущен", "SetOnOffFeature(USB A-0, 830, 0)"}))
        << "the first-start windows open only once";
    EXPECT_TRUE(events.last.streaming && events.last.liveMode);
}

// From live video, Start/Stop stops the stream and writes 0 to feature 830, and Capture on command
// starts it and writes 1. From trigger mode, Start/Stop only writes 0 and the stream keeps
// running. The second of two Capture on command presses ends trigger mode and the stream with it.
TEST_F(Controller, StartStopAndCaptureOnCommandSwitchTheStreamAndTheTriggerMode) {
    openWith({camera("USB T-0", true)});
    controller.startStop();
    EXPECT_EQ(take(), (Lines{"StopVideoStream(USB T-0)", "> title Поток остановлен",
                             "SetOnOffFeature(USB T-0, 830, 0)"}));
    EXPECT_FALSE(events.last.streaming || events.last.liveMode);
    controller.captureOnCommand();
    EXPECT_EQ(take(), (Lines{"GetCameraParams(USB T-0)", "> picture 640x480x24", "StartVideo(USB T-0)",
                             "> title Поток запущен", "SetOnOffFeature(USB T-0, 830, 1)"}));
    EXPECT_TRUE(events.last.streaming && events.last.triggerMode);
    EXPECT_FALSE(events.last.liveMode);
    controller.startStop();  // from trigger mode to live video: the stream keeps running
    EXPECT_EQ(take(), (Lines{"SetOnOffFeature(USB T-0, 830, 0)"}));
    EXPECT_TRUE(events.last.streaming && events.last.liveMode);
    EXPECT_FALSE(events.last.triggerMode);
    controller.captureOnCommand();
    controller.captureOnCommand();  // trigger mode off again: the stream stops
    EXPECT_FALSE(events.last.streaming || events.last.triggerMode || events.last.liveMode);
}

// Loading preset 2 wraps LoadParams in a full stop and restart, writing 0 to feature 830 on each
// side. currentPreset becomes 2, so Main profile rather than Preview profile is checked while the
// stream runs.
TEST_F(Controller, AProfileRestartsLiveVideoWithThePresetLoadedAndChecksItsCommand) {
    openWith({camera("USB A-0")});
    EXPECT_EQ(commandState(CameraCommand::PreviewProfile, events.last, false), (CommandState{true, false}));
    controller.loadProfile(2);
    EXPECT_EQ(take(), (Lines{"StopVideoStream(USB A-0)", "> title Поток остановлен",
                             "SetOnOffFeature(USB A-0, 830, 0)", "LoadParams(USB A-0, 2)",
                             "GetCameraParams(USB A-0)", "> picture 640x480x24", "StartVideo(USB A-0)",
                             "> title Поток запущен", "SetOnOffFeature(USB A-0, 830, 0)"}));
    EXPECT_EQ(events.last.currentPreset, 2u);
    EXPECT_EQ(commandState(CameraCommand::MainProfile, events.last, false), (CommandState{true, true}));
    EXPECT_EQ(commandState(CameraCommand::PreviewProfile, events.last, false), (CommandState{true, false}));
    controller.startStop();
    EXPECT_EQ(commandState(CameraCommand::MainProfile, events.last, false), (CommandState{true, false}))
        << "checked only while streaming";
}

// Preparing reads the format before it stops the stream, and capturing reads it again and locks
// the asked count at that size. 24 bits make 3 bytes a pixel, so each of the 10 frames holds 640 ×
// 480 × 3 = 921600 bytes.
TEST_F(Controller, AFrameSetStopsLiveVideoAndTakesTheFramesAsked) {
    openWith({camera("USB A-0")});
    const auto format = controller.prepareFrameSet();
    ASSERT_TRUE(format);
    EXPECT_EQ(*format, (PictureFormat{640, 480, 24}));
    EXPECT_EQ(take(),
              (Lines{"GetCameraParams(USB A-0)", "StopVideoStream(USB A-0)", "> title Поток остановлен"}));
    EXPECT_FALSE(events.last.streaming || events.last.liveMode) << "and it stays stopped";
    const CapturedFrames set = controller.captureFrameSet(10);
    EXPECT_EQ(take(), (Lines{"GetCameraParams(USB A-0)", "LockFrames(USB A-0, 10 of 640x480, 20000)"}));
    EXPECT_TRUE(set.captured);
    ASSERT_EQ(set.frames.size(), 10u);
    EXPECT_EQ(set.frames[9].size(), 640u * 480 * 3);
    EXPECT_FALSE(events.last.streaming);
}

// Counts 0 and 61 fall outside 1 to 60 and capture nothing, while 60 is accepted. A failed lock
// still asked the SDK for 3 frames but returns none.
TEST_F(Controller, AFrameSetOutsideOneToSixtyOrAFailedCaptureGivesAnEmptySet) {
    openWith({camera("USB A-0")});
    controller.prepareFrameSet();
    take();
    for (std::uint32_t count : {0u, 61u}) {
        EXPECT_FALSE(controller.captureFrameSet(count).captured);
    }
    EXPECT_EQ(controller.captureFrameSet(60).frames.size(), 60u);
    sdk.lockFails = true;
    const CapturedFrames failed = controller.captureFrameSet(3);
    EXPECT_FALSE(failed.captured);
    EXPECT_TRUE(failed.frames.empty());
    EXPECT_EQ(sdk.lastLockedFrames, 3u);
}

// Without a device change no camera is current. The streamed front() is evaluated only when the
// expectation fails, that is when the log holds a line.
TEST_F(Controller, WithoutACameraTheCommandsCallNothing) {
    controller.startStop();
    controller.captureOnCommand();
    controller.loadProfile(1);
    EXPECT_FALSE(controller.prepareFrameSet());
    EXPECT_FALSE(controller.captureFrameSet(10).captured);
    controller.refreshSignalPage();
    controller.writeFeature({FeatureWrite::Kind::Value, 0x800, 1});
    EXPECT_TRUE(sdk.log.empty()) << sdk.log.front();
}

// at gives a line's position in the log. The dialog must be pointed at the new camera before its
// signal page is read, and that read, done once, must come before StartVideo.
TEST_F(Controller, AShownSettingsDialogFollowsTheNewCameraBeforeLiveVideoStarts) {
    controller.setSettingsShown(true);
    sdk.cameras = {camera("USB A-0")};
    controller.deviceChange();
    const Lines log = take();
    auto at = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) - log.begin(); };
    EXPECT_LT(at("> settings USB A-0"), at("> signal page USB A-0"));
    EXPECT_LT(at("> signal page USB A-0"), at("StartVideo(USB A-0)"));
    EXPECT_EQ(events.signalPages, 1);
}

// Choosing another camera stops the old camera's stream and lists the cameras, but does not start
// the new one. Choosing it again only lists the cameras and reports the dialog's camera.
TEST_F(Controller, TheDialogsCameraBecomesCurrent) {
    openWith({camera("USB A-0"), camera("USB B-1")});
    controller.cameraChosen("USB B-1");
    EXPECT_EQ(events.last.cameraName, "USB B-1");
    EXPECT_EQ(take(), (Lines{"StopVideoStream(USB A-0)", "> title Поток остановлен", "GetCameraList",
                             "> settings USB B-1"}))
        << "the stream of the camera left behind ends";
    controller.stopAndForget();
    EXPECT_TRUE(sdk.log.empty()) << "the new camera does not stream: nothing to stop";
    controller.cameraChosen("USB B-1");
    EXPECT_EQ(take(), (Lines{"GetCameraList", "> settings USB B-1"}));
}

// stopLiveVideo keeps the camera current, and with nothing streaming a second call makes no
// request.
TEST_F(Controller, OpeningAFileStopsLiveVideoAndEndsLiveModeButKeepsTheCamera) {
    openWith({camera("USB A-0")});
    controller.stopLiveVideo();
    EXPECT_EQ(take(), (Lines{"StopVideoStream(USB A-0)", "> title Поток остановлен"}));
    EXPECT_FALSE(events.last.streaming || events.last.liveMode);
    EXPECT_EQ(events.last.cameraName, "USB A-0");
    controller.stopLiveVideo();
    EXPECT_TRUE(sdk.log.empty()) << "nothing streams: nothing to stop";
}

// Unlike the other stops, shutdown reports no title, and repeating it asks the SDK for nothing.
TEST_F(Controller, ShutdownStopsLiveVideo) {
    openWith({camera("USB A-0")});
    controller.shutdown();
    EXPECT_EQ(take(), (Lines{"StopVideoStream(USB A-0)"}));
    controller.shutdown();
    EXPECT_TRUE(sdk.log.empty());
}

}  // namespace
}  // namespace orvista::test
