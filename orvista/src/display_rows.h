// A picture's rows as the display takes them: 32 bits a pixel, 0xffRRGGBB (the layout of QImage's RGB32),
// which the raster engine copies to the screen without converting. The painting fills a few rows at a
// time from these functions and draws them, so a paint converts only the pixels it shows and nothing
// the size of the picture is copied.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "picture.h"

namespace orvista {

using DisplayPixel = std::uint32_t;
using DisplayTable = std::array<DisplayPixel, 256>;

// The display pixels of the 256 values of an 8-bit picture: its colour table, black for values past the
// end of a shorter table.
DisplayTable displayTableOf(const std::vector<ColourEntry>& colours);

// 24-bit B, G, R pixels as display pixels.
void convertBgrRow(const std::uint8_t* bgr, int count, DisplayPixel* out);

// 8-bit pixels of the grey colour table (value v is grey v), a loop the compiler turns into vector code.
void convertGreyRow(const std::uint8_t* grey, int count, DisplayPixel* out);

// 8-bit pixels through a table.
void convertIndexedRow(const std::uint8_t* indices, int count, const DisplayTable& table, DisplayPixel* out);

// A picture's rows counted from the top (its memory holds the bottom row first) as display pixels.
// Rows and columns asked for must lie inside the picture; the picture must outlive this reader.
class DisplayRows {
public:
    explicit DisplayRows(const Picture& picture);

    // `count` pixels of `row` from column `first` on.
    void convert(int row, int first, int count, DisplayPixel* out) const;
    // The pixels of `row` at `columns`, one after the other (for drawing the picture scaled); the
    // columns must not decrease. The part of the row they span is converted as a whole first: a pass
    // over a row in memory order and a gather from a row in the cache take less time than picking the
    // pixels out of the picture's memory one by one.
    void sample(int row, std::span<const int> columns, DisplayPixel* out);

private:
    const std::uint8_t* rowFromTop(int row) const;

    const Picture& picture_;
    bool grey_ = false;     // 8-bit pictures with the grey colour table (every camera's 8 and 16 bits)
    DisplayTable table_{};  // other 8-bit pictures
    std::vector<DisplayPixel> sampledSpan_;
};

// Nearest-neighbour scaling of a span of `sourceLength` pixels from `sourceStart` over a span of
// `targetLength`: the source pixel that target pixel `position` (counted from the target span's start)
// shows, the one under the target pixel's centre.
int nearestSource(int sourceStart, int sourceLength, int targetLength, int position);

// The same for `count` target pixels from `first` on.
std::vector<int> nearestSources(int sourceStart, int sourceLength, int targetLength, int first, int count);

}  // namespace orvista
