"""The video formats of a camera and the scan area of a partial format. Pure: no calls to the library."""
from dataclasses import dataclass


def _high(word):
    return (word >> 16) & 0xFFFF


def _low(word):
    return word & 0xFFFF


@dataclass(frozen=True)
class ScanArea:
    left: int
    top: int
    width: int
    height: int


@dataclass(frozen=True)
class Format:
    """One video format as the camera describes it; for a partial format, width and height are those of
    the current scan area."""

    index: int
    name: str
    width: int
    height: int
    channels: int  # 1 grey, 3 colour
    transfer_bits: int
    pixel_code: int
    partial: bool
    max_width: int
    max_height: int
    unit_width: int
    unit_height: int
    left: int
    top: int

    @property
    def colour(self):
        return self.channels == 3

    @property
    def scan_area(self):
        return ScanArea(self.left, self.top, self.width, self.height)

    @classmethod
    def from_record(cls, index, entry):
        """From one format entry of the camera data record (the native module's dict)."""
        return cls(
            index=index,
            name=entry["name"],
            width=entry["width"],
            height=entry["height"],
            channels=3 if entry["output_bits"] == 24 else 1,
            transfer_bits=entry["transfer_bits"],
            pixel_code=entry["pixel_code"],
            partial=entry["partial"],
            max_width=_high(entry["max_size"]),
            max_height=_low(entry["max_size"]),
            unit_width=_high(entry["unit_size"]),
            unit_height=_low(entry["unit_size"]),
            left=_high(entry["position"]),
            top=_low(entry["position"]),
        )


def check_scan_area(fmt, area):
    """The area as a ScanArea when the format can take it; ValueError saying why not otherwise."""
    area = ScanArea(*area)
    if not fmt.partial:
        raise ValueError(f"format {fmt.index} ({fmt.name}) is fixed: its scan area cannot be set")
    if area.width <= 0 or area.height <= 0 or area.left < 0 or area.top < 0:
        raise ValueError(f"a scan area needs a width and height above 0 and no negative position, not {area}")
    if area.left + area.width > fmt.max_width or area.top + area.height > fmt.max_height:
        raise ValueError(
            f"the scan area must lie within {fmt.max_width} x {fmt.max_height} pixels, not {area}"
        )
    for name, value, unit in (("left", area.left, fmt.unit_width), ("width", area.width, fmt.unit_width),
                              ("top", area.top, fmt.unit_height), ("height", area.height, fmt.unit_height)):
        if unit and value % unit:
            raise ValueError(f"the scan area's {name} must be a multiple of {unit}, not {value}")
    return area
