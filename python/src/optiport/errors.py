"""The exceptions of the package. Values out of a feature's range raise the built-in ValueError."""


class OptiportError(Exception):
    """A call of the camera library failed."""


class NoCameraError(OptiportError):
    """No camera answers to what was asked for."""


class CameraGoneError(OptiportError):
    """The camera went away (unplugged) while in use."""


class StreamError(OptiportError):
    """Live video could not be started or stopped delivering frames."""
