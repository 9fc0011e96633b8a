"""The package's pure parts: inquiry words, scan areas, the library's path, camera events."""
import pytest

from optiport._library import LOADER_NAME, library_path
from optiport.camera import CameraInfo, bus_of, identity_of, name_of
from optiport.events import changes_between
from optiport.features import feature_info, features_offered
from optiport.formats import Format, ScanArea, check_scan_area


def words(**by_index):
    inquiry = [0] * 17
    for index, word in by_index.items():
        inquiry[int(index[1:])] = word
    return inquiry


@pytest.mark.parametrize("name, inquiry, expected", [
    # present, automatic, range 16 to 200
    ("gain", words(k8=0x8000_0000 | 1 << 25 | 16 << 12 | 200), (16, 200, True, False)),
    ("trigger_mode", words(k12=0x8400_0001), (0, 1, False, True)),
    ("zoom", words(k13=0x8000_0FFF), (0, 4095, False, False)),
    # the colour gains come with white balance and always take 0 to 255
    ("blue", words(k3=0x8200_0010), (0, 255, True, False)),
])
def test_inquiry_words_give_range_and_abilities(name, inquiry, expected):
    info = feature_info(name, inquiry)
    assert (info.minimum, info.maximum, info.can_auto, info.can_switch) == expected


def test_features_without_their_presence_bit_are_not_offered():
    inquiry = words(k8=0x0000_00FF, k0=0x8000_00FF)
    assert list(features_offered(inquiry)) == ["brightness"]


@pytest.mark.parametrize("value, error", [
    (16, None), (200, None), (15, ValueError), (201, ValueError), (2.5, TypeError), (True, TypeError),
])
def test_a_feature_checks_its_range(value, error):
    info = feature_info("gain", words(k8=0x8001_00C8))
    if error is None:
        assert info.check(value) == value
    else:
        with pytest.raises(error, match="16 to 200" if error is ValueError else "integer"):
            info.check(value)


def partial(**changes):
    fields = dict(index=0, name="f", width=1280, height=1024, channels=3, transfer_bits=8, pixel_code=1,
                  partial=True, max_width=1280, max_height=1024, unit_width=8, unit_height=2, left=0, top=0)
    fields.update(changes)
    return Format(**fields)


@pytest.mark.parametrize("fmt, area, text", [
    (partial(), (8, 2, 640, 480), None),
    (partial(), (0, 0, 1280, 1024), None),
    (partial(partial=False), (0, 0, 640, 480), "fixed"),
    (partial(), (648, 0, 640, 480), "within 1280 x 1024"),
    (partial(), (0, 0, 0, 480), "above 0"),
    (partial(), (4, 0, 640, 480), "left must be a multiple of 8"),
    (partial(), (0, 0, 640, 479), "height must be a multiple of 2"),
])
def test_scan_areas_are_checked_against_the_format(fmt, area, text):
    if text is None:
        assert check_scan_area(fmt, area) == ScanArea(*area)
    else:
        with pytest.raises(ValueError, match=text):
            check_scan_area(fmt, area)


def test_format_words_unpack_into_sizes_and_position():
    entry = dict(name="f", width=320, height=240, transfer_bits=8, output_bits=8, pixel_code=1,
                 partial=True, max_size=(1280 << 16) | 1024, unit_size=(8 << 16) | 2,
                 position=(64 << 16) | 32)
    fmt = Format.from_record(3, entry)
    assert (fmt.index, fmt.channels, fmt.max_width, fmt.max_height) == (3, 1, 1280, 1024)
    assert (fmt.unit_width, fmt.unit_height, fmt.scan_area) == (8, 2, ScanArea(64, 32, 320, 240))


@pytest.mark.parametrize("environ, built_exists, expected", [
    ({"OPTIPORT_LIBRARY": "/opt/x/liboptiport.so"}, True, "/opt/x/liboptiport.so"),
    ({}, True, "/tree/liboptiport.so"),
    ({}, False, LOADER_NAME),
    ({"OPTIPORT_LIBRARY": ""}, False, LOADER_NAME),
])
def test_the_library_is_found_by_variable_then_build_then_loader(environ, built_exists, expected):
    assert library_path(environ, "/tree/liboptiport.so", lambda path: built_exists) == expected


def test_descriptors_give_name_bus_and_identity():
    descriptor = b"usb Colour-0" + b"\0" * 243
    assert (name_of(descriptor), bus_of(name_of(descriptor))) == ("usb Colour-0", "USB")
    assert bus_of("IIDC Colour CF-200") == "1394"
    block = bytes([0, 0, 0, 0x01, 0x20, 0x01, 0x12, 0x45]) + bytes(120)
    assert identity_of(block) == (0x0120, 70213)
    assert identity_of(None) == (None, None)


def info(name, serial):
    return CameraInfo("USB", name, 10, serial, b"")


def test_camera_events_follow_identity_not_position():
    a, b, c = info("A-0", 1), info("B-1", 2), info("C-1", 3)
    moved = info("B-0", 2)  # another index after A went away: the same camera
    events = changes_between([a, b], [moved, c])
    assert [(e.kind, e.camera.serial) for e in events] == [("removed", 1), ("added", 3)]
