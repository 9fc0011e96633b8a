// The camera worker on its thread, through liboptiport.so, against cameras of the simulator served in
// the test process: cameras plugged and unplugged while the viewer runs, live video into the frame
// exchange, trigger mode, frame sets, the signal page's requests, and an end while a stream runs.
// Every wait is bounded; a hang fails the case instead of blocking the run.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camera_worker.h"
#include "camsim/model.h"
#include "camsim/simulator.h"
#include "sent_values.h"

namespace orvista::test {
namespace {

// Checks `condition` before the clock, so one already true returns true at once. Between checks it
// processes events for up to 10 ms, which is what lets the worker's queued reports land in
// `reports`. It gives up once more than `timeoutMs` (20 s by default) have passed.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A model file of CAMSIM_MODEL_DIR. A file that fails to load marks the case failed with the
// loader's error, and the case then goes on with a default-constructed Model rather than stopping
// here.
camsim::Model model(const std::string& file) {
    auto result = camsim::loadModelFile(std::string(CAMSIM_MODEL_DIR) + "/" + file);
    EXPECT_TRUE(result.model.has_value()) << result.error;
    return result.model.value_or(camsim::Model{});
}

// What the worker reported, as the view would keep it.
struct Reports {
    bool started = false;
    // Each stateChanged appends a copy, so the whole sequence of states stays available. Most
    // checks read only the newest through state().
    std::vector<CameraState> states;
    int deviceChanges = 0;
    int damaged = 0;
    std::vector<QString> settingsCameras;
    std::vector<std::vector<FeatureReading>> signalPages;
    // Holds the worker's frame-set format after a ready preparation, and nullopt after a refused
    // one. A wait on has_value() therefore passes only on success.
    std::optional<PictureFormat> prepared;
    // Cases reset this before each capture, so a non-null value always means the set reported
    // after that reset.
    std::shared_ptr<const CapturedFrames> frameSet;
    int picturesTaken = 0;
    LivePicture lastPicture;

    // Before any report this returns a default-constructed state instead of touching an empty
    // vector. Early checks on cameraPresent or streaming therefore read defaults.
    const CameraState& state() const {
        static const CameraState none;
        return states.empty() ? none : states.back();
    }
};

class Worker : public testing::Test {
protected:
    camsim::Simulator simulator{std::string(std::getenv("LINKWELL_RUNTIME_DIR")) + "/devices"};
    // Created only by startViewer, so a case can plug a camera before the worker exists, as the
    // attached-before-start case does.
    std::unique_ptr<CameraService> service;
    Reports reports;

    void SetUp() override { ASSERT_NE(std::getenv("LINKWELL_RUNTIME_DIR"), nullptr); }

    void TearDown() override {
        service.reset();  // also while a stream runs: it stops before its memory goes
    }

    void startViewer() {
        // All connections are made before service->start(). Reports emitted early, such as
        // `started`, therefore reach these lambdas.
        service = std::make_unique<CameraService>(std::make_unique<OptiportSdk>());
        CameraWorker* worker = service->worker();
        // Every report reaches this thread queued, as it reaches the view.
        QObject::connect(worker, &CameraWorker::started, qApp, [this](bool ok) { reports.started = ok; });
        // The lambda reads worker->state() when the queued call runs on this thread, not when the
        // signal was emitted. A recorded state can therefore already include later changes.
        QObject::connect(worker, &CameraWorker::stateChanged, qApp,
                         [this, worker] { reports.states.push_back(worker->state()); });
        QObject::connect(worker, &CameraWorker::deviceChangeStarted, qApp,
                         [this] { ++reports.deviceChanges; });
        QObject::connect(worker, &CameraWorker::cameraDamaged, qApp, [this] { ++reports.damaged; });
        QObject::connect(worker, &CameraWorker::settingsCameraChanged, qApp,
                         [this](const QString& camera) { reports.settingsCameras.push_back(camera); });
        QObject::connect(worker, &CameraWorker::signalPageRead, qApp,
                         [this, worker] { reports.signalPages.push_back(worker->signalPage()); });
        // A refused preparation resets `prepared` to nullopt, so an earlier success does not
        // linger.
        QObject::connect(worker, &CameraWorker::frameSetPrepared, qApp, [this, worker](bool ready) {
            reports.prepared = ready ? std::optional(worker->frameSetFormat()) : std::nullopt;
        });
        QObject::connect(worker, &CameraWorker::frameSetCaptured, qApp,
                         [this, worker] { reports.frameSet = worker->takeFrameSet(); });
        // picturesTaken counts deliveries, not frames made. Each delivery copies whichever picture
        // withLatest holds at that moment.
        QObject::connect(
            worker, &CameraWorker::frameReady, qApp,
            [this, worker] {
                worker->frames().withLatest([this](const LivePicture& picture) {
                    ++reports.picturesTaken;
                    reports.lastPicture = picture;
                });
            },
            Qt::QueuedConnection);
        service->start();
        // Cases cannot plug-and-wait meaningfully until the worker reports its window registered.
        ASSERT_TRUE(waitFor([&] { return reports.started; })) << "the worker's window is registered";
    }

    // Calls a slot of the worker on its thread, by name, as the view does.
    template <typename... Args>
    void ask(const char* slot, Args... arguments) {
        // invokeMethod by name returns false when no slot of that name accepts the given Q_ARG
        // types. The assertion therefore catches a misspelt slot or wrong argument types.
        ASSERT_TRUE(QMetaObject::invokeMethod(service->worker(), slot, Qt::QueuedConnection, arguments...));
    }

    bool streamingFrom(const std::string& name) {
        return waitFor([&] { return reports.state().cameraName == name && reports.state().streaming; });
    }

    // Counts from the total at the call, so pictures already taken do not satisfy it. For example,
    // with 5 taken, picturesArrive(3) waits for 8.
    bool picturesArrive(int count) {
        const int before = reports.picturesTaken;
        return waitFor([&] { return reports.picturesTaken >= before + count; });
    }
};

TEST_F(Worker, ACameraPluggedAfterStartOpensOnTheFirstDeviceChangeAndStreams) {
    startViewer();
    simulator.plug(model("mono.json"));
    ASSERT_TRUE(streamingFrom("USB Mono LM030-0"));
    EXPECT_TRUE(reports.state().liveMode);
    ASSERT_TRUE(picturesArrive(3));
    EXPECT_EQ(reports.lastPicture.format, (PictureFormat{640, 480, 8}));
    // An 8-bit 640×480 picture holds one byte per pixel: 640 × 480 = 307200 bytes.
    EXPECT_EQ(reports.lastPicture.pixels.size(), 640u * 480);
    EXPECT_GT(reports.lastPicture.sequence, 0u);
}

TEST_F(Worker, ACameraAttachedBeforeStartOpensRightAfterTheRegistration) {
    simulator.plug(model("colour.json"));
    startViewer();
    ASSERT_TRUE(streamingFrom("USB Colour LC130-0"));
    ASSERT_TRUE(picturesArrive(2));
    EXPECT_EQ(reports.lastPicture.format, (PictureFormat{1280, 1024, 24}));
}

TEST_F(Worker, ASecondCameraKeepsTheFirstAndUnpluggingTheCurrentOneSwitchesToTheOther) {
    startViewer();
    auto& colour = simulator.plug(model("colour.json"));
    ASSERT_TRUE(streamingFrom("USB Colour LC130-0"));
    // Snapshot of the change count, so the wait below needs the device change brought by the mono
    // plug, not an earlier one.
    const int changes = reports.deviceChanges;
    simulator.plug(model("mono.json"));
    ASSERT_TRUE(waitFor([&] { return reports.deviceChanges > changes && reports.state().streaming; }));
    // The new camera does not take over: the current camera keeps its name and stream.
    EXPECT_EQ(reports.state().cameraName, "USB Colour LC130-0");
    ASSERT_TRUE(picturesArrive(2));
    EXPECT_EQ(reports.lastPicture.format.bits, 24u) << "still the colour camera's pictures";

    ASSERT_TRUE(simulator.unplug(colour));
    ASSERT_TRUE(streamingFrom("USB Mono LM030-0")) << "the remaining camera, under its new index";
    ASSERT_TRUE(picturesArrive(2));
    EXPECT_EQ(reports.lastPicture.format, (PictureFormat{640, 480, 8}));
}

TEST_F(Worker, UnpluggingTheLastCameraMidStreamStopsEverything) {
    startViewer();
    auto& mono = simulator.plug(model("mono.json"));
    ASSERT_TRUE(streamingFrom("USB Mono LM030-0"));
    ASSERT_TRUE(picturesArrive(1));
    ASSERT_TRUE(simulator.unplug(mono));
    ASSERT_TRUE(waitFor([&] { return !reports.state().cameraPresent; }));
    EXPECT_FALSE(reports.state().streaming || reports.state().liveMode);
    // With no camera left, the name is reported empty, not as the last camera's name.
    EXPECT_EQ(reports.state().cameraName, "");
    EXPECT_EQ(reports.settingsCameras.back(), "") << "the settings dialog loses its camera and hides";
    // The viewer goes on: a camera plugged again opens.
    simulator.plug(model("mono.json"));
    EXPECT_TRUE(streamingFrom("USB Mono LM030-0"));
}

TEST_F(Worker, ACameraInTriggerModeStartsStreamingInTriggerMode) {
    camsim::Model triggered = model("colour.json");
    triggered.presets.at(triggered.currentPreset).TriggerMode = 1;  // the preset the camera starts with
    startViewer();
    auto& camera = simulator.plug(triggered);
    ASSERT_TRUE(waitFor([&] { return reports.state().streaming; }));
    EXPECT_TRUE(reports.state().triggerAvailable);
    EXPECT_TRUE(reports.state().triggerMode);
    EXPECT_FALSE(reports.state().liveMode);
    // Start/stop from trigger mode: live video, the trigger switched off on the camera.
    camera.clearRequests();
    // Switching from trigger mode goes to live video, so liveMode rises and triggerMode falls.
    ask("startStop");
    ASSERT_TRUE(waitFor([&] { return reports.state().liveMode; }));
    EXPECT_FALSE(reports.state().triggerMode);
    EXPECT_TRUE(reports.state().streaming);
    // Any value command since clearRequests that writes 0 to feature 0x830 counts, whatever its
    // command code.
    const auto sent = valueCommands(camera);
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const Sent& s) {
        return s.id == 0x830 && s.value == 0;
    })) << "the camera's trigger mode was switched off";
}

TEST_F(Worker, AFrameSetStopsLiveVideoAndTakesTheCountAsked) {
    startViewer();
    simulator.plug(model("mono.json"));
    ASSERT_TRUE(streamingFrom("USB Mono LM030-0"));
    ask("prepareFrameSet");
    ASSERT_TRUE(waitFor([&] { return reports.prepared.has_value(); }));
    EXPECT_EQ(*reports.prepared, (PictureFormat{640, 480, 8}));
    EXPECT_FALSE(reports.state().streaming);
    // One and seven frames, each from the same prepared state. Live video was stopped by the
    // preparation and stays stopped between captures.
    for (quint32 count : {1u, 7u}) {
        reports.frameSet.reset();
        ask("captureFrameSet", Q_ARG(quint32, count));
        ASSERT_TRUE(waitFor([&] { return reports.frameSet != nullptr; }));
        EXPECT_TRUE(reports.frameSet->captured);
        EXPECT_EQ(reports.frameSet->frames.size(), count);
        EXPECT_EQ(reports.frameSet->format, (PictureFormat{640, 480, 8}));
    }
    EXPECT_FALSE(reports.state().streaming) << "live video is not restarted";
}

TEST_F(Worker, ACameraPulledOutDuringAFrameSetLeavesAnEmptySetAndNoCamera) {
    startViewer();
    auto& camera = simulator.plug(model("mono.json"));
    ASSERT_TRUE(streamingFrom("USB Mono LM030-0"));
    ask("prepareFrameSet");
    ASSERT_TRUE(waitFor([&] { return reports.prepared.has_value(); }));
    // With the camera set to unplug on its next request, the capture of 10 below ends with an
    // uncaptured, empty set.
    camera.unplugOnNextRequest();
    ask("captureFrameSet", Q_ARG(quint32, 10u));
    ASSERT_TRUE(waitFor([&] { return reports.frameSet != nullptr; }));
    EXPECT_FALSE(reports.frameSet->captured);
    EXPECT_TRUE(reports.frameSet->frames.empty());
    EXPECT_TRUE(waitFor([&] { return !reports.state().cameraPresent; })) << "the device change follows";
}

TEST_F(Worker, TheSignalPageReadsRangesAndSendsTheShutterAtEveryStepButOtherValuesOnRelease) {
    startViewer();
    auto& camera = simulator.plug(model("mono.json"));
    ASSERT_TRUE(streamingFrom("USB Mono LM030-0"));
    ask("refreshSignalPage");
    ASSERT_TRUE(waitFor([&] { return !reports.signalPages.empty(); }));
    const auto& readings = reports.signalPages.back();
    // Seven readings, by position. Index 0 is 0x800 with range 0..255, index 2 has no range
    // present, and index 5 is 0x81C with maximum 480.
    ASSERT_EQ(readings.size(), 7u);
    EXPECT_EQ(readings[0].id, 0x800u);
    EXPECT_EQ(readings[0].range, (FeatureRange{true, false, 0, 255}));
    EXPECT_FALSE(readings[2].range.present) << "the camera has no sharpness";
    EXPECT_EQ(readings[5].id, 0x81Cu);
    EXPECT_EQ(readings[5].range.maximum, 480u);

    camera.clearRequests();
    const SignalFeature& shutter = *signalFeature(0x81C);
    // Each redrawn shutter position yields its own write, and the release yields none. For feature
    // 0x820 the write comes only on release. The expected log is therefore 100, 101, 102 for
    // 0x81C, then 40 for 0x820.
    for (int position : {100, 101, 102}) {
        if (auto write = onSliderRedrawn(shutter, true, position)) {
            ask("setFeature", Q_ARG(quint32, write->id), Q_ARG(quint32, write->value));
        }
    }
    EXPECT_FALSE(onSliderReleased(shutter, 102)) << "releasing the shutter sends nothing more";
    if (auto write = onSliderReleased(*signalFeature(0x820), 40)) {
        ask("setFeature", Q_ARG(quint32, write->id), Q_ARG(quint32, write->value));
    }
    // Queued calls to one receiver run in posting order, so the four writes reach the camera in
    // the order asked. Waiting for at least four before comparing exactly lets any extra command
    // show as a mismatch.
    ASSERT_TRUE(waitFor([&] { return valueCommands(camera).size() >= 4; }));
    EXPECT_EQ(valueCommands(camera),
              (std::vector<Sent>{{8, 0x81C, 100}, {8, 0x81C, 101}, {8, 0x81C, 102}, {8, 0x820, 40}}));
}

TEST_F(Worker, ACameraThatCannotBeInitialisedIsReportedDamagedAndStaysCurrentWithoutVideo) {
    camsim::Model broken = model("mono.json");
    broken.savedPresetIndexOverride = 9;  // a preset block naming a preset the camera lacks
    startViewer();
    simulator.plug(broken);
    // Exactly one damage report, with the camera still present, so the refused initialisation does
    // not count as removal.
    ASSERT_TRUE(waitFor([&] { return reports.damaged == 1 && reports.state().cameraPresent; }));
    EXPECT_EQ(reports.state().cameraName, "USB Mono LM030-0");
    EXPECT_FALSE(reports.state().streaming);
    EXPECT_EQ(reports.picturesTaken, 0);
    // The viewer stays usable: the commands run and the camera is still refused.
    ask("startStop");
    ASSERT_TRUE(waitFor([&] { return reports.state().liveMode; }));
    EXPECT_FALSE(reports.state().streaming);
}

TEST_F(Worker, AStreamThatCannotStartLeavesTheCameraReadyAndStopped) {
    startViewer();
    auto& camera = simulator.plug(model("mono.json"));
    ASSERT_TRUE(streamingFrom("USB Mono LM030-0"));
    // The first startStop stops the running stream. The second, under failing requests, must try
    // to start it again.
    ask("startStop");
    ASSERT_TRUE(waitFor([&] { return !reports.state().streaming; }));
    camera.failNextRequests(1000);
    ask("startStop");
    ASSERT_TRUE(waitFor([&] { return reports.state().liveMode; }));
    // The mode changes to live while streaming stays false, and the camera remains present.
    EXPECT_FALSE(reports.state().streaming) << "the start was refused";
    EXPECT_TRUE(reports.state().cameraPresent);
}

}  // namespace
}  // namespace orvista::test

int main(int argc, char** argv) {
    // The application object exists for the whole run: the reports' connections use qApp as
    // context, and waitFor processes this thread's events.
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
