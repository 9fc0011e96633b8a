"""Cameras coming and going, as an iterator of events."""
import time
from dataclasses import dataclass

from ._library import native
from .camera import CameraInfo, cameras

_WAIT_SLICE = 0.1  # between waits, Ctrl+C is seen


@dataclass(frozen=True)
class CameraEvent:
    kind: str  # "added" or "removed"
    camera: CameraInfo


def _key(info):
    if info.model_code is None:
        return (info.bus, info.name)
    return (info.bus, info.model_code, info.serial)


def changes_between(before, after):
    """The events that turn the camera list `before` into `after`: removals first, each in list order."""
    old = {_key(info): info for info in before}
    new = {_key(info): info for info in after}
    return [CameraEvent("removed", info) for key, info in old.items() if key not in new] + [
        CameraEvent("added", info) for key, info in new.items() if key not in old
    ]


def events(seconds=None):
    """An iterator of CameraEvent for every camera plugged in or pulled out from this call on, for
    `seconds` (default: until the caller stops iterating)."""
    sdk = native()
    sdk.watch_changes()
    seen = sdk.change_count()
    known = cameras()
    ends = None if seconds is None else time.monotonic() + seconds
    return _follow(sdk, seen, known, ends)


def _follow(sdk, seen, known, ends):
    while ends is None or time.monotonic() < ends:
        wait = _WAIT_SLICE if ends is None else max(0.0, min(_WAIT_SLICE, ends - time.monotonic()))
        count = sdk.wait_for_change(seen, wait)
        if count == seen:
            continue
        seen = count
        now = cameras()
        yield from changes_between(known, now)
        known = now
