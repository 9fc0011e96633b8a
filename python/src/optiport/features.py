"""The camera features: their identifiers, and what a camera's inquiry words say about each (present,
range, automatic mode, on/off switch). Pure: no calls to the library."""
from dataclasses import dataclass

# Names as the package offers them, with the camera API's identifiers.
IDENTIFIERS = {
    "brightness": 0x800,
    "auto_exposure": 0x804,
    "sharpness": 0x808,
    "white_balance": 0x80C,
    "red": 0x80D,
    "green": 0x80E,
    "blue": 0x80F,
    "frame_exposure": 0x810,
    "saturation": 0x814,
    "gamma": 0x818,
    "shutter": 0x81C,
    "gain": 0x820,
    "iris": 0x824,
    "focus": 0x828,
    "trigger_mode": 0x830,
    "zoom": 0x880,
    "pan": 0x884,
    "tilt": 0x888,
    "optical_filter": 0x88C,
}

# The colour gains have no inquiry word of their own: they come with white balance and take 0 to 255.
COLOUR_GAINS = {0x80D, 0x80E, 0x80F}
COLOUR_GAIN_RANGE = (0, 255)

_PRESENT = 1 << 31
_ON_OFF = 1 << 26
_AUTOMATIC = 1 << 25


def inquiry_index(identifier):
    """The position of the feature's word among the 17 inquiry words."""
    if identifier in COLOUR_GAINS:
        identifier = IDENTIFIERS["white_balance"]
    if 0x800 <= identifier <= 0x830:
        return (identifier - 0x800) // 4
    return 13 + (identifier - 0x880) // 4


@dataclass(frozen=True)
class FeatureInfo:
    """What a camera offers of one feature."""

    name: str
    identifier: int
    minimum: int
    maximum: int
    can_auto: bool  # has an automatic mode
    can_switch: bool  # can be switched on and off

    def check(self, value):
        """The value as an int when it is in range; ValueError naming the range otherwise."""
        if isinstance(value, bool) or not isinstance(value, int):
            raise TypeError(f"{self.name} takes an integer, not {value!r}")
        if not self.minimum <= value <= self.maximum:
            raise ValueError(
                f"{self.name} must be within {self.minimum} to {self.maximum}, not {value}"
            )
        return value


def feature_info(name, inquiry_words):
    """The feature as the inquiry words describe it; None when the camera does not have it."""
    identifier = IDENTIFIERS[name]
    word = inquiry_words[inquiry_index(identifier)]
    if not word & _PRESENT:
        return None
    if identifier in COLOUR_GAINS:
        minimum, maximum = COLOUR_GAIN_RANGE
    else:
        minimum, maximum = (word >> 12) & 0xFFF, word & 0xFFF
    return FeatureInfo(
        name=name,
        identifier=identifier,
        minimum=minimum,
        maximum=maximum,
        can_auto=bool(word & _AUTOMATIC),
        can_switch=bool(word & _ON_OFF),
    )


def features_offered(inquiry_words):
    """Every feature the camera has, by name, in the order of IDENTIFIERS."""
    offered = {}
    for name in IDENTIFIERS:
        info = feature_info(name, inquiry_words)
        if info is not None:
            offered[name] = info
    return offered
