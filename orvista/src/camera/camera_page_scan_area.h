// The camera page's scan area: the window of a partial format, set with four sliders whose positions
// count in the format's units (a position times the unit of its axis gives pixels). A fixed format has
// one window, the whole picture, with the picture's size as its unit, so its sliders have nothing to
// offer. Positions are whole units; every division rounds down.
#pragma once

#include <cstdint>

#include "optiport/optiport.h"

namespace orvista {

// One axis of the scan area in pixels: the offset (left or top), the size (width or height), the
// largest size and the unit. The unit is never 0.
struct ScanAxis {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    std::uint32_t maximum = 0;
    std::uint32_t unit = 1;
    bool operator==(const ScanAxis&) const = default;
};

struct ScanArea {
    bool partial = false;
    ScanAxis horizontal;
    ScanAxis vertical;
    bool operator==(const ScanArea&) const = default;
};

// The scan area of a format entry: a partial one from its position, size, maximum and unit words (high
// 16 bits horizontal, low 16 bits vertical), a fixed one as its whole picture. A unit of 0 counts as 1.
ScanArea scanAreaOf(const FormatEntry& entry);

struct SliderSetting {
    int minimum = 0;
    int maximum = 0;
    int position = 0;
    bool operator==(const SliderSetting&) const = default;
};

// The offset slider: 0 to (maximum − size) / unit, at offset / unit.
SliderSetting offsetSlider(const ScanAxis& axis);
// The size slider: 1 to maximum / unit, at size / unit.
SliderSetting sizeSlider(const ScanAxis& axis);
// While the size slider is dragged to `sizePosition`: the offset slider's range ends at maximum / unit −
// `sizePosition`; its position stays when it still fits, else it moves to that end.
SliderSetting offsetWhileSizing(const ScanAxis& axis, int sizePosition, int offsetPosition);
// "Центр": the offset position that puts a window of `sizePosition` units in the middle.
int centredOffset(const ScanAxis& axis, int sizePosition);
// The axis with offset and size taken from the sliders' positions.
ScanAxis atPositions(const ScanAxis& axis, int offsetPosition, int sizePosition);

}  // namespace orvista
