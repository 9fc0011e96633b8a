/*
 * Runs a parsed command. runCommand answers help, list and watch without a camera, checks a
 * snapshot's file pattern, then opens the named camera and hands it to one run function per
 * subcommand. Each run function returns an exit code; results mostly go to standard output line by
 * line through printLine, and errors go to standard error through fail. The settings commands
 * check a value against the camera's data record before sending it, and may then save a preset.
 * snapshot and stream both start the live stream, loop on waitForEvents with a deadline set by the
 * frame timeout, pump the camera API's messages and stop the stream before reporting; snapshot
 * copies frames in a callback, while stream counts window messages.
 */
#include "commands.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "camera_text.h"
#include "event_wait.h"
#include "feature_table.h"
#include "file_output.h"
#include "file_pattern.h"
#include "image_files.h"
#include "listing.h"
#include "optiport_session.h"
#include "stream_statistics.h"

namespace cameratool {

namespace {

using Clock = std::chrono::steady_clock;

// The streaming callback's event code for a frame in the destination.
constexpr std::uint32_t kFrameInDestination = 100;
// StreamRequest words the camera API documents: pass 20000 as the fourth of the first request words.
constexpr std::uint32_t kStreamRequestWord = 20000;

// Standard output is flushed first so that on a shared terminal the error line comes after the
// output printed before it; returning kExitFailure lets callers write return fail(...).
int fail(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", std::string(kProgramName).c_str(), printable(message).c_str());
    return kExitFailure;
}

// Flushing after every line keeps standard output in order with later lines on standard error, and
// lets a pipe's reader see each line at once.
void printLine(const std::string& line) {
    std::fputs(printable(line).c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Rounds up, so a wait never ends just short of its deadline: from 1.2 s to 1.2004 s gives 1 ms,
// not 0. A deadline already past gives 0.
int millisecondsUntil(double now, double then) {
    return static_cast<int>(std::ceil(std::max(0.0, then - now) * 1000));
}

// Why a stream stopped delivering frames: the camera is gone, or it is there but sends nothing.
std::string streamFailure(const OpenCamera& camera, double timeout) {
    // A camera whose identification can no longer be read is reported as unplugged; otherwise the
    // stream has only gone silent.
    if (!readIdentity(camera.descriptor)) {
        return "camera " + camera.name + " was unplugged";
    }
    char seconds[32];
    // %g prints 5 as "5" and 2.5 as "2.5", without trailing zeros.
    std::snprintf(seconds, sizeof seconds, "%g", timeout);
    return "no frame arrived from " + camera.name + " for " + seconds + " s";
}

std::optional<Feature> featureOf(const Command& command, std::string& error) {
    std::optional<Feature> feature = findFeature(command.feature);
    if (!feature) {
        error =
            "unknown feature '" + command.feature + "' (see '" + std::string(kProgramName) + " get --help')";
    }
    return feature;
}

std::string checkPreset(const OpenCamera& camera, std::uint32_t preset) {
    const std::uint32_t highest = highestPreset(camera.record);
    // Presets run from 0 to the record's highest, so preset 0 is always accepted.
    if (preset <= highest) {
        return {};
    }
    return "preset " + std::to_string(preset) + " does not exist: camera " + camera.name +
           " has presets 0 to " + std::to_string(highest);
}

// Saves the current settings as the preset of --save, when one was given.
int saveIfAsked(const OpenCamera& camera, const Command& command) {
    if (!command.saveAs) {
        return kExitSuccess;
    }
    if (std::string error = checkPreset(camera, *command.saveAs); !error.empty()) {
        return fail(error);
    }
    // This runs only after the setting command itself succeeded, so a failure here makes the exit
    // a failure even though that command went through.
    if (SaveParams(&camera.descriptor, *command.saveAs) == 0) {
        return fail("camera " + camera.name + " did not save preset " + std::to_string(*command.saveAs));
    }
    printLine("saved as preset " + std::to_string(*command.saveAs));
    return kExitSuccess;
}

int runList(const Command& command) {
    const std::vector<ListedCamera> cameras = listCameras();
    if (command.json) {
        // JSON escapes every control character of the names itself.
        std::printf("%s\n", listJson(cameras).c_str());
        return kExitSuccess;
    }
    for (const auto& line : listLines(cameras)) {
        printLine(line);
    }
    return kExitSuccess;
}

int runInfo(const OpenCamera& camera) {
    // Feature values are read first, so describeCamera only formats and never talks to the camera.
    const auto values = readFeatureValues(camera);
    for (const auto& line :
         describeCamera(camera.record, camera.name, readIdentity(camera.descriptor), values)) {
        printLine(line);
    }
    return kExitSuccess;
}

int runGet(const OpenCamera& camera, const Command& command) {
    std::string error;
    const std::optional<Feature> feature = featureOf(command, error);
    if (!feature) {
        return fail(error);
    }
    // The range check comes first, so a feature the camera lacks gets the range's own error rather
    // than a failed read.
    if (const RangeResult range = featureRange(*feature, camera.record, camera.kind); !range.range) {
        return fail(range.error);
    }
    const std::optional<std::uint32_t> value = readFeature(camera, *feature);
    if (!value) {
        return fail("camera " + camera.name + " did not give its " + featureLabel(*feature));
    }
    printLine(std::to_string(*value));
    return kExitSuccess;
}

int runSet(const OpenCamera& camera, const Command& command) {
    std::string error;
    const std::optional<Feature> feature = featureOf(command, error);
    if (!feature) {
        return fail(error);
    }
    // checkFeatureValue tests the value against the record before anything is written to the
    // camera.
    if (error = checkFeatureValue(*feature, command.value, camera.record, camera.kind); !error.empty()) {
        return fail(error);
    }
    if (!writeFeature(camera, *feature, command.value)) {
        return fail("camera " + camera.name + " refused " + featureLabel(*feature) + " " +
                    std::to_string(command.value));
    }
    printLine(featureLabel(*feature) + " set to " + std::to_string(command.value));
    return saveIfAsked(camera, command);
}

int runFormat(OpenCamera& camera, const Command& command) {
    const std::uint32_t count = formatCount(camera.record);
    // The index is checked against formatCount, so at most 16 formats, before the camera sees it.
    if (command.value >= count) {
        return fail("format " + std::to_string(command.value) + " does not exist: camera " + camera.name +
                    " has formats 0 to " + std::to_string(count - 1));
    }
    std::string error;
    // refreshRecord runs only when SetFormat succeeded, so an empty error means the camera refused
    // the format, and a non-empty one came from rereading the record. The reread makes
    // currentFormat and the printed index match what the camera reports.
    if (SetFormat(&camera.descriptor, command.value) == 0 || !refreshRecord(camera, error)) {
        return fail(error.empty()
                        ? "camera " + camera.name + " refused format " + std::to_string(command.value)
                        : error);
    }
    printLine("format " + std::to_string(camera.record.uCurrentFormat) + " " +
              describeFormat(camera.currentFormat()));
    return saveIfAsked(camera, command);
}

int runArea(OpenCamera& camera, const Command& command) {
    const auto [left, top, width, height] = command.area;
    // The area is checked against the current format before it is sent; the structured binding
    // takes left, top, width and height in the order Command::area stores them.
    if (std::string error = checkScanArea(camera.currentFormat(), left, top, width, height); !error.empty()) {
        return fail(error);
    }
    std::string error;
    // As in runFormat, the record is reread only after a successful change, so an empty error
    // means the camera refused the area.
    if (SetScanArea(&camera.descriptor, left, top, width, height) == 0 || !refreshRecord(camera, error)) {
        return fail(error.empty() ? "camera " + camera.name + " refused the scan area" : error);
    }
    printLine("scan area " + std::to_string(width) + " x " + std::to_string(height) + " at (" +
              std::to_string(left) + ", " + std::to_string(top) + ")");
    return saveIfAsked(camera, command);
}

int runPreset(const OpenCamera& camera, const Command& command) {
    if (std::string error = checkPreset(camera, command.value); !error.empty()) {
        return fail(error);
    }
    const std::string preset = "preset " + std::to_string(command.value);
    // Load and save share the same preset check; only the call and the message differ.
    if (command.presetAction == PresetAction::Load) {
        if (LoadParams(&camera.descriptor, command.value) == 0) {
            return fail("camera " + camera.name + " did not load " + preset);
        }
        printLine(preset + " loaded");
        return kExitSuccess;
    }
    if (SaveParams(&camera.descriptor, command.value) == 0) {
        return fail("camera " + camera.name + " did not save " + preset);
    }
    printLine(preset + " saved");
    return kExitSuccess;
}

// ---- snapshot ------------------------------------------------------------------------------------

// Frames a streaming callback copies out of the stream's destination, on the stream's thread before the
// next frame is converted into it, into a ring of slots that the main thread empties as it writes the
// files. While the ring is full the callback lets frames go by, so that memory stays bounded however
// many frames are asked for.
struct SnapshotRing {
    // Four slots let the file writer fall up to four frames behind before the callback starts
    // letting frames go by.
    static constexpr std::uint32_t kSlots = 4;

    // The stream's destination, which the callback reads for each frame.
    const std::uint8_t* destination = nullptr;
    std::array<std::vector<std::uint8_t>, kSlots> slots;
    // Frames to take in all; once taken reaches this number, the callback ignores further frames.
    std::uint32_t wanted = 0;
    std::atomic<std::uint32_t> taken{0};  // frames copied into the ring
    std::atomic<std::uint32_t> saved{0};  // frames written out; their slots are free again
    // Signalled after each copy, to wake the main thread's wait.
    const FrameEvent* event = nullptr;

    // Frame numbers count up from 0, and frame n uses slot n % 4, so frames 0 and 4 share a slot;
    // that is why the callback checks saved before it reuses one.
    std::vector<std::uint8_t>& slot(std::uint32_t frame) { return slots[frame % kSlots]; }
};

std::int32_t onSnapshotFrame(const void*, std::uint32_t* eventCode, std::uint32_t*, std::uint32_t,
                             std::uintptr_t userValue) {
    // userValue carries the ring's address, passed as an integer when the stream was started.
    auto& ring = *reinterpret_cast<SnapshotRing*>(userValue);
    const std::uint32_t taken = ring.taken.load(std::memory_order_relaxed);
    // A frame is skipped when the event is another kind, when enough frames were taken, or when
    // the ring is full: with 6 taken and 2 saved, all four slots are in use, so the frame goes by.
    // The acquire load of saved makes sure the main thread has finished with a slot before it is
    // overwritten.
    if (eventCode == nullptr || *eventCode != kFrameInDestination || taken >= ring.wanted ||
        taken - ring.saved.load(std::memory_order_acquire) >= SnapshotRing::kSlots) {
        return 0;
    }
    std::vector<std::uint8_t>& slot = ring.slot(taken);
    // Copies the slot's size, which is the current scan area, not the whole destination, which is
    // sized for the largest picture.
    std::memcpy(slot.data(), ring.destination, slot.size());
    // The release store publishes the copied bytes: the main thread's acquire load of taken then
    // sees them complete.
    ring.taken.store(taken + 1, std::memory_order_release);
    ring.event->signal();
    return 0;
}

// Writes frame `number` (from 1) as its file and prints the file's name; empty, or why not.
std::string saveFrame(const std::vector<std::uint8_t>& frame, const Geometry& geometry,
                      const FilePattern& pattern, std::uint32_t number) {
    const Picture picture{frame.data(), geometry.width, geometry.height, geometry.channels};
    // The pattern's type chooses BMP or PNG; file numbers start at 1, so ring frame 0 becomes file
    // 1.
    const std::optional<std::vector<std::uint8_t>> bytes =
        pattern.type == ImageType::Bmp ? encodeBmp(picture) : encodePng(picture);
    if (!bytes) {
        return "the PNG library could not encode frame " + std::to_string(number);
    }
    const std::string name = fileName(pattern, number);
    if (std::string error = writeFile(name, *bytes); !error.empty()) {
        return error;
    }
    printLine(name);
    return {};
}

// Saves the frames the ring holds and has not saved yet; empty, or why one could not be saved.
std::string saveTakenFrames(SnapshotRing& ring, const Geometry& geometry, const FilePattern& pattern) {
    const std::uint32_t taken = ring.taken.load(std::memory_order_acquire);
    // saved is stored after each written file, so the callback may reuse that slot at once; on an
    // error the loop stops, and the failed frame stays counted as unsaved.
    for (std::uint32_t saved = ring.saved.load(std::memory_order_relaxed); saved < taken; ++saved) {
        if (std::string error = saveFrame(ring.slot(saved), geometry, pattern, saved + 1); !error.empty()) {
            return error;
        }
        ring.saved.store(saved + 1, std::memory_order_release);
    }
    return {};
}

int runSnapshot(const OpenCamera& camera, const Command& command, const FilePattern& pattern) {
    const FormatEntry& format = camera.currentFormat();
    const Geometry geometry = pictureGeometry(format);
    // The destination is sized for the largest picture of a partial format, while each slot holds
    // only the current scan area's bytes.
    std::vector<std::uint8_t> destination(largestPictureBytes(format));
    FrameEvent event;
    // A negative descriptor means the event could not be created, and errno still holds the
    // reason.
    if (event.fd() < 0) {
        return fail(std::string("no event for the frames: ") + std::strerror(errno));
    }
    SnapshotRing ring;
    ring.destination = destination.data();
    ring.wanted = command.frames;
    ring.event = &event;
    for (auto& slot : ring.slots) {
        slot.resize(std::size_t{geometry.width} * geometry.height * geometry.channels);
    }
    Interruption interruption;
    StreamRequestEx request{};
    request.pDestination = destination.data();
    if (VideoOnCallbackStart(&camera.descriptor, &request, onSnapshotFrame,
                             reinterpret_cast<std::uintptr_t>(&ring)) == 0) {
        return fail("the live stream of " + camera.name + " did not start");
    }
    // lastFrame starts at 0, so the first frame must arrive within frameTimeout of the start, just
    // as each later frame must follow the previous one within it.
    const Clock::time_point start = Clock::now();
    double lastFrame = 0;
    std::uint32_t seen = 0;
    std::string failure;
    for (;;) {
        // Saving comes first in each round, so frames are written as soon as they are taken, and
        // the loop ends once all wanted frames are saved.
        failure = saveTakenFrames(ring, geometry, pattern);
        if (!failure.empty() || ring.saved.load(std::memory_order_relaxed) == ring.wanted) {
            break;
        }
        const Wakeup wakeup = waitForEvents(
            interruption, &event, millisecondsUntil(secondsSince(start), lastFrame + command.frameTimeout));
        // Messages are pumped and the event is cleared before any decision, so no wakeup stays
        // pending for the next wait.
        if (wakeup.messages) {
            OptiportPumpMessages();
        }
        if (wakeup.frameEvent) {
            event.clear();
        }
        if (wakeup.interrupted) {
            break;
        }
        // Only a change in taken restarts the timeout; frames that went by while the ring was full
        // do not count as activity.
        if (const std::uint32_t taken = ring.taken.load(std::memory_order_acquire); taken != seen) {
            seen = taken;
            lastFrame = secondsSince(start);
        } else if (secondsSince(start) - lastFrame >= command.frameTimeout) {
            failure = streamFailure(camera, command.frameTimeout);
            break;
        }
    }
    // The stop waits for the stream's thread, so no callback runs after it; the frames taken by then
    // are saved too, among them one that came just as the wait gave up.
    StopVideoStream(&camera.descriptor);
    // The final save runs whatever happened; its error is kept only when nothing failed earlier,
    // so the first failure is the one reported.
    if (const std::string error = saveTakenFrames(ring, geometry, pattern); failure.empty()) {
        failure = error;
    }
    const std::uint32_t saved = ring.saved.load(std::memory_order_relaxed);
    // Saving every wanted frame means success, even when the loop ended on a timeout or an
    // interruption just as the last frames arrived.
    if (saved == ring.wanted) {
        return kExitSuccess;
    }
    const std::string count = std::to_string(saved) + " of " + std::to_string(ring.wanted) + " frames saved";
    // A failure is reported with the count; an interruption without a failure exits with
    // kExitInterrupted after a line such as "interrupted: 3 of 10 frames saved".
    if (!failure.empty()) {
        return fail(failure + " (" + count + ")");
    }
    fail("interrupted: " + count);
    return kExitInterrupted;
}

// ---- stream --------------------------------------------------------------------------------------

// The stream's statistics on standard output: one line rewritten in place on a terminal, a line a
// second otherwise.
class StreamDisplay {
public:
    // Decided once: on a terminal the line is redrawn four times a second, and elsewhere one line
    // a second is printed.
    StreamDisplay() : terminal_(::isatty(STDOUT_FILENO) == 1) {}

    double period() const { return terminal_ ? 0.25 : 1.0; }

    void progress(const std::string& line) {
        if (terminal_) {
            // \r returns to the start of the line and ESC [ K erases to its end, so the new text
            // fully replaces a longer old line.
            std::printf("\r\033[K%s", line.c_str());
            std::fflush(stdout);
        } else {
            printLine(line);
        }
    }

    void finish(const std::string& summary) {
        // Clears the progress line so the summary starts on a clean line.
        if (terminal_) {
            std::printf("\r\033[K");
        }
        printLine("total: " + summary);
    }

private:
    bool terminal_;
};

int runStream(const OpenCamera& camera, const Command& command) {
    const double timeout = command.frameTimeout;
    const FormatEntry& format = camera.currentFormat();
    const Geometry geometry = pictureGeometry(format);
    std::vector<std::uint8_t> destination(largestPictureBytes(format));
    StreamStatistics statistics;
    const Clock::time_point start = Clock::now();
    bool devicesChanged = false;
    // Frames beyond streamFrames are not counted, so frames that arrive between reaching the count
    // and the stop leave the total exact.
    MessageWindow window([&](std::uint32_t message, std::uintptr_t, std::intptr_t lParam) {
        if (message == OPTIPORT_WM_FRAME_READY &&
            (!command.streamFrames || statistics.frames() < *command.streamFrames)) {
            statistics.frame(secondsSince(start));
        } else if (message == OPTIPORT_WM_FRAME_ERROR) {
            statistics.frameError(lParam);
        } else if (message == OPTIPORT_WM_DEVICE_CHANGE) {
            devicesChanged = true;
        }
    });
    if (window.handle() == 0) {
        return fail("no message window for the frame messages (is the runtime directory usable?)");
    }
    const DeviceChangeRegistration changes(window.handle());
    Interruption interruption;
    StreamRequest request{};
    // The window receives the frame and error messages; uRequest2 gets the current picture's
    // height and width, while the destination has room for the largest picture.
    request.uMode = 1;
    request.hNotifyWnd = window.handle();
    request.pDestination = destination.data();
    request.uRequest1[3] = kStreamRequestWord;
    request.uRequest2[1] = geometry.height;
    request.uRequest2[2] = geometry.width;
    if (StartVideoStream(&camera.descriptor, &request) == 0) {
        return fail("the live stream of " + camera.name + " did not start");
    }
    printLine("streaming from " + camera.name + ": " + pictureSummary(format) +
              (command.seconds || command.streamFrames ? "" : "; Ctrl+C stops"));
    StreamDisplay display;
    double nextUpdate = display.period();
    std::string failure;
    for (;;) {
        // Waits until the earliest of the next display update, the frame deadline and the
        // --seconds limit. With no frame yet, the deadline counts from the start: a timeout of 5
        // means the first frame must come within 5 s.
        double until = std::min(nextUpdate, statistics.lastFrameTime().value_or(0.0) + timeout);
        if (command.seconds) {
            until = std::min(until, *command.seconds);
        }
        const Wakeup wakeup =
            waitForEvents(interruption, nullptr, millisecondsUntil(secondsSince(start), until));
        if (wakeup.messages) {
            OptiportPumpMessages();
        }
        const double now = secondsSince(start);
        // The requested limits and an interruption are tested before unplugging and the timeout,
        // so reaching a limit ends the run without failure even if the frame deadline passed at
        // the same moment.
        if (wakeup.interrupted || (command.streamFrames && statistics.frames() >= *command.streamFrames) ||
            (command.seconds && now >= *command.seconds)) {
            break;
        }
        // A device change is checked by reading the identity, so a change involving another camera
        // leaves the stream running.
        if (devicesChanged) {
            devicesChanged = false;
            if (!readIdentity(camera.descriptor)) {
                failure = "camera " + camera.name + " was unplugged";
                break;
            }
        }
        if (now - statistics.lastFrameTime().value_or(0.0) >= timeout) {
            failure = streamFailure(camera, timeout);
            break;
        }
        if (now >= nextUpdate) {
            display.progress(statistics.progressLine(now));
            // Moves to the next multiple of the period: with a period of 0.25 and now at 1.37,
            // floor(5.48) + 1 = 6 gives 1.5, so updates stay on a fixed grid even when a wakeup
            // comes late.
            nextUpdate = (std::floor(now / display.period()) + 1) * display.period();
        }
    }
    StopVideoStream(&camera.descriptor);
    // The summary is printed even when the run failed, before the error line.
    display.finish(statistics.summaryLine(secondsSince(start)));
    if (!failure.empty()) {
        return fail(failure);
    }
    // A run that ended without a failure but saw no frame, for example one interrupted before the
    // first frame, still exits with failure.
    if (statistics.frames() == 0) {
        return fail("the live stream of " + camera.name + " delivered no frame");
    }
    return kExitSuccess;
}

// ---- watch ---------------------------------------------------------------------------------------

int runWatch() {
    bool devicesChanged = false;
    MessageWindow window([&](std::uint32_t message, std::uintptr_t, std::intptr_t) {
        // The flag stays set until the loop clears it, so several change messages in one pump
        // cause a single new listing.
        devicesChanged = devicesChanged || message == OPTIPORT_WM_DEVICE_CHANGE;
    });
    if (window.handle() == 0) {
        return fail("no message window for the camera changes (is the runtime directory usable?)");
    }
    // Registered before the first list, so that no change between the two goes unseen.
    const DeviceChangeRegistration changes(window.handle());
    if (!changes.registered()) {
        return fail("the camera API did not take the window for camera changes");
    }
    Interruption interruption;
    std::vector<ListedCamera> cameras = listCameras();
    for (const auto& camera : cameras) {
        printLine("present: " + cameraSummary(camera));
    }
    if (cameras.empty()) {
        printLine("no camera attached");
    }
    for (;;) {
        // -1 is passed in place of a deadline, because watch has no frame timeout.
        const Wakeup wakeup = waitForEvents(interruption, nullptr, -1);
        if (wakeup.interrupted) {
            if (::isatty(STDOUT_FILENO) == 1) {
                std::printf("\r\033[K");  // the terminal's echo of Ctrl+C
                std::fflush(stdout);
            }
            // Ctrl+C ends watch with success.
            return kExitSuccess;
        }
        if (wakeup.messages) {
            OptiportPumpMessages();
        }
        if (!devicesChanged) {
            continue;
        }
        devicesChanged = false;
        // The new list is compared with the previous one, so only cameras that left or arrived are
        // printed; the new list then becomes the previous one.
        std::vector<ListedCamera> now = listCameras();
        const CameraChanges differences = compareLists(cameras, now);
        for (const auto& camera : differences.left) {
            printLine("left: " + cameraSummary(camera));
        }
        for (const auto& camera : differences.arrived) {
            printLine("arrived: " + cameraSummary(camera));
        }
        cameras = std::move(now);
    }
}

}  // namespace

int runCommand(const Command& command) {
    // help, list and watch are answered without opening a camera.
    switch (command.subcommand) {
        case Subcommand::Help:
            std::fputs(helpText(command.helpTopic).c_str(), stdout);
            return kExitSuccess;
        case Subcommand::List:
            return runList(command);
        case Subcommand::Watch:
            return runWatch();
        default:
            break;
    }
    // The pattern is checked before the camera is opened, so that a wrong name costs no stream.
    std::optional<FilePattern> pattern;
    if (command.subcommand == Subcommand::Snapshot) {
        // The pattern is parsed together with the frame count, and the first file's name is tested
        // for writing.
        PatternResult parsed = parsePattern(command.pattern, command.frames);
        if (!parsed.pattern) {
            return fail(parsed.error);
        }
        if (std::string error = checkWritable(fileName(*parsed.pattern, 1)); !error.empty()) {
            return fail(error);
        }
        pattern = parsed.pattern;
    }
    std::string error;
    // openCamera takes a list index or a name, and its error line explains why no camera could be
    // opened.
    std::optional<OpenCamera> camera = openCamera(command.camera, error);
    if (!camera) {
        return fail(error);
    }
    switch (command.subcommand) {
        case Subcommand::Info:
            return runInfo(*camera);
        case Subcommand::Get:
            return runGet(*camera, command);
        case Subcommand::Set:
            return runSet(*camera, command);
        case Subcommand::Format:
            return runFormat(*camera, command);
        case Subcommand::Area:
            return runArea(*camera, command);
        case Subcommand::Preset:
            return runPreset(*camera, command);
        case Subcommand::Snapshot:
            return runSnapshot(*camera, command, *pattern);
        case Subcommand::Stream:
            return runStream(*camera, command);
        default:
            return kExitFailure;
    }
}

}  // namespace cameratool
