"""The cameras: the list, and a camera opened for use with its features, formats, pictures and live
video."""
from collections.abc import Mapping
from dataclasses import dataclass, field

from ._library import native
from .errors import CameraGoneError, NoCameraError, OptiportError
from .features import IDENTIFIERS, features_offered
from .formats import Format, check_scan_area
from .stream import Stream

_ORDERS = ("rgb", "bgr")


@dataclass(frozen=True)
class CameraInfo:
    """One listed camera. The model code and serial number come from the camera's identification block
    (None when it gave none)."""

    bus: str  # "USB" or "1394"
    name: str
    model_code: object
    serial: object
    descriptor: bytes = field(repr=False, compare=False)

    def open(self):
        """The camera, opened for use (use it in a with block)."""
        return Camera(self).open()


def name_of(descriptor):
    return descriptor[:252].split(b"\0", 1)[0].decode("latin-1")


def bus_of(name):
    return "USB" if name[:3].upper() == "USB" else "1394"


def identity_of(id_block):
    """(model code, serial number) from an identification block, or (None, None) without one."""
    if id_block is None:
        return None, None
    return (id_block[3] << 8) | id_block[4], (id_block[5] << 16) | (id_block[6] << 8) | id_block[7]


def _listed_descriptors():
    return native().camera_list()


def cameras():
    """The attached cameras, the IEEE 1394 ones first: their bus, name, model code and serial number."""
    sdk = native()
    listed = []
    for descriptor in _listed_descriptors():
        name = name_of(descriptor)
        model_code, serial = identity_of(sdk.camera_id(descriptor))
        listed.append(CameraInfo(bus_of(name), name, model_code, serial, descriptor))
    return listed


def open_camera(which=0):
    """Opens a camera: the n-th listed (default the first), or the one of that name."""
    listed = cameras()
    if isinstance(which, int):
        if not 0 <= which < len(listed):
            raise NoCameraError(f"no camera {which}: {len(listed)} camera(s) attached")
        return listed[which].open()
    for info in listed:
        if info.name == which:
            return info.open()
    raise NoCameraError(f"no camera named {which!r}")


def _check_order(order):
    if order not in _ORDERS:
        raise ValueError(f"order must be one of {', '.join(_ORDERS)}, not {order!r}")
    return order == "rgb"


class Feature:
    """One feature of an open camera: its range, its value, and its automatic mode and on/off switch
    where the camera has them."""

    def __init__(self, camera, info):
        self._camera = camera
        self.info = info

    name = property(lambda self: self.info.name)
    minimum = property(lambda self: self.info.minimum)
    maximum = property(lambda self: self.info.maximum)
    range = property(lambda self: (self.info.minimum, self.info.maximum))
    can_auto = property(lambda self: self.info.can_auto)
    can_switch = property(lambda self: self.info.can_switch)

    def __repr__(self):
        return f"<Feature {self.name} {self.minimum}..{self.maximum}>"

    def _get(self, call, what):
        value = call(self._camera.descriptor, self.info.identifier)
        if value is None:
            self._camera._raise_failure(f"reading {what}")
        return value

    def _set(self, call, value, what):
        if not call(self._camera.descriptor, self.info.identifier, value):
            self._camera._raise_failure(f"setting {what} to {value}")

    @property
    def value(self):
        return self._get(native().get_value, self.name)

    @value.setter
    def value(self, value):
        self._set(native().set_value, self.info.check(value), self.name)

    def _switch(what, getter, setter, ability, lacking):
        """A property for one of the feature's switches: its state read and set through the library."""

        def read(self):
            return bool(self._get(getattr(native(), getter), f"{what} of {self.name}"))

        def write(self, on):
            if not getattr(self, ability):
                raise ValueError(f"{self.name} {lacking} on {self._camera.name}")
            self._set(getattr(native(), setter), int(bool(on)), f"{what} of {self.name}")

        return property(read, write)

    # True while the camera sets the feature itself.
    auto = _switch("the automatic mode", "get_auto", "set_auto", "can_auto", "has no automatic mode")
    # True while the feature is switched on.
    on = _switch("the switch", "get_on_off", "set_on_off", "can_switch", "cannot be switched on or off")
    del _switch


class Features(Mapping):
    """The features the camera has, by name (see optiport.FEATURES for every name)."""

    def __init__(self, camera, offered):
        self._features = {name: Feature(camera, info) for name, info in offered.items()}

    def __getitem__(self, name):
        if name not in self._features:
            if name in IDENTIFIERS:
                raise KeyError(f"the camera has no {name}")
            raise KeyError(f"no feature is called {name!r}")
        return self._features[name]

    def __iter__(self):
        return iter(self._features)

    def __len__(self):
        return len(self._features)


class Camera:
    """A camera opened for use: a context manager. Features read and set as attributes
    (camera.gain = 100) or through camera.features; pictures as NumPy arrays, right side up, shape
    (height, width) grey or (height, width, 3) colour in R, G, B order (order="bgr" for B, G, R)."""

    def __init__(self, info):
        object.__setattr__(self, "_info", info)
        object.__setattr__(self, "_features", None)

    # ---- opening ----

    def open(self):
        sdk = native()
        sdk.watch_changes()
        if sdk.init_camera(self.descriptor) == 0:
            self._raise_failure("opening the camera")
        offered = features_offered(self._params()["feature_inquiry"])
        object.__setattr__(self, "_features", Features(self, offered))
        return self

    def close(self):
        """Stops the camera's live video if it runs. The library keeps no handle to release."""
        running = Stream._running
        if running is not None and running._camera is self:
            running.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    @property
    def info(self):
        return self._info

    @property
    def name(self):
        return self._info.name

    @property
    def descriptor(self):
        return self._info.descriptor

    def __repr__(self):
        return f"<Camera {self.name}>"

    # ---- failures ----

    def _is_listed(self):
        return any(name_of(descriptor) == self.name for descriptor in _listed_descriptors())

    def _changes_seen(self):
        return native().change_count()

    def _raise_failure(self, what, error=OptiportError):
        """Raises the failure of `what`: CameraGoneError when the camera is no longer listed."""
        if not self._is_listed():
            raise CameraGoneError(f"{self.name}: {what} failed: the camera is gone")
        raise error(f"{self.name}: {what} failed")

    # ---- description, formats and scan area ----

    def _params(self):
        params = native().camera_params(self.descriptor)
        if params is None:
            self._raise_failure("reading the camera's description")
        return params

    @property
    def formats(self):
        """The camera's video formats."""
        return [Format.from_record(i, entry) for i, entry in enumerate(self._params()["formats"])]

    @property
    def format(self):
        """The current format; set it by index, by name or with a Format."""
        params = self._params()
        return Format.from_record(params["current_format"], params["formats"][params["current_format"]])

    @format.setter
    def format(self, which):
        formats = self.formats
        if isinstance(which, Format):
            which = which.index
        if isinstance(which, str):
            names = [f.name for f in formats]
            if which not in names:
                raise ValueError(f"{self.name} has no format {which!r}; it has {', '.join(names)}")
            which = names.index(which)
        if not 0 <= which < len(formats):
            raise ValueError(f"format must be within 0 to {len(formats) - 1}, not {which}")
        if not native().set_format(self.descriptor, which):
            self._raise_failure(f"setting format {which}")

    @property
    def scan_area(self):
        """The current format's scan area (left, top, width, height); settable for a partial format."""
        return self.format.scan_area

    @scan_area.setter
    def scan_area(self, area):
        area = check_scan_area(self.format, area)
        if not native().set_scan_area(self.descriptor, area.left, area.top, area.width, area.height):
            self._raise_failure(f"setting the scan area to {area}")

    # ---- features ----

    @property
    def features(self):
        if self._features is None:
            raise OptiportError(f"{self.name} is not open")
        return self._features

    def _feature(self, name):
        if name not in self.features:
            raise AttributeError(f"{self.name} has no {name}")
        return self.features[name]

    def __getattr__(self, name):
        if name in IDENTIFIERS:
            return self._feature(name).value
        raise AttributeError(f"{type(self).__name__!r} object has no attribute {name!r}")

    def __setattr__(self, name, value):
        if name in IDENTIFIERS:
            self._feature(name).value = value
        else:
            object.__setattr__(self, name, value)

    # ---- pictures ----

    def capture(self, count, order="rgb"):
        """`count` consecutive frames, captured synchronously, as NumPy arrays."""
        rgb = _check_order(order)
        fmt = self.format
        frames = native().capture(self.descriptor, fmt.width, fmt.height, fmt.channels, count, rgb)
        if frames is None:
            self._raise_failure(f"capturing {count} frame(s)")
        return frames

    def snapshot(self, order="rgb"):
        """One frame as a NumPy array."""
        return self.capture(1, order)[0]

    def stream(self, count=None, seconds=None, order="rgb", timeout=5.0, queue_depth=8, copy=True):
        """Live video: an iterator of Frame (image, number, time) that stops after `count` frames or
        `seconds` (default: neither).

        copy=True: each frame is an array of its own. Frames wait in a queue of `queue_depth`; frames
        that find it full are dropped and counted in the stream's `dropped`.
        copy=False: no copy at all. Each frame is a read-only view of the buffer the library wrote it
        into, held out of the stream's ring of queue_depth + 4 buffers for as long as the view (or a view
        of it) lives; frames are queued and dropped as with copy=True, and also while the program holds
        queue_depth + 3 views at once, since the library then has no free buffer to write into."""
        rgb = _check_order(order)
        fmt = self.format
        frames = native().FrameStream(self.descriptor, fmt.width, fmt.height, fmt.channels, queue_depth, rgb,
                                      copy)
        return Stream(self, frames, count=count, seconds=seconds, timeout=timeout)
