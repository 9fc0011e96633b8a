// optiportsrc in GStreamer pipelines against simulated USB cameras served in the test process: the caps
// of a colour and a monochrome camera, frames compared pixel for pixel with the scene the simulated
// camera films, a caps filter choosing another format, features reaching the camera, lost frames
// reported, an unplugged camera ending the stream with an error, and the pipelines the README shows.
//
// GStreamer's check framework runs the cases; ctest runs each case in a process of its own
// (GST_CHECKS=<case>, CK_FORK=no), since the camera libraries keep per-process state.
// The standard headers come first: the check framework's macros (fail, ...) would spoil them.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gst/check/gstcheck.h>
#include <gst/check/gstharness.h>

#include "camsim/model.h"
#include "camsim/simulator.h"
#include "camsim/test_scene.h"
#include "convert/pixel_convert.h"
#include "test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testsupport::eventually;

constexpr std::uint32_t kGain = 0x820;
constexpr std::uint32_t kShutter = 0x81C;
constexpr std::uint32_t kBrightness = 0x800;
constexpr std::uint32_t kFocus = 0x828;
constexpr std::uint32_t kWhiteBalance = 0x80C;
// Long enough for the recording pipeline (25 colour frames through videoconvert and jpegenc) under
// ThreadSanitizer on a loaded machine; a pipeline that works ends far sooner.
constexpr GstClockTime kMessageWait = 120 * GST_SECOND;

// The process's runtime and device directories, and the simulator of the running case.
struct Environment {
    testsupport::TempDir base;
    std::string devices = base.file("devices");
    std::unique_ptr<camsim::Simulator> simulator;
    camsim::SimulatedCamera* colour = nullptr;  // camera 0, "USB Colour LC130-0"
    camsim::SimulatedCamera* mono = nullptr;    // camera 1, "USB Mono LM030-1"
    std::vector<GstElement*> pipelines;
    std::vector<GstHarness*> harnesses;
};
Environment* g_environment = nullptr;

camsim::Model catalogueModel(const char* file) {
    camsim::ModelResult loaded = camsim::loadModelFile(std::string(CAMSIM_MODEL_DIR) + "/" + file);
    fail_unless(loaded.model.has_value(), "model %s: %s", file, loaded.error.c_str());
    return *loaded.model;
}

void plugCameras() {
    g_environment->simulator = std::make_unique<camsim::Simulator>(g_environment->devices);
    g_environment->colour = &g_environment->simulator->plug(catalogueModel("colour.json"));
    g_environment->mono = &g_environment->simulator->plug(catalogueModel("mono.json"));
}

// Stops and frees the case's pipelines and harnesses: before the case ends, whose check waits for every
// streaming thread, and by the fixture after a failed check.
void finishPipelines() {
    for (GstElement* pipeline : g_environment->pipelines) {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
    g_environment->pipelines.clear();
    for (GstHarness* harness : g_environment->harnesses) {
        gst_harness_teardown(harness);
    }
    g_environment->harnesses.clear();
}

void stopAndUnplug() {
    finishPipelines();
    g_environment->simulator.reset();
}

camsim::SimulatedCamera& colourCamera() {
    return *g_environment->colour;
}

// ---- Pipelines --------------------------------------------------------------------------------------------

// A pipeline of the running case. The case's fixture stops and frees it, also when a check fails and
// leaves the case half-way.
using Pipeline = GstElement*;

Pipeline launch(const std::string& description) {
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    fail_unless(pipeline != nullptr && error == nullptr, "%s: %s", description.c_str(),
                error != nullptr ? error->message : "no pipeline");
    g_environment->pipelines.push_back(pipeline);
    return pipeline;
}

GstHarness* harnessOf(const char* description) {
    GstHarness* harness = gst_harness_new_parse(description);
    g_environment->harnesses.push_back(harness);
    return harness;
}

GstElement* byName(Pipeline pipeline, const char* name) {
    GstElement* element = gst_bin_get_by_name(GST_BIN(pipeline), name);
    fail_unless(element != nullptr, "no element %s", name);
    gst_object_unref(element);  // the pipeline keeps it
    return element;
}

struct MessageDeleter {
    void operator()(GstMessage* message) const { gst_message_unref(message); }
};
using Message = std::unique_ptr<GstMessage, MessageDeleter>;

// The next message of one of the types, or none within the wait.
Message nextMessage(Pipeline pipeline, int types) {
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(bus, kMessageWait, static_cast<GstMessageType>(types));
    gst_object_unref(bus);
    return Message(message);
}

std::string errorText(GstMessage* message) {
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    std::string text = std::string(error->message) + " (" + (debug != nullptr ? debug : "") + ")";
    g_error_free(error);
    g_free(debug);
    return text;
}

// Plays the pipeline to its end of stream; fails on an error.
void playToEnd(Pipeline pipeline) {
    fail_unless(gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE);
    Message message = nextMessage(pipeline, GST_MESSAGE_EOS | GST_MESSAGE_ERROR);
    fail_unless(message != nullptr, "no end of stream");
    fail_unless(GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS, "%s", errorText(message.get()).c_str());
}

// Plays the pipeline until its first warning; fails on an error or none.
Message playToWarning(Pipeline pipeline) {
    fail_unless(gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE);
    Message message = nextMessage(pipeline, GST_MESSAGE_WARNING | GST_MESSAGE_ERROR);
    fail_unless(message != nullptr && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_WARNING, "no warning");
    return message;
}

guint64 statsCount(GstElement* source, const char* field) {
    GstStructure* stats = nullptr;
    g_object_get(source, "stats", &stats, nullptr);
    guint64 count = 0;
    gst_structure_get_uint64(stats, field, &count);
    gst_structure_free(stats);
    return count;
}

bool capturesFrames(GstElement* source, guint64 count) {
    return eventually([&] { return statsCount(source, "frames-captured") >= count; }, 20000);
}

// The colour camera streaming into a fakesink: its first frames have come.
Pipeline streamingColourCamera() {
    Pipeline pipeline = launch("optiportsrc name=source ! fakesink");
    fail_unless(gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE);
    fail_unless(capturesFrames(byName(pipeline, "source"), 2));
    return pipeline;
}

// ---- The scene --------------------------------------------------------------------------------------------

// What the camera API delivers for frame `frame` of a stream of a simulated camera's format, right side
// up: the simulator's rendering of the scene converted by the library's own conversion.
Bytes expectedPicture(const camsim::VideoFormat& format, std::uint64_t frame) {
    const camsim::PixelLayout layout = camsim::pixelLayout(format.pixelCode, format.outputBits, 1);
    const std::size_t width = format.width;
    const std::size_t height = format.height;
    const std::size_t lineBytes = layout == camsim::PixelLayout::Uyvy ? 2 * width : width;
    Bytes raw(lineBytes * height);
    camsim::SceneRenderer().render(layout, lineBytes, height, frame, raw.data());
    const std::size_t channels = format.outputBits / 8;
    Bytes bottomUp(width * height * channels);
    const auto w = static_cast<std::uint32_t>(width);
    const auto h = static_cast<std::uint32_t>(height);
    switch (layout) {
        case camsim::PixelLayout::Mosaic:
            linkwell::convert::demosaicBayer(raw.data(), bottomUp.data(), w, h);
            break;
        case camsim::PixelLayout::Uyvy:
            linkwell::convert::convertUyvyToBgr(raw.data(), bottomUp.data(), w, h);
            break;
        case camsim::PixelLayout::Grey:
            linkwell::convert::copyBottomUp(raw.data(), bottomUp.data(), w, h);
            break;
        default:
            fail("no expected picture for this layout");
    }
    Bytes topDown(bottomUp.size());
    const std::size_t rowBytes = width * channels;
    for (std::size_t row = 0; row < height; ++row) {
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>((height - 1 - row) * rowBytes), rowBytes,
                    topDown.begin() + static_cast<std::ptrdiff_t>(row * rowBytes));
    }
    return topDown;
}

// The frame of the stream, of the 100 from `first` on, whose scene a picture comes closest to, judged by
// every 16th pixel of every 16th row. Only an exact comparison then tells whether it shows that frame.
std::uint64_t closestFrame(const Bytes& picture, const camsim::VideoFormat& format, std::uint64_t first) {
    const std::size_t channels = format.outputBits / 8;
    std::uint64_t closest = first;
    long smallest = -1;
    for (std::uint64_t frame = first; frame < first + 100; ++frame) {
        long distance = 0;
        for (std::uint32_t y = 0; y < format.height; y += 16) {
            for (std::uint32_t x = 0; x < format.width; x += 16) {
                const camsim::Rgb scene = camsim::sceneColour(frame, x, y);
                const std::uint8_t* pixel = &picture[(std::size_t{y} * format.width + x) * channels];
                distance += channels == 1 ? std::abs(pixel[0] - camsim::greyOf(scene))
                                          : std::abs(pixel[0] - scene.b) + std::abs(pixel[1] - scene.g) +
                                                std::abs(pixel[2] - scene.r);
            }
        }
        if (smallest < 0 || distance < smallest) {
            smallest = distance;
            closest = frame;
        }
    }
    return closest;
}

// The running time of the element's clock now.
GstClockTime runningTimeOf(GstElement* element) {
    GstClock* clock = gst_element_get_clock(element);
    fail_unless(clock != nullptr, "no clock");
    const GstClockTime now = gst_clock_get_time(clock);
    gst_object_unref(clock);
    return now - gst_element_get_base_time(element);
}

Bytes bytesOf(GstBuffer* buffer) {
    Bytes bytes(gst_buffer_get_size(buffer));
    gst_buffer_extract(buffer, 0, bytes.data(), bytes.size());
    return bytes;
}

// Pulls `count` frames through the harness and checks each, pixel for pixel, against a frame of the
// stream's scene, later frames showing later pictures; and their timestamps and numbers rising.
void checkFramesShowTheScene(GstHarness* harness, const char* description, const camsim::VideoFormat& format,
                             int count) {
    std::optional<std::uint64_t> previousFrame;
    GstClockTime previousTime = GST_CLOCK_TIME_NONE;
    for (int i = 0; i < count; ++i) {
        GstBuffer* buffer = gst_harness_pull(harness);
        fail_unless(buffer != nullptr, "%s: frame %d did not come", description, i);
        const Bytes picture = bytesOf(buffer);
        fail_unless_equals_uint64(picture.size(),
                                  std::size_t{format.width} * format.height * format.outputBits / 8);
        const std::uint64_t frame = closestFrame(picture, format, previousFrame ? *previousFrame + 1 : 0);
        fail_unless(picture == expectedPicture(format, frame),
                    "%s: frame %d differs from frame %llu of the scene", description, i,
                    static_cast<unsigned long long>(frame));
        fail_unless(GST_BUFFER_PTS_IS_VALID(buffer), "frame %d has no timestamp", i);
        if (GST_CLOCK_TIME_IS_VALID(previousTime)) {
            fail_unless(GST_BUFFER_PTS(buffer) > previousTime, "frame %d is not later than the one before",
                        i);
        }
        previousTime = GST_BUFFER_PTS(buffer);
        previousFrame = frame;
        gst_buffer_unref(buffer);
    }
}

const camsim::VideoFormat& formatOf(const camsim::SimulatedCamera& camera, std::size_t index) {
    return camera.model().formats.at(index);
}

std::string fileBytes(const std::string& path, std::size_t count) {
    std::ifstream file(path, std::ios::binary);
    std::string bytes(count, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
}

}  // namespace

// ---- Caps
// ----------------------------------------------------------------------------------------------------

struct CapsCase {
    const char* properties;
    const char* caps;  // the current format first, then the others
};

GST_START_TEST(test_caps_of_a_colour_and_a_monochrome_camera) {
    const CapsCase cases[] = {
        {"",
         "video/x-raw, format=BGR, width=1280, height=1024, framerate=0/1, pixel-aspect-ratio=1/1; "
         "video/x-raw, format=BGR, width=640, height=512, framerate=0/1, pixel-aspect-ratio=1/1; "
         "video/x-raw, format=BGR, width=640, height=480, framerate=0/1, pixel-aspect-ratio=1/1"},
        {"camera-index=1",
         "video/x-raw, format=GRAY8, width=640, height=480, framerate=0/1, pixel-aspect-ratio=1/1"},
        {"camera-name=\"USB Mono LM030\"",
         "video/x-raw, format=GRAY8, width=640, height=480, framerate=0/1, pixel-aspect-ratio=1/1"},
    };
    for (const CapsCase& c : cases) {
        Pipeline pipeline = launch(std::string("optiportsrc name=source ") + c.properties + " ! fakesink");
        fail_unless(gst_element_set_state(pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_NO_PREROLL);
        GstPad* pad = gst_element_get_static_pad(byName(pipeline, "source"), "src");
        GstCaps* caps = gst_pad_query_caps(pad, nullptr);
        GstCaps* expected = gst_caps_from_string(c.caps);
        fail_unless(gst_caps_is_strictly_equal(caps, expected), "%s: %" GST_PTR_FORMAT, c.properties,
                    static_cast<gpointer>(caps));
        gst_caps_unref(expected);
        gst_caps_unref(caps);
        gst_object_unref(pad);
        finishPipelines();
    }
}
GST_END_TEST;

GST_START_TEST(test_a_missing_camera_fails_the_start_with_its_reason) {
    const CapsCase cases[] = {
        {"camera-index=2", "There is no camera 2; 2 attached."},
        {"camera-name=\"USB Nothing\"", "No camera is named \"USB Nothing\"."},
        // A second source of the same camera in one pipeline.
        {"! fakesink optiportsrc",
         "Camera \"USB Colour LC130-0\" is in use by another source of this process."},
        {"features=\"gamma=12,colour=3\"",
         "Invalid feature settings: not a feature setting of the form name=value: "
         "\"colour=3\"."},
    };
    for (const CapsCase& c : cases) {
        Pipeline pipeline = launch(std::string("optiportsrc ") + c.properties + " ! fakesink");
        fail_unless(gst_element_set_state(pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE);
        Message message = nextMessage(pipeline, GST_MESSAGE_ERROR);
        fail_unless(message != nullptr);
        GError* error = nullptr;
        gst_message_parse_error(message.get(), &error, nullptr);
        fail_unless_equals_string(error->message, c.caps);
        g_error_free(error);
        finishPipelines();
    }
}
GST_END_TEST;

// ---- Frames
// --------------------------------------------------------------------------------------------------

struct FramesCase {
    const char* description;
    camsim::SimulatedCamera* (*camera)();
    std::size_t format;  // of the camera's model
    const char* caps;    // the current caps the element negotiates
};

GST_START_TEST(test_frames_show_the_scene_right_side_up) {
    const FramesCase cases[] = {
        {"optiportsrc", [] { return g_environment->colour; }, 0,
         "video/x-raw, format=BGR, width=1280, height=1024, framerate=0/1, pixel-aspect-ratio=1/1"},
        {"optiportsrc camera-index=1", [] { return g_environment->mono; }, 0,
         "video/x-raw, format=GRAY8, width=640, height=480, framerate=0/1, pixel-aspect-ratio=1/1"},
        // A caps filter downstream chooses another of the camera's formats.
        {"optiportsrc ! capsfilter caps=video/x-raw,width=640,height=512",
         [] { return g_environment->colour; }, 1,
         "video/x-raw, format=BGR, width=640, height=512, framerate=0/1, pixel-aspect-ratio=1/1"},
        {"optiportsrc ! capsfilter caps=video/x-raw,height=480", [] { return g_environment->colour; }, 2,
         "video/x-raw, format=BGR, width=640, height=480, framerate=0/1, pixel-aspect-ratio=1/1"},
    };
    for (const FramesCase& c : cases) {
        GstHarness* harness = harnessOf(c.description);
        gst_harness_use_systemclock(harness);
        gst_harness_play(harness);
        camsim::SimulatedCamera& camera = *c.camera();
        checkFramesShowTheScene(harness, c.description, formatOf(camera, c.format), 3);
        GstCaps* caps = gst_pad_get_current_caps(harness->sinkpad);
        GstCaps* expected = gst_caps_from_string(c.caps);
        fail_unless(gst_caps_is_equal(caps, expected), "%s: %" GST_PTR_FORMAT, c.description,
                    static_cast<gpointer>(caps));
        gst_caps_unref(expected);
        gst_caps_unref(caps);
        fail_unless_equals_int(camera.stream()->lineWidth,
                               camera.model().formats[c.format].width *
                                   (camera.model().formats[c.format].pixelCode == 10 ? 2 : 1));
        finishPipelines();
    }
}
GST_END_TEST;

GST_START_TEST(test_frames_carry_the_running_time_of_their_arrival_unless_told_not_to) {
    const struct {
        const char* description;
        bool timestamped;
    } cases[] = {{"optiportsrc camera-index=1", true},
                 {"optiportsrc camera-index=1 do-timestamp=false", false}};
    for (const auto& c : cases) {
        GstHarness* harness = harnessOf(c.description);
        gst_harness_use_systemclock(harness);
        gst_harness_play(harness);
        for (int i = 0; i < 3; ++i) {
            GstBuffer* buffer = gst_harness_pull(harness);
            fail_unless(buffer != nullptr, "%s: no frame", c.description);
            const GstClockTime pulled = runningTimeOf(harness->element);
            // GStreamer's base source stamps the first buffer of a live source 0 when it has no time.
            fail_unless(i == 0 || GST_BUFFER_PTS_IS_VALID(buffer) == c.timestamped,
                        "%s: frame %d pts %" GST_TIME_FORMAT, c.description, i,
                        GST_TIME_ARGS(GST_BUFFER_PTS(buffer)));
            if (c.timestamped) {
                fail_unless(GST_BUFFER_PTS(buffer) <= pulled, "%s: a frame stamped after it came",
                            c.description);
            }
            gst_buffer_unref(buffer);
        }
        finishPipelines();
    }
}
GST_END_TEST;

GST_START_TEST(test_stopping_the_pipeline_stops_the_cameras_stream) {
    Pipeline pipeline = streamingColourCamera();
    fail_unless(colourCamera().stream().has_value());
    fail_unless(gst_element_set_state(pipeline, GST_STATE_NULL) == GST_STATE_CHANGE_SUCCESS);
    fail_unless(eventually([] { return !colourCamera().stream().has_value(); }), "the camera still streams");
    finishPipelines();
}
GST_END_TEST;

// ---- Features
// ------------------------------------------------------------------------------------------------

GST_START_TEST(test_feature_properties_reach_the_camera) {
    Pipeline pipeline = launch(
        "optiportsrc name=source gain=40 shutter=500 brightness=77 features=\"focus=300, 0x80C=200\" ! "
        "fakesink");
    fail_unless(gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE);
    GstElement* source = byName(pipeline, "source");
    fail_unless(capturesFrames(source, 1));
    const std::pair<std::uint32_t, std::uint32_t> expected[] = {
        {kGain, 40}, {kShutter, 500}, {kBrightness, 77}, {kFocus, 300}, {kWhiteBalance, 200}};
    for (const auto& [feature, value] : expected) {
        fail_unless_equals_int(colourCamera().featureValue(feature).value_or(0), value);
    }
    // While it streams, a changed property goes to the camera at once.
    g_object_set(source, "gain", 41, "features", "brightness=90", nullptr);
    fail_unless(eventually([] { return colourCamera().featureValue(kGain) == 41u; }));
    fail_unless(eventually([] { return colourCamera().featureValue(kBrightness) == 90u; }));
    finishPipelines();
}
GST_END_TEST;

GST_START_TEST(test_a_refused_feature_value_is_a_warning) {
    // The camera's gain goes to 63.
    Message message = playToWarning(launch("optiportsrc gain=1000 ! fakesink"));
    GError* error = nullptr;
    gst_message_parse_warning(message.get(), &error, nullptr);
    fail_unless_equals_string(error->message, "The camera refused the value 1000 of feature 0x820.");
    g_error_free(error);
    finishPipelines();
}
GST_END_TEST;

// ---- Lost frames, unplugged camera
// ---------------------------------------------------------------------------

GST_START_TEST(test_frames_downstream_cannot_take_are_counted_and_reported) {
    // Downstream takes a frame every 500 ms; the monochrome camera sends one every 17 ms.
    Pipeline pipeline =
        launch("optiportsrc name=source camera-index=1 ! identity sleep-time=500000 ! fakesink");
    Message message = playToWarning(pipeline);
    const GstStructure* details = nullptr;
    gst_message_parse_warning_details(message.get(), &details);
    guint64 dropped = 0;
    fail_unless(details != nullptr && gst_structure_get_uint64(details, "frames-dropped", &dropped));
    fail_unless(dropped > 0);
    GstElement* source = byName(pipeline, "source");
    fail_unless(statsCount(source, "frames-dropped") >= dropped);
    fail_unless_equals_uint64(statsCount(source, "frames-bad"), 0);
    fail_unless(statsCount(source, "frames-captured") > statsCount(source, "frames-dropped"));
    finishPipelines();
}
GST_END_TEST;

GST_START_TEST(test_an_unplugged_camera_ends_the_stream_with_an_error) {
    Pipeline pipeline = streamingColourCamera();
    g_environment->simulator->unplug(colourCamera());
    Message message = nextMessage(pipeline, GST_MESSAGE_ERROR | GST_MESSAGE_EOS);
    fail_unless(message != nullptr && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR, "no error");
    GError* error = nullptr;
    gst_message_parse_error(message.get(), &error, nullptr);
    fail_unless(g_error_matches(error, GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ));
    fail_unless_equals_string(error->message, "Camera \"USB Colour LC130-0\" was disconnected.");
    g_error_free(error);
    fail_unless(gst_element_set_state(pipeline, GST_STATE_NULL) == GST_STATE_CHANGE_SUCCESS);
    finishPipelines();
}
GST_END_TEST;

// ---- The README's pipelines
// ----------------------------------------------------------------------------------

GST_START_TEST(test_the_readme_pipelines) {
    testsupport::TempDir files;
    // A snapshot as PNG: its header holds the camera's size.
    const std::string snapshot = files.file("snapshot.png");
    playToEnd(launch("optiportsrc num-buffers=1 ! videoconvert ! pngenc ! filesink location=" + snapshot));
    finishPipelines();
    const std::string png = fileBytes(snapshot, 24);
    fail_unless(png.size() == 24 && png.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0, "not a PNG file");
    fail_unless(png.compare(16, 8, std::string("\0\0\x05\x00\0\0\x04\x00", 8)) == 0, "not 1280 x 1024");

    // A recording: a Matroska file (its EBML header) with frames in it.
    const std::string recording = files.file("recording.mkv");
    playToEnd(
        launch("optiportsrc num-buffers=25 ! videoconvert ! jpegenc ! matroskamux ! filesink location=" +
               recording));
    finishPipelines();
    fail_unless(fileBytes(recording, 4) == "\x1a\x45\xdf\xa3", "not a Matroska file");
    fail_unless(fileBytes(recording, 1000000).size() == 1000000, "a recording without frames");

    // Statistics of a fakesink.
    Pipeline statistics = launch("optiportsrc num-buffers=100 ! fakesink name=sink silent=false");
    playToEnd(statistics);
    GstStructure* stats = nullptr;
    g_object_get(byName(statistics, "sink"), "stats", &stats, nullptr);
    guint64 rendered = 0;
    fail_unless(gst_structure_get_uint64(stats, "rendered", &rendered));
    fail_unless_equals_uint64(rendered, 100);
    gst_structure_free(stats);
    finishPipelines();
}
GST_END_TEST;

static Suite* optiportsrcSuite() {
    Suite* suite = suite_create("optiportsrc");
    TCase* cases = tcase_create("simulated cameras");
    tcase_set_timeout(cases, 120);
    tcase_add_checked_fixture(cases, plugCameras, stopAndUnplug);
    tcase_add_test(cases, test_caps_of_a_colour_and_a_monochrome_camera);
    tcase_add_test(cases, test_a_missing_camera_fails_the_start_with_its_reason);
    tcase_add_test(cases, test_frames_show_the_scene_right_side_up);
    tcase_add_test(cases, test_frames_carry_the_running_time_of_their_arrival_unless_told_not_to);
    tcase_add_test(cases, test_stopping_the_pipeline_stops_the_cameras_stream);
    tcase_add_test(cases, test_feature_properties_reach_the_camera);
    tcase_add_test(cases, test_a_refused_feature_value_is_a_warning);
    tcase_add_test(cases, test_frames_downstream_cannot_take_are_counted_and_reported);
    tcase_add_test(cases, test_an_unplugged_camera_ends_the_stream_with_an_error);
    tcase_add_test(cases, test_the_readme_pipelines);
    suite_add_tcase(suite, cases);
    return suite;
}

int main(int argc, char** argv) {
    Environment environment;
    g_environment = &environment;
    // The camera libraries read their directories once, when the plugin first loads them.
    testsupport::ScopedEnv runtime("LINKWELL_RUNTIME_DIR", environment.base.file("rt"));
    testsupport::ScopedEnv devices("LINKWELL_DEVICE_DIR", environment.devices);
    testsupport::ScopedEnv noFirewire("FIREWELL_CAMERAS", "");
    testsupport::ScopedEnv plugins("GST_PLUGIN_PATH", OPTIPORTSRC_PLUGIN_DIR);
    // Of GStreamer's own plugins only those the pipelines use (links to them, made by the build).
    testsupport::ScopedEnv systemPlugins("GST_PLUGIN_SYSTEM_PATH_1_0", OPTIPORTSRC_SYSTEM_PLUGIN_DIR);
    // The plugin is built with the sanitizers of this program: it is loaded here, not by a scanner.
    testsupport::ScopedEnv scanHere("GST_REGISTRY_FORK", "no");
    // One registry for every case: the plugins are scanned once, not by each case again.
    testsupport::ScopedEnv registry("GST_REGISTRY", OPTIPORTSRC_TEST_REGISTRY);
    testsupport::ScopedEnv noFork("CK_FORK", "no");
    gst_check_init(&argc, &argv);
    const int failed = gst_check_run_suite(optiportsrcSuite(), "optiportsrc", __FILE__);
    g_environment = nullptr;
    return failed;
}
