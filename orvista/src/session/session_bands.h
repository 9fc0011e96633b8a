// The two bands a saved session frame can carry below its picture: the information band (session folder,
// capture date and time, elapsed time, comment) and the ruler band (a 200-pixel ruler with its scale
// labels and unit). Their layout is plain data, tested directly; drawing turns it into white bands with a
// black border and black lines and text, as rows ready for the file.
#pragma once

#include <QLine>
#include <QString>
#include <cstdint>
#include <vector>

#include "picture.h"
#include "session/session_saving.h"

namespace orvista::session {

inline constexpr int kInformationBandHeight = 80;
inline constexpr int kRulerBandHeight = 48;

// A text of a band: left-aligned at x, or centred on x, with its top at `top`.
struct BandText {
    QString text;
    int x = 0;
    int top = 0;
    bool centred = false;
    bool operator==(const BandText&) const = default;
};

// The four lines of the information band.
std::vector<BandText> informationBandTexts(const QString& sessionFolder, const SessionFrame& frame);

// The ruler band's drawing for a band `width` pixels wide: a 200-pixel axis centred in the band at y 26,
// 21 ticks 10 pixels apart (every fifth 20 pixels high and labelled with its length in units, the others
// 10), the unit text after it. A band narrower than 202 pixels has no ruler (both lists empty).
struct RulerDrawing {
    std::vector<QLine> lines;     // the axis, then the ticks from left to right
    std::vector<BandText> texts;  // the five labels, then the unit
};
RulerDrawing rulerDrawing(int width, const QString& scaleText, const QString& unitText);

// The ruler-scale edit's text as units per pixel: its leading digits, 0 when it does not start with one.
int rulerScale(const QString& scaleText);

// A band of `height` rows for the picture's width and bits, white inside a 1-pixel black border, with
// the lines and texts drawn in black: its rows as the file holds them (bottom row first, each padded to
// a multiple of 4 bytes; 8 bits grey, 24 bits blue, green, red).
std::vector<std::uint8_t> bandRows(const PictureHeader& picture, int height, const std::vector<QLine>& lines,
                                   const std::vector<BandText>& texts);

}  // namespace orvista::session
