"""Live video as an iterator of frames."""
import time
from dataclasses import dataclass

import numpy as np

from .errors import CameraGoneError, StreamError

# How long one wait for a frame lasts at most: between waits, Ctrl+C is seen and the camera's presence
# checked.
_WAIT_SLICE = 0.1


@dataclass(frozen=True, eq=False)
class Frame:
    """One frame of a stream: the picture, its number (from 0 at the start; a gap means frames were
    dropped) and its arrival time on the clock of time.monotonic()."""

    image: np.ndarray
    number: int
    time: float

    def __array__(self, dtype=None):
        return self.image if dtype is None else self.image.astype(dtype)


class Stream:
    """Frames of a running live stream until `count` frames or `seconds` have passed (either may be
    None: no limit). Ends with CameraGoneError when the camera goes away, with StreamError when no frame
    comes for `timeout` seconds; stops the camera's stream whenever it ends, Ctrl+C included. Only one
    stream runs in a process at a time."""

    _running = None

    def __init__(self, camera, frames, count=None, seconds=None, timeout=5.0):
        self._closed = True  # until the stream runs
        if count is not None and count < 0:
            raise ValueError(f"count must be 0 or more, not {count}")
        if seconds is not None and seconds < 0:
            raise ValueError(f"seconds must be 0 or more, not {seconds}")
        if Stream._running is not None:
            raise StreamError(f"{Stream._running._camera.name} is already streaming: one stream at a time")
        self._camera = camera
        self._frames = frames
        self._count = count
        self._timeout = timeout
        self._received = 0
        self._changes = camera._changes_seen()
        if not frames.start():
            camera._raise_failure("starting live video", StreamError)
        Stream._running = self
        self._closed = False
        self._started = time.monotonic()
        self._ends = None if seconds is None else self._started + seconds

    @property
    def received(self):
        """Frames handed out so far."""
        return self._received

    @property
    def dropped(self):
        """Frames the camera delivered that the stream could not keep (the consumer was too slow)."""
        return self._frames.dropped

    def __iter__(self):
        return self

    def __next__(self):
        try:
            return self._next_frame()
        except BaseException:
            self.close()
            raise

    def _next_frame(self):
        if self._closed or (self._count is not None and self._received >= self._count):
            raise StopIteration
        last_frame = time.monotonic()
        while True:
            now = time.monotonic()
            if self._ends is not None and now >= self._ends:
                raise StopIteration
            wait = _WAIT_SLICE if self._ends is None else max(0.0, min(_WAIT_SLICE, self._ends - now))
            delivered = self._frames.next(wait)
            if delivered is not None:
                image, number, arrival = delivered
                self._received += 1
                return Frame(image, number, arrival)
            self._check_camera(time.monotonic() - last_frame)

    def _check_camera(self, silence):
        changes = self._camera._changes_seen()
        if changes != self._changes:
            self._changes = changes
            if not self._camera._is_listed():
                raise CameraGoneError(f"{self._camera.name}: the camera went away during live video")
        if silence >= self._timeout:
            raise StreamError(f"{self._camera.name}: no frame for {silence:.1f} s")

    def close(self):
        """Stops the stream (also at the end of a with block); later iterations end at once."""
        if not self._closed:
            self._closed = True
            self._frames.stop()
            if Stream._running is self:
                Stream._running = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def __del__(self):
        self.close()
