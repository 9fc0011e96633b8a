/*
 * Computes the expected B, G, R frame of an RGGB mosaic pixel by pixel, averaging whichever
 * neighbours lie inside the frame. A red site takes green from its cross and blue from its
 * diagonals, and a blue site does the reverse. A green site mixes its own value with its diagonal
 * greens, and takes red and blue from its horizontal or vertical neighbours depending on the row.
 * Output rows are written bottom-up.
 */
#include "reference_demosaic.h"

#include <stdexcept>
#include <vector>

namespace convert_test {
namespace {

// The position of a neighbour relative to the current pixel.
struct Offset {
    int rows;
    int columns;
};

// The neighbour sets: horizontal (2), vertical (2), the cross of four edge neighbours, and the
// four diagonals.
const std::vector<Offset> kHorizontal{{0, -1}, {0, 1}};
const std::vector<Offset> kVertical{{-1, 0}, {1, 0}};
const std::vector<Offset> kCross{{-1, 0}, {0, -1}, {0, 1}, {1, 0}};
const std::vector<Offset> kDiagonals{{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

// The average uses integer arithmetic: shifts for two and four values, and division by 3 for three
// values, which occur at frame edges. For example, {10, 11, 13} gives 34 / 3 = 11. An empty set
// throws, and so does any count above four.
int average(const std::vector<int>& values) {
    int sum = 0;
    for (const int value : values) {
        sum += value;
    }
    switch (values.size()) {
        case 1:
            return sum;
        case 2:
            return sum >> 1;
        case 3:
            return sum / 3;
        case 4:
            return sum >> 2;
        default:
            throw std::logic_error("no neighbours to average");
    }
}

// Half the pixel plus half the mean of the diagonals, each half truncated on its own. With four
// diagonals, sum >> 3 is a quarter-sum halved. With two, it is sum >> 2. With one, the pixel and
// the diagonal are averaged directly. For example, pixel 101 with four diagonals of 100 gives 50 +
// 50 = 100.
int greenAtGreenSite(int pixel, const std::vector<int>& diagonals) {
    int sum = 0;
    for (const int value : diagonals) {
        sum += value;
    }
    switch (diagonals.size()) {
        case 4:
            return (sum >> 3) + (pixel >> 1);
        case 2:
            return (sum >> 2) + (pixel >> 1);
        case 1:
            return (pixel + sum) >> 1;
        default:
            throw std::logic_error("a green site without diagonal neighbours");
    }
}

}  // namespace

Bytes referenceDemosaic(const Bytes& mosaic, std::size_t width, std::size_t height) {
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    Bytes out(3 * width * height);
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            // Keeps only the neighbours inside the frame, so corner and edge sites average fewer
            // values. A frame narrower or shorter than 2 would leave some sets empty, and average
            // would throw.
            const auto neighbours = [&](const std::vector<Offset>& offsets) {
                std::vector<int> values;
                for (const Offset& offset : offsets) {
                    const int nr = r + offset.rows;
                    const int nc = c + offset.columns;
                    if (nr >= 0 && nr < h && nc >= 0 && nc < w) {
                        values.push_back(mosaic[static_cast<std::size_t>(nr * w + nc)]);
                    }
                }
                return values;
            };
            const int pixel = mosaic[static_cast<std::size_t>(r * w + c)];
            int red = 0;
            int green = 0;
            int blue = 0;
            // An even row with an even column is a red site, and an odd row with an odd column is
            // a blue site. Every other site is green.
            if (r % 2 == 0 && c % 2 == 0) {
                red = pixel;
                green = average(neighbours(kCross));
                blue = average(neighbours(kDiagonals));
            } else if (r % 2 == 1 && c % 2 == 1) {
                red = average(neighbours(kDiagonals));
                green = average(neighbours(kCross));
                blue = pixel;
            } else {
                green = greenAtGreenSite(pixel, neighbours(kDiagonals));
                const int horizontal = average(neighbours(kHorizontal));
                const int vertical = average(neighbours(kVertical));
                // On an even (red) row the horizontal neighbours are red and the vertical ones
                // blue; on an odd row it is the other way round.
                red = r % 2 == 0 ? horizontal : vertical;
                blue = r % 2 == 0 ? vertical : horizontal;
            }
            // Mosaic row r goes to output row h − 1 − r, three bytes per pixel in B, G, R order.
            std::uint8_t* pixelOut = out.data() + 3 * static_cast<std::size_t>((h - 1 - r) * w + c);
            pixelOut[0] = static_cast<std::uint8_t>(blue);
            pixelOut[1] = static_cast<std::uint8_t>(green);
            pixelOut[2] = static_cast<std::uint8_t>(red);
        }
    }
    return out;
}

}  // namespace convert_test
