/*
 * Turns a format entry into one scan window per axis, maps each axis to slider ranges and
 * positions, and maps slider positions back to pixels. A partial format unpacks the 16-bit halves
 * of its position, maximum and unit words. A fixed format uses its whole picture as both maximum
 * and unit, so its offset slider is 0 to 0 and its size slider 1 to 1. Each slider value is a
 * pixel count divided by the unit, rounded down and capped at an int's maximum; atPositions
 * multiplies positions back by the unit.
 */
#include "camera_page_scan_area.h"

#include <algorithm>
#include <limits>

namespace orvista {

namespace {

// The high half holds the horizontal value, the low half the vertical one.
std::uint32_t high(std::uint32_t word) {
    return word >> 16;
}

std::uint32_t low(std::uint32_t word) {
    return word & 0xFFFF;
}

// A count of whole units, as a slider holds it (a record's sizes are 32-bit: held to an int's range).
int units(std::uint32_t pixels, std::uint32_t unit) {
    // Example: 1000 pixels with a unit of 16 give 62 units; 62 × 16 = 992 pixels, so the rest is
    // dropped.
    return static_cast<int>(std::min<std::uint32_t>(pixels / unit, std::numeric_limits<int>::max()));
}

ScanAxis axis(std::uint32_t offset, std::uint32_t size, std::uint32_t maximum, std::uint32_t unit) {
    // A unit of 0 becomes 1, so no later division by the unit can divide by zero.
    return {offset, size, maximum, std::max<std::uint32_t>(unit, 1)};
}

}  // namespace

ScanArea scanAreaOf(const FormatEntry& entry) {
    // A uPartial of 0 marks a fixed format: offset 0, and the picture's width or height serves as
    // size, maximum and unit.
    if (entry.uPartial == 0) {
        return {false, axis(0, entry.uWidth, entry.uWidth, entry.uWidth),
                axis(0, entry.uHeight, entry.uHeight, entry.uHeight)};
    }
    // Example: a uPosition of 0x00200010 gives a left offset of 32 and a top offset of 16.
    return {true, axis(high(entry.uPosition), entry.uWidth, high(entry.uMaxSize), high(entry.uUnitSize)),
            axis(low(entry.uPosition), entry.uHeight, low(entry.uMaxSize), low(entry.uUnitSize))};
}

SliderSetting offsetSlider(const ScanAxis& a) {
    // When the size is at or above the maximum there is no room to move, and the range is 0 rather
    // than a wrapped unsigned difference.
    const std::uint32_t room = a.maximum > a.size ? a.maximum - a.size : 0;
    return {0, units(room, a.unit), units(a.offset, a.unit)};
}

SliderSetting sizeSlider(const ScanAxis& a) {
    return {1, units(a.maximum, a.unit), units(a.size, a.unit)};
}

SliderSetting offsetWhileSizing(const ScanAxis& a, int sizePosition, int offsetPosition) {
    // Example: a maximum of 1280 with a unit of 32 is 40 units; a size position of 30 gives an end
    // of 10, and an offset position of 15 is pulled back to 10.
    const int end = std::max(units(a.maximum, a.unit) - sizePosition, 0);
    return {0, end, std::min(offsetPosition, end)};
}

int centredOffset(const ScanAxis& a, int sizePosition) {
    // Example: 40 units with a size of 30 leave 10, so the offset is 5; an odd remainder such as
    // 11 rounds down to 5.
    return std::max(units(a.maximum, a.unit) - sizePosition, 0) / 2;
}

ScanAxis atPositions(const ScanAxis& a, int offsetPosition, int sizePosition) {
    ScanAxis moved = a;
    // Negative positions count as 0, and the maximum and unit are kept from the given axis.
    moved.offset = static_cast<std::uint32_t>(std::max(offsetPosition, 0)) * a.unit;
    moved.size = static_cast<std::uint32_t>(std::max(sizePosition, 0)) * a.unit;
    return moved;
}

}  // namespace orvista
