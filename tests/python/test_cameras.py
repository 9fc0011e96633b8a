"""The package against simulated cameras: the list, pictures, features, formats, errors."""
import numpy as np
import pytest

import optiport
from conftest import FIREWIRE_CAMERA, open_usb

COLOUR = ("colour.json", "USB Colour LC130", 0x000A, 1021)
MONO = ("mono.json", "USB Mono LM030", 0x0013, 507)
SET_VALUE = 8  # the commands that set a feature's value and its automatic mode
SET_AUTO = 28


def test_lists_the_1394_camera_first_then_the_usb_cameras(plug):
    plug(COLOUR[0])
    plug(MONO[0])
    listed = [(info.bus, info.name, info.model_code, info.serial) for info in optiport.cameras()]
    assert listed == [
        ("1394",) + FIREWIRE_CAMERA,
        ("USB", COLOUR[1] + "-0", COLOUR[2], COLOUR[3]),
        ("USB", MONO[1] + "-1", MONO[2], MONO[3]),
    ]


def test_opens_cameras_by_index_and_name_and_says_which_it_lacks(plug):
    plug(MONO[0])
    with optiport.open_camera(MONO[1] + "-0") as camera:
        assert camera.name == MONO[1] + "-0"
    with optiport.open_camera(1) as camera:
        assert camera.info.bus == "USB"
    with pytest.raises(optiport.NoCameraError, match="no camera 5: 2 camera"):
        optiport.open_camera(5)
    with pytest.raises(optiport.NoCameraError, match="no camera named 'nothing'"):
        optiport.open_camera("nothing")


# The demosaic loses a little at the edges of the scene's patches (under 2 on average); the next
# picture of the scene is about 8 away. The grey camera's pictures are exact.
@pytest.mark.parametrize("model, shape, tolerance", [
    (COLOUR, (1024, 1280, 3), 2.0),
    (MONO, (480, 640), 0.0),
], ids=["colour", "grey"])
def test_snapshot_is_the_first_picture_of_the_scene_right_side_up(plug, simulator, model, shape, tolerance):
    plug(model[0])
    with open_usb(optiport, model[1]) as camera:
        picture = camera.snapshot()
        bgr = camera.snapshot(order="bgr")
    channels = shape[2] if len(shape) == 3 else 1
    scene = simulator.scene(0, shape[1], shape[0], channels).astype(int)
    assert picture.shape == shape and picture.dtype == np.uint8
    assert np.abs(picture.astype(int) - scene).mean() <= tolerance
    assert np.abs(picture.astype(int) - scene[::-1]).mean() > tolerance + 5, "upside down"
    following = simulator.scene(1, shape[1], shape[0], channels).astype(int)
    assert np.abs(picture.astype(int) - following).mean() > tolerance
    if channels == 3:
        assert np.array_equal(bgr, picture[:, :, ::-1])
        assert np.abs(picture.astype(int)[:, :, ::-1] - scene).mean() > tolerance + 5, "B and R swapped"
    else:
        assert np.array_equal(bgr, picture)


@pytest.mark.parametrize("name, identifier, value", [
    ("gain", 0x820, 40),
    ("brightness", 0x800, 200),
    ("shutter", 0x81C, 1000),
    ("focus", 0x828, 17),
])
def test_features_round_trip_and_reach_the_camera(plug, name, identifier, value):
    camera_side = plug(COLOUR[0])
    with open_usb(optiport, COLOUR[1]) as camera:
        camera_side.clear_requests()
        setattr(camera, name, value)
        assert getattr(camera, name) == value
        assert camera.features[name].value == value
    sets = [c.words()[:2] for c in camera_side.commands() if c.code == SET_VALUE]
    assert (identifier, value) in sets


def test_features_offer_their_ranges_and_automatic_mode(plug):
    camera_side = plug(COLOUR[0])
    with open_usb(optiport, COLOUR[1]) as camera:
        features = camera.features
        assert features["gain"].range == (0, 63)
        assert features["gamma"].range == (1, 30)
        assert features["red"].range == (0, 255)
        assert features["white_balance"].can_auto and not features["gain"].can_auto
        assert "iris" not in features
        with pytest.raises(KeyError, match="has no iris"):
            features["iris"]
        with pytest.raises(AttributeError, match="USB Colour LC130-0 has no iris"):
            camera.iris = 3
        camera_side.clear_requests()
        features["white_balance"].auto = True
        assert [c.words()[:2] for c in camera_side.commands() if c.code == SET_AUTO] == [(0x80C, 1)]
        with pytest.raises(ValueError, match="gain has no automatic mode"):
            features["gain"].auto = True
        # The USB library does not read automatic modes back: a failure, never a made-up answer.
        with pytest.raises(optiport.OptiportError, match="reading the automatic mode of white_balance failed"):
            features["white_balance"].auto


def test_a_1394_camera_switches_automatic_mode_and_on_off():
    with optiport.open_camera(FIREWIRE_CAMERA[0]) as camera:
        gain, exposure = camera.features["gain"], camera.features["auto_exposure"]
        assert gain.can_auto and exposure.can_switch and not gain.can_switch
        for on in (True, False):
            gain.auto = on
            exposure.on = on
            assert (gain.auto, exposure.on) == (on, on)
        with pytest.raises(ValueError, match="gain cannot be switched on or off"):
            gain.on = True


@pytest.mark.parametrize("name, value, text", [
    ("gain", 64, "gain must be within 0 to 63, not 64"),
    ("gamma", 0, "gamma must be within 1 to 30, not 0"),
    ("shutter", -1, "shutter must be within 1 to 1024, not -1"),
])
def test_a_value_out_of_range_raises_value_error_and_sends_nothing(plug, name, value, text):
    camera_side = plug(COLOUR[0])
    with open_usb(optiport, COLOUR[1]) as camera:
        before = getattr(camera, name)
        camera_side.clear_requests()
        with pytest.raises(ValueError, match=text):
            setattr(camera, name, value)
        assert not [c for c in camera_side.commands() if c.code == SET_VALUE]
        assert getattr(camera, name) == before


def test_formats_and_the_scan_area_shape_the_pictures(plug):
    plug(COLOUR[0])
    with open_usb(optiport, COLOUR[1]) as camera:
        assert [(f.name, f.width, f.height, f.colour) for f in camera.formats] == [
            ("1280 x 1024", 1280, 1024, True), ("640 x 512 binned", 640, 512, True),
            ("640 x 480 UYVY", 640, 480, True)]
        camera.format = "640 x 512 binned"
        assert camera.format.index == 1
        assert camera.snapshot().shape == (512, 640, 3)
        camera.format = 0
        camera.scan_area = (64, 32, 320, 240)
        assert camera.scan_area == optiport.ScanArea(64, 32, 320, 240)
        assert camera.snapshot().shape == (240, 320, 3)
        with pytest.raises(ValueError, match="within 1280 x 1024"):
            camera.scan_area = (1000, 0, 320, 240)
        with pytest.raises(ValueError, match="format must be within 0 to 2, not 3"):
            camera.format = 3


def test_calls_on_an_unplugged_camera_raise_camera_gone(plug):
    camera_side = plug(MONO[0])
    with open_usb(optiport, MONO[1]) as camera:
        camera_side.unplug()
        with pytest.raises(optiport.CameraGoneError, match="the camera is gone"):
            camera.snapshot()
        with pytest.raises(optiport.CameraGoneError, match="setting gain to 10 failed: the camera is gone"):
            camera.gain = 10
        with pytest.raises(optiport.CameraGoneError, match="starting live video failed: the camera is gone"):
            camera.stream()
        assert optiport.Stream._running is None


def test_a_1394_camera_gives_pictures_of_its_format():
    with optiport.open_camera(FIREWIRE_CAMERA[0]) as camera:
        assert (camera.format.width, camera.format.height, camera.format.colour) == (640, 480, True)
        picture = camera.snapshot()
        with camera.stream(count=3) as stream:
            frames = list(stream)
    assert picture.shape == (480, 640, 3) and picture.any()
    assert [f.number for f in frames] == [0, 1, 2]
