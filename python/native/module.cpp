// optiport._native: the calls of the camera API for the Python package. Each call takes the camera's
// 255-byte descriptor as bytes and answers the library's result as it is (None where the library gave
// nothing); the package turns failures into exceptions. Waits release the GIL.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "change_watch.h"
#include "frame_stream.h"
#include "frames.h"
#include "sdk.h"

namespace py = pybind11;

namespace optiport_python {

namespace {

// Set by load and never cleared; every call reaches the library through sdk(), which throws until
// then.
const Sdk* loaded = nullptr;

const Sdk& sdk() {
    if (loaded == nullptr) {
        throw std::logic_error("the camera library is not loaded");
    }
    return *loaded;
}

// The bytes must be exactly the descriptor's size, so a shorter or longer value raises ValueError
// instead of being padded or cut.
CameraDescriptor descriptorOf(const py::bytes& bytes) {
    const std::string text = bytes;
    if (text.size() != sizeof(CameraDescriptor)) {
        throw py::value_error("a camera descriptor is " + std::to_string(sizeof(CameraDescriptor)) +
                              " bytes");
    }
    CameraDescriptor camera{};
    std::memcpy(&camera, text.data(), sizeof(camera));
    return camera;
}

py::bytes bytesOf(const void* data, std::size_t size) {
    return py::bytes(static_cast<const char*>(data), size);
}

// A NumPy array over a frame buffer, which the array owns from then on: the buffer goes back to `pool`
// (or is freed when there is none) once NumPy lets go of it.
py::array arrayOf(FramePool::Buffer pixels, const PictureShape& shape, std::shared_ptr<FramePool> pool) {
    // Owner keeps the buffer and its pool together so the capsule's deleter can hand the buffer
    // back; with no pool, the unique_ptr frees it when Owner is deleted.
    struct Owner {
        FramePool::Buffer pixels;
        std::shared_ptr<FramePool> pool;
        ~Owner() {
            if (pool) {
                pool->give(std::move(pixels));
            }
        }
    };
    auto* owner = new Owner{std::move(pixels), std::move(pool)};
    // The capsule becomes the array's base, so NumPy keeps Owner alive as long as the array or any
    // view of it, then runs the deleter.
    py::capsule release(owner, [](void* data) { delete static_cast<Owner*>(data); });
    std::vector<py::ssize_t> dimensions{static_cast<py::ssize_t>(shape.height),
                                        static_cast<py::ssize_t>(shape.width)};
    // Grey pictures are 2-D (height, width); colour ones get a third axis of 3 samples, e.g. 480 ×
    // 640 × 3.
    if (shape.channels == 3) {
        dimensions.push_back(3);
    }
    // owner->pixels is read after the move into Owner, and the moved unique_ptr still points at
    // the same bytes. Because a base is given, pybind11 wraps that memory without copying it.
    return py::array(py::dtype::of<std::uint8_t>(), dimensions, owner->pixels.get(), release);
}

PictureShape shapeOf(std::size_t width, std::size_t height, std::size_t channels) {
    // Zero sizes and channel counts other than 1 and 3 are refused here, before any allocation or
    // library call uses the shape.
    if (width == 0 || height == 0 || (channels != 1 && channels != 3)) {
        throw py::value_error("a picture is at least 1 x 1 pixels of 1 or 3 channels");
    }
    return {width, height, channels};
}

py::object cameraList() {
    // make_unique value-initialises the list, so uCount is 0 before the library call.
    auto list = std::make_unique<CameraList>();
    sdk().GetCameraList(list.get());
    py::list cameras;
    // At most OPTIPORT_MAX_CAMERAS entries are read, however large the count the library reports.
    const std::uint32_t count = std::min<std::uint32_t>(list->uCount, OPTIPORT_MAX_CAMERAS);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Each descriptor goes out as raw bytes of DESCRIPTOR_BYTES length, which descriptorOf
        // accepts back unchanged.
        cameras.append(bytesOf(&list->Cameras[i], sizeof(CameraDescriptor)));
    }
    return cameras;
}

py::object cameraId(const py::bytes& descriptor) {
    const CameraDescriptor camera = descriptorOf(descriptor);
    // The id buffer starts zeroed and is returned whole, all 128 bytes, whatever length the
    // library wrote.
    std::uint8_t id[128] = {};
    if (sdk().GetCameraID(&camera, id) == 0) {
        return py::none();
    }
    return bytesOf(id, sizeof(id));
}

py::dict formatOf(const FormatEntry& format) {
    py::dict entry;
    // strnlen bounds the name by the field's size, so a name that fills the field with no
    // terminating zero still ends at the field's end.
    entry["name"] = std::string(format.szName, strnlen(format.szName, sizeof(format.szName)));
    entry["width"] = format.uWidth;
    entry["height"] = format.uHeight;
    entry["transfer_bits"] = format.uTransferBits;
    entry["output_bits"] = format.uOutputBits;
    entry["pixel_code"] = format.uPixelCode;
    // Any non-zero uPartial becomes True.
    entry["partial"] = format.uPartial != 0;
    entry["max_size"] = format.uMaxSize;
    entry["unit_size"] = format.uUnitSize;
    entry["position"] = format.uPosition;
    return entry;
}

// The camera data record as plain values; the library's copy is overwritten by the next call.
py::object cameraParams(const py::bytes& descriptor) {
    const CameraDescriptor camera = descriptorOf(descriptor);
    CameraDataRecord* record = nullptr;
    // A zero result or a null record both give None, so the record is read only after a successful
    // call that pointed at one.
    if (sdk().GetCameraParams(&camera, &record) == 0 || record == nullptr) {
        return py::none();
    }
    py::dict params;
    py::list formats;
    // At most 16 format entries are read, however large uFormatCount is.
    const std::uint32_t count = std::min<std::uint32_t>(record->uFormatCount, 16);
    for (std::uint32_t i = 0; i < count; ++i) {
        formats.append(formatOf(record->Formats[i]));
    }
    params["formats"] = formats;
    params["current_format"] = record->uCurrentFormat;
    params["current_preset"] = record->uCurrentPreset;
    params["firmware_version"] = record->uFirmwareVersion;
    // The whole uFeatureInquiry array is copied, its length fixed by the array's declared size.
    params["feature_inquiry"] =
        std::vector<std::uint32_t>(std::begin(record->uFeatureInquiry), std::end(record->uFeatureInquiry));
    return params;
}

using GetCall = std::int32_t (*)(const CameraDescriptor*, std::uint32_t, std::uint32_t*);
using SetCall = std::int32_t (*)(const CameraDescriptor*, std::uint32_t, std::uint32_t);

// One helper serves all three getters, and the caller passes which library call to make. A zero
// result becomes None; otherwise the value comes back as a Python int.
py::object getValue(GetCall call, const py::bytes& descriptor, std::uint32_t feature) {
    const CameraDescriptor camera = descriptorOf(descriptor);
    std::uint32_t value = 0;
    if (call(&camera, feature, &value) == 0) {
        return py::none();
    }
    return py::int_(value);
}

// Answers only whether the library call returned non-zero; the library's own result code is not
// passed on.
bool setValue(SetCall call, const py::bytes& descriptor, std::uint32_t feature, std::uint32_t value) {
    const CameraDescriptor camera = descriptorOf(descriptor);
    return call(&camera, feature, value) != 0;
}

// `count` frames captured synchronously, right side up; None when the capture failed.
py::object capture(const py::bytes& descriptor, std::size_t width, std::size_t height, std::size_t channels,
                   std::uint32_t count, bool rgb) {
    const CameraDescriptor camera = descriptorOf(descriptor);
    const PictureShape shape = shapeOf(width, height, channels);
    // A zero count raises ValueError here rather than reaching the library.
    if (count == 0) {
        throw py::value_error("a capture takes at least one frame");
    }
    // One block holds every frame end to end, and destination i starts i × shape.bytes() in. Three
    // 640 × 480 colour frames of 921600 bytes each start at 0, 921600 and 1843200.
    std::vector<std::uint8_t> captured(shape.bytes() * count);
    std::vector<std::uint8_t*> destinations(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        destinations[i] = captured.data() + i * shape.bytes();
    }
    FrameRequest request{};
    request.uFrames = count;
    request.pDestinations = destinations.data();
    std::int32_t result = 0;
    {
        // The GIL is released only around LockFrames, the call that waits for the camera; the
        // request and buffers are C++ objects, so no Python object is touched meanwhile.
        py::gil_scoped_release unlocked;
        result = sdk().LockFrames(&camera, &request);
    }
    if (result == 0) {
        return py::none();
    }
    py::list frames;
    for (std::uint8_t* bottomUp : destinations) {
        // Each frame gets a buffer of its own, outside any pool, so the arrays outlive the
        // captured block, which is freed when this function returns.
        FramePool::Buffer pixels(new std::uint8_t[shape.bytes()]);
        copyRightSideUp(shape, bottomUp, pixels.get(), rgb);
        // With a null pool, the Owner frees the buffer when NumPy releases the array.
        frames.append(arrayOf(std::move(pixels), shape, nullptr));
    }
    return frames;
}

// A view of a held frame where the library wrote it, right side up by its strides (and in R, G, B order
// by them too): nothing is copied. The view owns the frame: its slot goes back to the stream's ring when
// NumPy lets go of the view and every view of it.
py::array heldView(framering::HeldFrame held, const PictureShape& shape, bool rgb) {
    const auto row = static_cast<py::ssize_t>(shape.rowBytes());
    // The last row in memory is the top of the picture, so the view starts there and steps back
    // through memory. With width 4, height 2 and 3 channels, rowBytes is 12 and the top row starts
    // at byte 12.
    const std::uint8_t* topRow = held.data() + (shape.height - 1) * shape.rowBytes();
    // The data pointer is read before held is moved into the heap copy that the capsule owns.
    auto* owner = new framering::HeldFrame(std::move(held));
    py::capsule release(owner, [](void* frame) { delete static_cast<framering::HeldFrame*>(frame); });
    std::vector<py::ssize_t> dimensions{static_cast<py::ssize_t>(shape.height),
                                        static_cast<py::ssize_t>(shape.width)};
    // The row stride is −rowBytes, so moving down the view moves back through memory; along a row
    // it steps forward by one pixel, channels bytes.
    std::vector<py::ssize_t> strides{-row, static_cast<py::ssize_t>(shape.channels)};
    if (shape.channels == 3) {
        dimensions.push_back(3);
        // For R, G, B the channel axis runs backwards from the pixel's third byte: channel 0 reads
        // byte +2 (R), 1 reads +1 (G) and 2 reads +0 (B). Without rgb, the channels are read in
        // memory order, B, G, R.
        strides.push_back(rgb ? -1 : 1);
        topRow += rgb ? 2 : 0;
    }
    py::array view(py::dtype::of<std::uint8_t>(), dimensions, strides, topRow, release);
    view.attr("setflags")(py::arg("write") = false);  // what the camera delivered, shared by every view of it
    return view;
}

class PyFrameStream {
public:
    // queueDepth is raised to at least 1, so a depth of 0 gives a one-frame queue.
    PyFrameStream(const py::bytes& descriptor, std::size_t width, std::size_t height, std::size_t channels,
                  std::size_t queueDepth, bool rgb, bool copy)
        : stream_(sdk(), descriptorOf(descriptor), shapeOf(width, height, channels),
                  copy ? FrameStream::Mode::Copying : FrameStream::Mode::Viewing,
                  std::max<std::size_t>(queueDepth, 1), rgb),
          rgb_(rgb),
          copy_(copy) {}

    std::int32_t start() {
        // The GIL is released for the whole call, so other Python threads keep running while the
        // library starts or stops the stream.
        py::gil_scoped_release unlocked;
        return stream_.start();
    }
    void stop() {
        py::gil_scoped_release unlocked;
        stream_.stop();
    }
    // (array, number, arrival) of the next frame, or None after `timeout` seconds without one.
    py::object next(double timeout) {
        std::optional<Frame> frame;
        {
            // Only the wait runs without the GIL; the array and tuple are built after the GIL is
            // taken back, since they create Python objects.
            py::gil_scoped_release unlocked;
            frame = stream_.next(timeout);
        }
        if (!frame) {
            return py::none();
        }
        // Copying hands the buffer to an array that returns it to the stream's pool. Viewing wraps
        // the held frame in a read-only view that keeps its ring slot until NumPy lets go.
        py::array image = copy_ ? arrayOf(std::move(frame->pixels), stream_.shape(), stream_.pool())
                                : heldView(std::move(frame->held), stream_.shape(), rgb_);
        return py::make_tuple(image, frame->number, frame->arrival);
    }
    std::uint64_t announced() const { return stream_.announced(); }
    std::uint64_t dropped() const { return stream_.dropped(); }

private:
    FrameStream stream_;
    // Only heldView uses rgb_; in copying mode the stream was built with rgb and already delivers
    // frames in the asked order.
    bool rgb_;
    bool copy_;
};

}  // namespace

}  // namespace optiport_python

PYBIND11_MODULE(_native, module) {
    using namespace optiport_python;
    module.doc() = "The camera API's calls for the optiport package (internal).";

    module.def(
        "load",
        [](const std::string& path) {
            // Once a library is loaded, a later load with any path changes nothing.
            if (loaded == nullptr) {
                loaded = &loadSdk(path);
            }
        },
        "Loads liboptiport from the path (once per process).");
    module.def("is_loaded", [] { return loaded != nullptr; });
    module.attr("DEFAULT_LIBRARY") = OPTIPORT_DEFAULT_LIBRARY;
    // The exact size descriptorOf demands of every descriptor argument.
    module.attr("DESCRIPTOR_BYTES") = sizeof(CameraDescriptor);

    module.def("camera_list", &cameraList);
    module.def("camera_id", &cameraId);
    module.def("camera_params", &cameraParams);
    module.def("init_camera", [](const py::bytes& descriptor) {
        // The descriptor is read while the GIL is still held, because it reads a Python object;
        // only InitCamera runs without it.
        const CameraDescriptor camera = descriptorOf(descriptor);
        py::gil_scoped_release unlocked;
        return sdk().InitCamera(&camera);
    });
    // The three getters and three setters differ only in the library call they pass to getValue or
    // setValue. Each call is looked up through sdk() when invoked, so they raise until load has
    // run.
    module.def("get_value",
               [](const py::bytes& d, std::uint32_t f) { return getValue(sdk().GetCameraFeature, d, f); });
    module.def("get_auto",
               [](const py::bytes& d, std::uint32_t f) { return getValue(sdk().GetAutoFeature, d, f); });
    module.def("get_on_off",
               [](const py::bytes& d, std::uint32_t f) { return getValue(sdk().GetOnOffFeature, d, f); });
    module.def("set_value", [](const py::bytes& d, std::uint32_t f, std::uint32_t v) {
        return setValue(sdk().SetCameraFeature, d, f, v);
    });
    module.def("set_auto", [](const py::bytes& d, std::uint32_t f, std::uint32_t v) {
        return setValue(sdk().SetAutoFeature, d, f, v);
    });
    module.def("set_on_off", [](const py::bytes& d, std::uint32_t f, std::uint32_t v) {
        return setValue(sdk().SetOnOffFeature, d, f, v);
    });
    // True when the library returned non-zero; the same holds for set_scan_area below.
    module.def("set_format", [](const py::bytes& d, std::uint32_t index) {
        const CameraDescriptor camera = descriptorOf(d);
        return sdk().SetFormat(&camera, index) != 0;
    });
    module.def("set_scan_area", [](const py::bytes& d, std::uint32_t left, std::uint32_t top,
                                   std::uint32_t width, std::uint32_t height) {
        const CameraDescriptor camera = descriptorOf(d);
        return sdk().SetScanArea(&camera, left, top, width, height) != 0;
    });
    module.def("capture", &capture, py::arg("descriptor"), py::arg("width"), py::arg("height"),
               py::arg("channels"), py::arg("count"), py::arg("rgb"));

    module.def("watch_changes", [] { return watchChanges(sdk()); });
    module.def("change_count", &changeCount);
    module.def("wait_for_change", [](std::uint64_t seen, double timeout) {
        // The wait, up to timeout seconds, runs without the GIL so other Python threads keep going
        // meanwhile.
        py::gil_scoped_release unlocked;
        return waitForChange(seen, timeout);
    });
    // The clock of the arrival times that FrameStream.next returns, so Python can measure a
    // frame's age against it.
    module.def("monotonic", &monotonicSeconds);

    // The Python class wraps PyFrameStream rather than FrameStream, so array building and GIL
    // release stay in this file; announced and dropped are read-only counts.
    py::class_<PyFrameStream>(module, "FrameStream")
        .def(py::init<const py::bytes&, std::size_t, std::size_t, std::size_t, std::size_t, bool, bool>(),
             py::arg("descriptor"), py::arg("width"), py::arg("height"), py::arg("channels"),
             py::arg("queue_depth"), py::arg("rgb"), py::arg("copy"))
        .def("start", &PyFrameStream::start)
        .def("stop", &PyFrameStream::stop)
        .def("next", &PyFrameStream::next, py::arg("timeout"))
        .def_property_readonly("announced", &PyFrameStream::announced)
        .def_property_readonly("dropped", &PyFrameStream::dropped);
}
