// Bilinear demosaic of an RGGB mosaic. A red site is at (even row, even column), a blue site at
// (odd row, odd column), green elsewhere. Each output colour is the pixel itself or the truncated average
// of the neighbours that exist (one, two, three or four of them), so borders and corners follow the same
// rules as the interior. The vector kernels do every row in blocks, the top and bottom rows with their one
// neighbour row standing for both; the scalar rules below handle the border columns and whatever the
// kernels leave over.
#include <cstddef>
#include <cstdint>

#include "convert/computed_saturation.h"
#include "convert/pixel_convert.h"
#include "convert/with_kernels.h"

namespace linkwell::convert {
namespace {

// Sum and count of the neighbours of one kind that exist.
struct Neighbours {
    unsigned sum = 0;
    unsigned count = 0;

    void add(unsigned value) {
        sum += value;
        ++count;
    }
    Neighbours operator+(const Neighbours& other) const { return {sum + other.sum, count + other.count}; }

    // Truncated average: one value as it is, two and four by shifts, three by division.
    unsigned average() const {
        switch (count) {
            case 1:
                return sum;
            case 2:
                return sum >> 1;
            case 3:
                return sum / 3;
            default:
                return sum >> 2;
        }
    }
};

// Green at a green site: the pixel mixed with its diagonal green neighbours.
unsigned greenAtGreenSite(unsigned pixel, const Neighbours& diagonals) {
    switch (diagonals.count) {
        case 4:
            return (diagonals.sum >> 3) + (pixel >> 1);
        case 2:
            return (diagonals.sum >> 2) + (pixel >> 1);
        default:
            return (pixel + diagonals.sum) >> 1;
    }
}

struct Colour {
    unsigned b, g, r;
};

// The demosaic rule at (row, column) of a width × height mosaic with width, height ≥ 2.
Colour interpolate(const std::uint8_t* mosaic, std::size_t width, std::size_t height, std::size_t row,
                   std::size_t column) {
    const std::uint8_t* centre = mosaic + row * width + column;
    const bool up = row > 0;
    const bool down = row + 1 < height;
    const bool left = column > 0;
    const bool right = column + 1 < width;
    const auto at = [&](std::ptrdiff_t rows, std::ptrdiff_t columns) -> unsigned {
        return centre[rows * static_cast<std::ptrdiff_t>(width) + columns];
    };

    Neighbours horizontal;
    Neighbours vertical;
    Neighbours diagonals;
    if (left) {
        horizontal.add(at(0, -1));
    }
    if (right) {
        horizontal.add(at(0, 1));
    }
    if (up) {
        vertical.add(at(-1, 0));
        if (left) {
            diagonals.add(at(-1, -1));
        }
        if (right) {
            diagonals.add(at(-1, 1));
        }
    }
    if (down) {
        vertical.add(at(1, 0));
        if (left) {
            diagonals.add(at(1, -1));
        }
        if (right) {
            diagonals.add(at(1, 1));
        }
    }

    const unsigned pixel = *centre;
    const bool redRow = row % 2 == 0;
    const bool evenColumn = column % 2 == 0;
    if (redRow && evenColumn) {
        return {diagonals.average(), (horizontal + vertical).average(), pixel};
    }
    if (!redRow && !evenColumn) {
        return {pixel, (horizontal + vertical).average(), diagonals.average()};
    }
    const unsigned green = greenAtGreenSite(pixel, diagonals);
    if (redRow) {
        return {vertical.average(), green, horizontal.average()};
    }
    return {horizontal.average(), green, vertical.average()};
}

// Writes plain B, G, R pixels.
struct PlainPixels {
    void pixel(std::uint8_t* out, const Colour& colour) const {
        out[0] = static_cast<std::uint8_t>(colour.b);
        out[1] = static_cast<std::uint8_t>(colour.g);
        out[2] = static_cast<std::uint8_t>(colour.r);
    }
    void span(const detail::RowKernels& kernels, const std::uint8_t* above, const std::uint8_t* row,
              const std::uint8_t* below, std::uint8_t* out, std::size_t blocks,
              detail::MosaicRow kind) const {
        kernels.bayerSpan(above, row, below, out, blocks, kind);
    }
};

// Writes each pixel's saturation-table entry.
struct SaturatedPixels {
    const std::uint8_t* table;

    void pixel(std::uint8_t* out, const Colour& colour) const {
        const std::uint32_t entryOffset = 3 * (colour.b << 16 | colour.g << 8 | colour.r);
        detail::applySaturation(&entryOffset, 1, table, out);
    }
    void span(const detail::RowKernels& kernels, const std::uint8_t* above, const std::uint8_t* row,
              const std::uint8_t* below, std::uint8_t* out, std::size_t blocks,
              detail::MosaicRow kind) const {
        kernels.bayerSpanSaturated(above, row, below, out, blocks, kind, table);
    }
};

// Writes each pixel's saturated colour, computed: the entry the front's table of the value holds.
struct ComputedSaturationPixels {
    detail::SaturationSteps steps;

    void pixel(std::uint8_t* out, const Colour& colour) const {
        detail::saturateColour(steps, colour.b, colour.g, colour.r, out);
    }
    void span(const detail::RowKernels& kernels, const std::uint8_t* above, const std::uint8_t* row,
              const std::uint8_t* below, std::uint8_t* out, std::size_t blocks,
              detail::MosaicRow kind) const {
        kernels.bayerSpanComputedSaturation(above, row, below, out, blocks, kind, steps);
    }
};

template <class Pixels>
void demosaic(const std::uint8_t* mosaic, std::uint8_t* destination, std::uint32_t width,
              std::uint32_t height, const detail::RowKernels* kernels, const Pixels& pixels) {
    if (width < 2 || height < 2) {
        return;
    }
    const std::size_t w = width;
    const std::size_t h = height;
    for (std::size_t row = 0; row < h; ++row) {
        std::uint8_t* out = destination + (h - 1 - row) * 3 * w;
        const auto scalarColumns = [&](std::size_t from, std::size_t to) {
            for (std::size_t column = from; column < to; ++column) {
                pixels.pixel(out + 3 * column, interpolate(mosaic, w, h, row, column));
            }
        };
        if (kernels == nullptr) {
            scalarColumns(0, w);
            continue;
        }
        // The top and bottom rows have one neighbour row, which stands for both.
        const bool edge = row == 0 || row == h - 1;
        const std::uint8_t* centre = mosaic + row * w;
        const std::uint8_t* above = row == 0 ? centre + w : centre - w;
        const std::uint8_t* below = row == h - 1 ? centre - w : centre + w;
        const bool redRow = row % 2 == 0;
        const detail::MosaicRow kind =
            edge ? (redRow ? detail::MosaicRow::redEdge : detail::MosaicRow::blueEdge)
                 : (redRow ? detail::MosaicRow::red : detail::MosaicRow::blue);
        // The blocks need a column on each side: they cover at most columns 2 to w − 2.
        scalarColumns(0, 2);
        const std::size_t covered = detail::coverWithBlocks(
            2, w - 1, kernels->blockPixels, [&](std::size_t column, std::size_t blocks) {
                pixels.span(*kernels, above + column, centre + column, below + column, out + 3 * column,
                            blocks, kind);
            });
        scalarColumns(covered, w);
    }
}

}  // namespace

namespace detail {

void demosaicBayer(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                   std::uint32_t height, const RowKernels* kernels) {
    demosaic(source, destination, width, height, kernels, PlainPixels{});
}

void demosaicBayerSaturated(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                            std::uint32_t height, const std::uint8_t* saturationTable,
                            const RowKernels* kernels) {
    demosaic(source, destination, width, height, kernels, SaturatedPixels{saturationTable});
}

void demosaicBayerSaturationComputed(const std::uint8_t* source, std::uint8_t* destination,
                                     std::uint32_t width, std::uint32_t height, std::uint32_t saturation,
                                     const RowKernels* kernels) {
    demosaic(source, destination, width, height, kernels,
             ComputedSaturationPixels{saturationSteps(saturation)});
}

}  // namespace detail

void demosaicBayer(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                   std::uint32_t height) {
    detail::demosaicBayer(source, destination, width, height, detail::bestKernels());
}

void demosaicBayerSaturated(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                            std::uint32_t height, const std::uint8_t* saturationTable) {
    detail::demosaicBayerSaturated(source, destination, width, height, saturationTable,
                                   detail::bestKernels());
}

void demosaicBayerSaturationComputed(const std::uint8_t* source, std::uint8_t* destination,
                                     std::uint32_t width, std::uint32_t height, std::uint32_t saturation) {
    detail::demosaicBayerSaturationComputed(source, destination, width, height, saturation,
                                            detail::bestKernels());
}

}  // namespace linkwell::convert
