"""Optiport for Python: the maker's cameras (USB and IEEE 1394) through the Optiport camera API, with
frames as NumPy arrays.

    import optiport
    for info in optiport.cameras():
        print(info.bus, info.name, hex(info.model_code), info.serial)
    with optiport.open_camera() as camera:
        camera.gain = 100
        picture = camera.snapshot()            # (height, width, 3) R, G, B, or (height, width) grey
        for frame in camera.stream(count=100):
            print(frame.number, frame.time, frame.image.mean())

The library is found through OPTIPORT_LIBRARY, else where the package was built against, else by the
dynamic loader (see optiport._library).
"""
from .camera import Camera, CameraInfo, Feature, Features, cameras, open_camera
from .errors import CameraGoneError, NoCameraError, OptiportError, StreamError
from .events import CameraEvent, events
from .features import FeatureInfo, IDENTIFIERS as FEATURES
from .formats import Format, ScanArea
from .stream import Frame, Stream

__all__ = [
    "Camera", "CameraEvent", "CameraGoneError", "CameraInfo", "FEATURES", "Feature", "FeatureInfo",
    "Features", "Format", "Frame", "NoCameraError", "OptiportError", "ScanArea", "Stream",
    "StreamError", "cameras", "events", "open_camera",
]
