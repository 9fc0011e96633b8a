"""Live video as an iterator: frames in order, the limits, the camera pulled out, Ctrl+C."""
import _thread
import threading
import time

import numpy as np
import pytest

import optiport
from conftest import open_usb

MONO = ("mono.json", "USB Mono LM030")  # 60 frames a second
COLOUR = ("colour.json", "USB Colour LC130")


def test_a_stream_of_100_frames_drops_none(plug, simulator):
    # A camera that sends each transfer as soon as it is read loses none itself, and a queue that holds
    # every frame leaves the package no reason to drop one: frame k is picture k of the scene.
    plug(MONO[0], fast=True)
    with open_usb(optiport, MONO[1]) as camera:
        with camera.stream(count=100, queue_depth=100) as stream:
            frames = list(stream)
        assert stream.dropped == 0
    assert [f.number for f in frames] == list(range(100))
    assert all(a.time <= b.time for a, b in zip(frames, frames[1:]))
    for k, frame in enumerate(frames):
        assert np.array_equal(frame.image, simulator.scene(k, 640, 480, 1)), f"frame {k}"


def test_frames_the_program_does_not_take_in_time_are_dropped_and_counted(plug):
    plug(MONO[0], fast=True)
    with open_usb(optiport, MONO[1]) as camera:
        with camera.stream(queue_depth=1) as stream:
            first = next(stream)
            deadline = time.monotonic() + 10
            while stream.dropped < 5 and time.monotonic() < deadline:
                time.sleep(0.01)
            assert stream.dropped >= 5
            numbers = [first.number] + [next(stream).number for _ in range(3)]
    # The frame that waited in the queue comes next, then the newest ones: the gap is the drops. (Which
    # frame waited depends on when the first one was taken: frames that came while it was still queued
    # were dropped already.)
    assert numbers[0] == 0
    assert numbers[2] - numbers[1] > 1
    assert numbers == sorted(numbers)


def test_a_stream_ends_after_its_seconds(plug):
    plug(MONO[0])
    with open_usb(optiport, MONO[1]) as camera:
        started = time.monotonic()
        frames = list(camera.stream(seconds=0.5))
        assert time.monotonic() - started >= 0.5
        assert frames, "frames within half a second at 60 a second"
        assert optiport.Stream._running is None


def test_pulling_the_camera_out_ends_the_stream_with_camera_gone(plug):
    camera_side = plug(COLOUR[0])
    with open_usb(optiport, COLOUR[1]) as camera:
        stream = camera.stream(timeout=30)
        next(stream)
        camera_side.unplug()
        with pytest.raises(optiport.CameraGoneError, match="went away during live video"):
            for _ in stream:
                pass
        assert optiport.Stream._running is None


def test_ctrl_c_in_a_stream_stops_the_stream(plug):
    plug(MONO[0])
    with open_usb(optiport, MONO[1]) as camera:
        stream = camera.stream()
        next(stream)
        threading.Timer(0.2, _thread.interrupt_main).start()
        with pytest.raises(KeyboardInterrupt):
            for _ in stream:
                pass
        assert optiport.Stream._running is None
        # The camera streams again: the interrupted stream was stopped.
        assert len(list(camera.stream(count=3))) == 3


def test_one_stream_at_a_time(plug):
    plug(MONO[0])
    with open_usb(optiport, MONO[1]) as camera:
        with camera.stream(count=1):
            with pytest.raises(optiport.StreamError, match="already streaming"):
                camera.stream()


def test_events_tell_of_cameras_coming_and_going(plug):
    events = optiport.events(seconds=20)
    camera_side = plug(MONO[0])
    added = next(events)
    assert (added.kind, added.camera.model_code, added.camera.serial) == ("added", 0x0013, 507)
    camera_side.unplug()
    removed = next(events)
    assert (removed.kind, removed.camera.serial) == ("removed", 507)


def test_frames_kept_as_views_stay_as_they_landed_until_given_back(plug, simulator):
    # With copy=False every frame is a view of the buffer the library wrote it into, held out of the
    # stream's ring for as long as the view lives: later frames never land in it, and once the program
    # holds every slot (queue_depth + 3 here) the frames that follow are dropped and counted.
    camera_side = plug(MONO[0], fast=True)
    with open_usb(optiport, MONO[1]) as camera:
        stream = camera.stream(copy=False, queue_depth=1, timeout=30)
        kept = [next(stream) for _ in range(4)]
        dropped = stream.dropped
        deadline = time.monotonic() + 10
        while stream.dropped < dropped + 5 and time.monotonic() < deadline:
            time.sleep(0.01)
        assert stream.dropped >= dropped + 5, "frames are dropped while every slot is held"
        for frame in kept:
            assert np.array_equal(frame.image, simulator.scene(frame.number, 640, 480, 1)), f"frame {frame.number}"

        last = kept[-1].number
        del kept[0]  # its slot goes back to the ring
        following = next(stream)
        assert following.number > last + 1
        assert np.array_equal(following.image, simulator.scene(following.number, 640, 480, 1))

        # The camera pulled out, the stream ended and the camera closed: the views still hold their frames.
        camera_side.unplug()
        with pytest.raises(optiport.CameraGoneError):
            for _ in stream:
                pass
    for frame in kept + [following]:
        assert np.array_equal(frame.image, simulator.scene(frame.number, 640, 480, 1)), f"frame {frame.number}"


@pytest.mark.parametrize("order", ["rgb", "bgr"])
def test_viewed_frames_are_read_only_views_of_the_scene_right_side_up(plug, simulator, order):
    plug(COLOUR[0])
    with open_usb(optiport, COLOUR[1]) as camera:
        with camera.stream(count=5, order=order, copy=False) as stream:
            frames = [(frame.number, frame.image.copy(), frame.image.flags.writeable) for frame in stream]
    assert [number for number, _, _ in frames] == list(range(5))
    assert not any(writeable for _, _, writeable in frames)
    first = frames[0][1].astype(int)
    if order == "bgr":
        first = first[:, :, ::-1]
    # The first frame of a stream shows one of the scene's first pictures (the demosaic loses a little
    # at the edges); upside down or with red and blue swapped it would be far from all of them.
    nearest = min(np.abs(first - simulator.scene(p, 1280, 1024, 3).astype(int)).mean() for p in range(3))
    assert nearest <= 2.0
    assert all(not np.array_equal(a, b) for (_, a, _), (_, b, _) in zip(frames, frames[1:]))
