/*
 * Converts dialog units to pixels by integer scaling, rounded half up: a quarter of the base width
 * per horizontal unit, an eighth of the base height per vertical one.
 */
#include "qtshared/dialog_units.h"

namespace qtshared {

namespace {

constexpr int kLetters = 52;

// value × numerator / denominator for non-negative values, rounded to the nearest integer, halves up.
int scaleRounded(int value, int numerator, int denominator) {
    long long product = static_cast<long long>(value) * numerator;
    return static_cast<int>((product + denominator / 2) / denominator);
}

}  // namespace

BaseUnits baseUnitsOf(int lettersWidth, int fontHeight) {
    return {scaleRounded(lettersWidth, 1, kLetters), fontHeight};
}

Rect dialogUnitsToPixels(const Rect& units, const BaseUnits& base) {
    auto across = [&](int value) { return scaleRounded(value, base.width, 4); };
    auto down = [&](int value) { return scaleRounded(value, base.height, 8); };
    int left = across(units.x);
    int top = down(units.y);
    // With base units 6 by 13, x 10 and width 20 give left (60 + 2) / 4 = 15 and right (180 + 2) /
    // 4 = 45, so a width of 30.
    return {left, top, across(units.x + units.width) - left, down(units.y + units.height) - top};
}

}  // namespace qtshared
