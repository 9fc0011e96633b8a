// optiportsrc: live video of one camera through the camera API.
//
// The camera API converts every frame into the landing buffer of a frame ring (framering/) and calls
// back on its stream thread, which reads the next frame only when the callback returns. The callback
// takes the frame out of the ring, held where it landed (no copy), stamps it with the pipeline clock's
// running time and queues it; a held frame is never written by the stream. create() turns the oldest
// queued frame right side up into a buffer of the element's pool, gives its slot back to the ring and
// hands the buffer downstream, on the streaming thread, so the stream thread never waits for the copy
// (one plain copy there costs the machine less than bands on threads of their own). The queue holds
// few frames: when downstream falls behind, the oldest frame is dropped and counted, so that a live
// pipeline shows the newest picture; so is a frame that finds every slot of the ring held.
//
// While no frame comes, create() asks the camera every half second whether it still answers; a camera
// that does not (unplugged) ends the stream with an error, and so does a stream that stays silent for
// frame-timeout milliseconds.
#include "gstoptiportsrc.h"

#include <gst/video/video.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

#include "camera_formats.h"
#include "camera_session.h"
#include "feature_settings.h"
#include "picture_rows.h"

GST_DEBUG_CATEGORY_STATIC(gst_optiport_src_debug);
#define GST_CAT_DEFAULT gst_optiport_src_debug

namespace {

using optiportgst::CameraSession;
using optiportgst::FeatureSetting;
using optiportgst::PixelFormat;
using optiportgst::VideoMode;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kQueuedFrames = 2;
// The ring's slots: the landing one, the queued frames, the one create() copies and one to spare, so
// that a frame lands while create() copies and the queue is full.
constexpr std::size_t kRingSlots = kQueuedFrames + 3;
constexpr auto kProbeInterval = std::chrono::milliseconds(500);
constexpr auto kLossWarningInterval = std::chrono::seconds(1);
constexpr guint kDefaultFrameTimeoutMs = 5000;
constexpr gint kFeatureUnset = -1;
constexpr gint kFeatureMax = G_MAXINT;

enum {
    PROP_0,
    PROP_CAMERA_INDEX,
    PROP_CAMERA_NAME,
    PROP_GAIN,
    PROP_SHUTTER,
    PROP_BRIGHTNESS,
    PROP_FEATURES,
    PROP_FRAME_TIMEOUT,
    PROP_STATS,
};

// The features that have a property of their own, by property.
struct NamedFeature {
    guint property;
    std::uint32_t identifier;
};
constexpr NamedFeature kNamedFeatures[] = {
    {PROP_GAIN, OPTIPORT_FEATURE_GAIN},
    {PROP_SHUTTER, OPTIPORT_FEATURE_SHUTTER},
    {PROP_BRIGHTNESS, OPTIPORT_FEATURE_BRIGHTNESS},
};

struct Settings {
    guint cameraIndex = 0;
    std::string cameraName;
    gint gain = kFeatureUnset;
    gint shutter = kFeatureUnset;
    gint brightness = kFeatureUnset;
    std::string features;
    guint frameTimeoutMs = kDefaultFrameTimeoutMs;

    gint* featureOf(guint property) {
        switch (property) {
            case PROP_GAIN:
                return &gain;
            case PROP_SHUTTER:
                return &shutter;
            default:
                return &brightness;
        }
    }
};

// A frame the camera delivered, held in the ring until create() has copied it.
struct LandedFrame {
    framering::HeldFrame picture;  // bottom row first
    guint64 number = 0;
    GstClockTime arrival = GST_CLOCK_TIME_NONE;
    bool discontinuous = false;  // frames were lost just before it
};

// Frames counted since the element started.
struct FrameCounts {
    std::atomic<guint64> captured{0};  // frames the camera delivered
    std::atomic<guint64> dropped{0};   // of them, frames never handed downstream (no room)
    std::atomic<guint64> bad{0};       // frames the camera API could not deliver
};

struct SourceState {
    std::mutex settingsLock;
    Settings settings;

    CameraSession camera;

    // What the stream callback uses; set before the stream starts, kept until it has stopped.
    GstVideoInfo info{};
    GstBufferPool* pool = nullptr;

    std::mutex frameLock;
    std::condition_variable frameArrived;
    std::deque<LandedFrame> frames;  // oldest first
    bool flushing = false;
    bool discontinuity = false;  // a frame was dropped since the last one queued
    Clock::time_point lastFrame;

    FrameCounts counts;
    guint64 lossesReported = 0;
    Clock::time_point lastLossWarning;
};

}  // namespace

struct _GstOptiportSrc {
    GstPushSrc parent;
    SourceState* state;
};

G_DEFINE_TYPE(GstOptiportSrc, gst_optiport_src, GST_TYPE_PUSH_SRC)

namespace {

GstStaticPadTemplate srcTemplate = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS(GST_VIDEO_CAPS_MAKE("{ GRAY8, BGR, GRAY16_LE }")));

SourceState& stateOf(gpointer object) {
    return *GST_OPTIPORT_SRC(object)->state;
}

GstStructure* statsOf(const FrameCounts& counts) {
    return gst_structure_new("optiportsrc-stats", "frames-captured", G_TYPE_UINT64, counts.captured.load(),
                             "frames-dropped", G_TYPE_UINT64, counts.dropped.load(), "frames-bad",
                             G_TYPE_UINT64, counts.bad.load(), nullptr);
}

GstCaps* capsOf(const std::vector<VideoMode>& modes) {
    GstCaps* caps = gst_caps_new_empty();
    for (const VideoMode& mode : modes) {
        // The camera API tells no frame rate: 0/1, a variable rate; the buffers carry their times.
        gst_caps_append_structure(
            caps, gst_structure_new("video/x-raw", "format", G_TYPE_STRING,
                                    optiportgst::pixelFormatName(mode.format), "width", G_TYPE_INT,
                                    static_cast<gint>(mode.width), "height", G_TYPE_INT,
                                    static_cast<gint>(mode.height), "framerate", GST_TYPE_FRACTION, 0, 1,
                                    "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr));
    }
    return caps;
}

// Sends one setting to the camera; a refusal is posted as a warning.
void applyFeature(GstOptiportSrc* src, const FeatureSetting& setting) {
    if (!stateOf(src).camera.setFeature(setting.identifier, setting.value)) {
        GST_ELEMENT_WARNING(
            src, RESOURCE, SETTINGS,
            ("The camera refused the value %u of feature 0x%X.", setting.value, setting.identifier),
            (nullptr));
    }
}

// Every feature the properties set, in the order gain, shutter, brightness, then the generic settings.
// False, with an error posted, when the generic settings are not valid.
gboolean applyFeatures(GstOptiportSrc* src) {
    SourceState& state = stateOf(src);
    std::vector<FeatureSetting> settings;
    std::string text;
    {
        std::lock_guard guard(state.settingsLock);
        for (const NamedFeature& named : kNamedFeatures) {
            const gint value = *state.settings.featureOf(named.property);
            if (value != kFeatureUnset) {
                settings.push_back(FeatureSetting{named.identifier, static_cast<std::uint32_t>(value)});
            }
        }
        text = state.settings.features;
    }
    const optiportgst::FeatureSettings generic = optiportgst::parseFeatureSettings(text);
    if (!generic.error.empty()) {
        GST_ELEMENT_ERROR(src, RESOURCE, SETTINGS, ("Invalid feature settings: %s.", generic.error.c_str()),
                          (nullptr));
        return FALSE;
    }
    settings.insert(settings.end(), generic.settings.begin(), generic.settings.end());
    for (const FeatureSetting& setting : settings) {
        applyFeature(src, setting);
    }
    return TRUE;
}

void clearFrames(SourceState& state) {
    std::lock_guard guard(state.frameLock);
    state.frames.clear();
}

void releasePool(SourceState& state) {
    if (state.pool != nullptr) {
        gst_buffer_pool_set_active(state.pool, FALSE);
        gst_object_unref(state.pool);
        state.pool = nullptr;
    }
}

// The running time of the pipeline clock now; none without a clock.
GstClockTime runningTimeNow(GstElement* element) {
    GstClock* clock = gst_element_get_clock(element);
    if (clock == nullptr) {
        return GST_CLOCK_TIME_NONE;
    }
    const GstClockTime now = gst_clock_get_time(clock);
    gst_object_unref(clock);
    const GstClockTime base = gst_element_get_base_time(element);
    return now > base ? now - base : 0;
}

void queueFrame(SourceState& state, LandedFrame frame) {
    std::lock_guard guard(state.frameLock);
    frame.discontinuous = state.discontinuity;
    state.discontinuity = false;
    if (state.frames.size() >= kQueuedFrames) {
        state.frames.pop_front();  // its slot goes back to the ring
        ++state.counts.dropped;
        frame.discontinuous = true;
    }
    state.frames.push_back(std::move(frame));
    state.lastFrame = Clock::now();
    state.frameArrived.notify_one();
}

// The camera's picture into the frame, right side up.
void copyRightSideUp(const SourceState& state, const std::uint8_t* picture, GstVideoFrame& video) {
    const std::size_t rowBytes = static_cast<std::size_t>(GST_VIDEO_INFO_COMP_PSTRIDE(&state.info, 0)) *
                                 GST_VIDEO_INFO_WIDTH(&state.info);
    optiportgst::copyRowsFlipped(picture, rowBytes, GST_VIDEO_INFO_HEIGHT(&state.info),
                                 static_cast<std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&video, 0)),
                                 GST_VIDEO_FRAME_PLANE_STRIDE(&video, 0));
}

void markLoss(SourceState& state) {
    std::lock_guard guard(state.frameLock);
    state.discontinuity = true;
}

// On the camera API's stream thread, once per frame: the frame is queued as it lies in the ring.
void onFrame(void* context, bool delivered, framering::HeldFrame picture) {
    auto* src = static_cast<GstOptiportSrc*>(context);
    SourceState& state = stateOf(src);
    if (!delivered) {
        ++state.counts.bad;
        markLoss(state);
        return;
    }
    const guint64 number = state.counts.captured++;
    if (!picture) {
        ++state.counts.dropped;  // every slot of the ring is held
        markLoss(state);
        return;
    }
    queueFrame(state, LandedFrame{std::move(picture), number, runningTimeNow(GST_ELEMENT(src))});
}

// A buffer of the pool with the landed frame right side up, stamped and numbered; null (the frame
// dropped and counted) when the pool has none.
GstBuffer* bufferOf(GstOptiportSrc* src, const LandedFrame& landed) {
    SourceState& state = stateOf(src);
    GstBuffer* buffer = nullptr;
    GstBufferPoolAcquireParams noWait{};
    noWait.flags = GST_BUFFER_POOL_ACQUIRE_FLAG_DONTWAIT;
    GstVideoFrame video;
    if (gst_buffer_pool_acquire_buffer(state.pool, &buffer, &noWait) != GST_FLOW_OK) {
        return nullptr;
    }
    if (!gst_video_frame_map(&video, &state.info, buffer, GST_MAP_WRITE)) {
        gst_buffer_unref(buffer);
        return nullptr;
    }
    copyRightSideUp(state, landed.picture.data(), video);
    gst_video_frame_unmap(&video);
    if (gst_base_src_get_do_timestamp(GST_BASE_SRC(src))) {
        GST_BUFFER_PTS(buffer) = landed.arrival;
        GST_BUFFER_DTS(buffer) = landed.arrival;
    }
    GST_BUFFER_OFFSET(buffer) = landed.number;
    GST_BUFFER_OFFSET_END(buffer) = landed.number + 1;
    if (landed.discontinuous) {
        GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DISCONT);
    }
    return buffer;
}

// Posts a warning when frames were lost since the last one, at most once a second.
void reportLosses(GstOptiportSrc* src) {
    SourceState& state = stateOf(src);
    const guint64 dropped = state.counts.dropped.load();
    const guint64 bad = state.counts.bad.load();
    if (dropped + bad == state.lossesReported ||
        Clock::now() - state.lastLossWarning < kLossWarningInterval) {
        return;
    }
    state.lossesReported = dropped + bad;
    state.lastLossWarning = Clock::now();
    GST_ELEMENT_WARNING_WITH_DETAILS(
        src, STREAM, FAILED,
        ("Frames were lost: %" G_GUINT64_FORMAT " dropped, %" G_GUINT64_FORMAT " bad.", dropped, bad),
        ("downstream did not take the frames in time, or the camera could not deliver them"),
        ("frames-captured", G_TYPE_UINT64, state.counts.captured.load(), "frames-dropped", G_TYPE_UINT64,
         dropped, "frames-bad", G_TYPE_UINT64, bad, nullptr));
}

gboolean startSource(GstBaseSrc* base) {
    auto* src = GST_OPTIPORT_SRC(base);
    SourceState& state = stateOf(src);
    std::string name;
    guint index = 0;
    {
        std::lock_guard guard(state.settingsLock);
        name = state.settings.cameraName;
        index = state.settings.cameraIndex;
    }
    std::string error;
    if (!state.camera.open(name, index, error)) {
        GST_ELEMENT_ERROR(src, RESOURCE, NOT_FOUND, ("%s", error.c_str()), (nullptr));
        return FALSE;
    }
    state.counts.captured = 0;
    state.counts.dropped = 0;
    state.counts.bad = 0;
    state.lossesReported = 0;
    {
        std::lock_guard guard(state.frameLock);
        state.flushing = false;
        state.discontinuity = false;
    }
    if (!applyFeatures(src)) {
        state.camera.close();
        return FALSE;
    }
    GST_INFO_OBJECT(src, "opened camera \"%s\"", state.camera.name().c_str());
    return TRUE;
}

gboolean stopSource(GstBaseSrc* base) {
    SourceState& state = stateOf(base);
    state.camera.close();
    clearFrames(state);
    releasePool(state);
    return TRUE;
}

GstCaps* sourceCaps(GstBaseSrc* base, GstCaps* filter) {
    SourceState& state = stateOf(base);
    GstCaps* caps = state.camera.isOpen() ? capsOf(state.camera.modes())
                                          : gst_pad_get_pad_template_caps(GST_BASE_SRC_PAD(base));
    if (filter != nullptr) {
        GstCaps* both = gst_caps_intersect_full(filter, caps, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(caps);
        caps = both;
    }
    return caps;
}

// The negotiated caps choose the camera's format: the stream restarts in it.
gboolean setSourceCaps(GstBaseSrc* base, GstCaps* caps) {
    auto* src = GST_OPTIPORT_SRC(base);
    SourceState& state = stateOf(src);
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, caps)) {
        return FALSE;
    }
    const std::optional<PixelFormat> format =
        optiportgst::pixelFormatNamed(gst_video_format_to_string(GST_VIDEO_INFO_FORMAT(&info)));
    const std::optional<VideoMode> mode =
        format ? optiportgst::modeFor(state.camera.modes(), *format, static_cast<std::uint32_t>(info.width),
                                      static_cast<std::uint32_t>(info.height))
               : std::nullopt;
    if (!mode) {
        GST_WARNING_OBJECT(src, "the camera has no format for %" GST_PTR_FORMAT, static_cast<gpointer>(caps));
        return FALSE;
    }
    state.camera.stopStream();
    clearFrames(state);
    releasePool(state);
    state.info = info;
    state.pool = gst_video_buffer_pool_new();
    GstStructure* config = gst_buffer_pool_get_config(state.pool);
    gst_buffer_pool_config_set_params(config, caps, static_cast<guint>(info.size), kQueuedFrames + 2, 0);
    if (!gst_buffer_pool_set_config(state.pool, config) || !gst_buffer_pool_set_active(state.pool, TRUE)) {
        releasePool(state);
        return FALSE;
    }
    std::string error;
    {
        std::lock_guard guard(state.frameLock);
        state.lastFrame = Clock::now();
    }
    if (!state.camera.startStream(*mode, kRingSlots, onFrame, src, error)) {
        releasePool(state);
        GST_ELEMENT_ERROR(src, RESOURCE, FAILED, ("%s", error.c_str()), (nullptr));
        return FALSE;
    }
    GST_INFO_OBJECT(src, "streaming format %u: %" GST_PTR_FORMAT, mode->formatIndex,
                    static_cast<gpointer>(caps));
    return TRUE;
}

enum class Wait { Frame, Flushing, Silent };

// Waits for a frame, the flush or the end of the probe interval.
Wait waitForFrame(SourceState& state, LandedFrame& frame, Clock::duration& silence) {
    std::unique_lock guard(state.frameLock);
    state.frameArrived.wait_for(guard, kProbeInterval,
                                [&] { return state.flushing || !state.frames.empty(); });
    if (state.flushing) {
        return Wait::Flushing;
    }
    if (state.frames.empty()) {
        silence = Clock::now() - state.lastFrame;
        return Wait::Silent;
    }
    frame = std::move(state.frames.front());
    state.frames.pop_front();
    return Wait::Frame;
}

GstFlowReturn createFrame(GstPushSrc* push, GstBuffer** buffer) {
    auto* src = GST_OPTIPORT_SRC(push);
    SourceState& state = stateOf(src);
    while (true) {
        Clock::duration silence{};
        LandedFrame landed;
        switch (waitForFrame(state, landed, silence)) {
            case Wait::Frame:
                *buffer = bufferOf(src, landed);
                if (*buffer == nullptr) {
                    ++state.counts.dropped;
                    markLoss(state);
                    continue;
                }
                reportLosses(src);
                return GST_FLOW_OK;
            case Wait::Flushing:
                return GST_FLOW_FLUSHING;
            case Wait::Silent:
                break;
        }
        guint timeoutMs = 0;
        {
            std::lock_guard guard(state.settingsLock);
            timeoutMs = state.settings.frameTimeoutMs;
        }
        if (!state.camera.answers()) {
            GST_ELEMENT_ERROR(src, RESOURCE, READ,
                              ("Camera \"%s\" was disconnected.", state.camera.name().c_str()),
                              ("no frame came and the camera no longer answers"));
            return GST_FLOW_ERROR;
        }
        if (timeoutMs != 0 && silence >= std::chrono::milliseconds(timeoutMs)) {
            GST_ELEMENT_ERROR(
                src, RESOURCE, READ,
                ("Camera \"%s\" sent no frame for %u ms.", state.camera.name().c_str(), timeoutMs),
                ("the camera answers, but its stream has stopped"));
            return GST_FLOW_ERROR;
        }
    }
}

gboolean unlockSource(GstBaseSrc* base) {
    SourceState& state = stateOf(base);
    std::lock_guard guard(state.frameLock);
    state.flushing = true;
    state.frameArrived.notify_all();
    return TRUE;
}

gboolean unlockSourceStop(GstBaseSrc* base) {
    SourceState& state = stateOf(base);
    std::lock_guard guard(state.frameLock);
    state.flushing = false;
    state.lastFrame = Clock::now();
    return TRUE;
}

void setProperty(GObject* object, guint id, const GValue* value, GParamSpec* spec) {
    auto* src = GST_OPTIPORT_SRC(object);
    SourceState& state = stateOf(src);
    std::unique_lock guard(state.settingsLock);
    switch (id) {
        case PROP_CAMERA_INDEX:
            state.settings.cameraIndex = g_value_get_uint(value);
            break;
        case PROP_CAMERA_NAME: {
            const gchar* name = g_value_get_string(value);
            state.settings.cameraName = name != nullptr ? name : "";
            break;
        }
        case PROP_GAIN:
        case PROP_SHUTTER:
        case PROP_BRIGHTNESS: {
            const gint feature = g_value_get_int(value);
            *state.settings.featureOf(id) = feature;
            guard.unlock();
            // A camera that streams takes the new value at once.
            for (const NamedFeature& named : kNamedFeatures) {
                if (named.property == id && feature != kFeatureUnset && state.camera.isOpen()) {
                    applyFeature(src, FeatureSetting{named.identifier, static_cast<std::uint32_t>(feature)});
                }
            }
            break;
        }
        case PROP_FEATURES: {
            const gchar* text = g_value_get_string(value);
            state.settings.features = text != nullptr ? text : "";
            const optiportgst::FeatureSettings parsed =
                optiportgst::parseFeatureSettings(state.settings.features);
            guard.unlock();
            if (!parsed.error.empty()) {
                GST_WARNING_OBJECT(src, "invalid feature settings: %s", parsed.error.c_str());
            } else if (state.camera.isOpen()) {
                for (const FeatureSetting& setting : parsed.settings) {
                    applyFeature(src, setting);
                }
            }
            break;
        }
        case PROP_FRAME_TIMEOUT:
            state.settings.frameTimeoutMs = g_value_get_uint(value);
            break;
        default:
            G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
            break;
    }
}

void getProperty(GObject* object, guint id, GValue* value, GParamSpec* spec) {
    SourceState& state = stateOf(object);
    if (id == PROP_STATS) {
        g_value_take_boxed(value, statsOf(state.counts));
        return;
    }
    std::lock_guard guard(state.settingsLock);
    switch (id) {
        case PROP_CAMERA_INDEX:
            g_value_set_uint(value, state.settings.cameraIndex);
            break;
        case PROP_CAMERA_NAME:
            g_value_set_string(
                value, state.settings.cameraName.empty() ? nullptr : state.settings.cameraName.c_str());
            break;
        case PROP_GAIN:
        case PROP_SHUTTER:
        case PROP_BRIGHTNESS:
            g_value_set_int(value, *state.settings.featureOf(id));
            break;
        case PROP_FEATURES:
            g_value_set_string(value, state.settings.features.c_str());
            break;
        case PROP_FRAME_TIMEOUT:
            g_value_set_uint(value, state.settings.frameTimeoutMs);
            break;
        default:
            G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
            break;
    }
}

void finalize(GObject* object) {
    auto* src = GST_OPTIPORT_SRC(object);
    delete src->state;
    src->state = nullptr;
    G_OBJECT_CLASS(gst_optiport_src_parent_class)->finalize(object);
}

GParamSpec* featureProperty(const char* name, const char* blurb) {
    return g_param_spec_int(
        name, name, blurb, kFeatureUnset, kFeatureMax, kFeatureUnset,
        static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_MUTABLE_PLAYING));
}

}  // namespace

static void gst_optiport_src_class_init(GstOptiportSrcClass* klass) {
    GObjectClass* object = G_OBJECT_CLASS(klass);
    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    GstBaseSrcClass* base = GST_BASE_SRC_CLASS(klass);
    GstPushSrcClass* push = GST_PUSH_SRC_CLASS(klass);

    GST_DEBUG_CATEGORY_INIT(gst_optiport_src_debug, "optiportsrc", 0, "camera source through the camera API");

    object->set_property = setProperty;
    object->get_property = getProperty;
    object->finalize = finalize;

    const auto readWrite = static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
    g_object_class_install_property(
        object, PROP_CAMERA_INDEX,
        g_param_spec_uint(
            "camera-index", "Camera index",
            "Position of the camera in the camera list (IEEE 1394 cameras first, then USB); used "
            "when camera-name is not set",
            0, OPTIPORT_MAX_CAMERAS - 1, 0, readWrite));
    g_object_class_install_property(
        object, PROP_CAMERA_NAME,
        g_param_spec_string(
            "camera-name", "Camera name",
            "Name of the camera, e.g. \"USB Colour LC130-0\"; a USB camera's name also matches "
            "without its \"-N\" suffix",
            nullptr, readWrite));
    g_object_class_install_property(
        object, PROP_GAIN, featureProperty("gain", "Gain (feature 0x820); -1 leaves the camera's value"));
    g_object_class_install_property(
        object, PROP_SHUTTER,
        featureProperty("shutter", "Shutter (feature 0x81C); -1 leaves the camera's value"));
    g_object_class_install_property(
        object, PROP_BRIGHTNESS,
        featureProperty("brightness", "Brightness (feature 0x800); -1 leaves the camera's value"));
    g_object_class_install_property(
        object, PROP_FEATURES,
        g_param_spec_string("features", "Features",
                            "Further features as name=value settings separated by commas, e.g. "
                            "\"gamma=12,saturation=150,0x830=1\"; names in lower case with hyphens "
                            "(trigger-mode) or feature identifiers",
                            "",
                            static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS |
                                                     GST_PARAM_MUTABLE_PLAYING)));
    g_object_class_install_property(
        object, PROP_FRAME_TIMEOUT,
        g_param_spec_uint("frame-timeout", "Frame timeout",
                          "Milliseconds without a frame after which the stream fails (0: wait for ever, e.g. "
                          "for triggered frames)",
                          0, G_MAXUINT, kDefaultFrameTimeoutMs, readWrite));
    g_object_class_install_property(
        object, PROP_STATS,
        g_param_spec_boxed(
            "stats", "Statistics",
            "Frames captured, dropped (downstream did not take them in time) and bad (the camera "
            "could not deliver them) since the start",
            GST_TYPE_STRUCTURE, static_cast<GParamFlags>(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));

    gst_element_class_set_static_metadata(
        element, "Optiport camera source", "Source/Video",
        "Live video of an industrial camera through the Optiport camera API", "Camera stack developers");
    gst_element_class_add_static_pad_template(element, &srcTemplate);

    base->start = startSource;
    base->stop = stopSource;
    base->get_caps = sourceCaps;
    base->set_caps = setSourceCaps;
    base->unlock = unlockSource;
    base->unlock_stop = unlockSourceStop;
    push->create = createFrame;
}

static void gst_optiport_src_init(GstOptiportSrc* src) {
    src->state = new SourceState();
    gst_base_src_set_live(GST_BASE_SRC(src), TRUE);
    gst_base_src_set_format(GST_BASE_SRC(src), GST_FORMAT_TIME);
    gst_base_src_set_do_timestamp(GST_BASE_SRC(src), TRUE);
}
