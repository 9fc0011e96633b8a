// The moving colour scene a simulated camera films, and its rendering into the image rows of a frame in
// each pixel layout the camera sends. Pure, no I/O.
//
// The scene is a picture of 512 x 512 pixels that repeats in both directions: smooth colour gradients,
// a row of saturated colour patches, a grey step wedge and a white disc in a black ring. It scrolls by
// (6, 4) pixels per picture (even steps, so that the colour mosaic keeps its phase): picture p shows at
// pixel (x, y) what picture 0 shows at (x + 6p, y + 4p).
//
// Frame n of a stream shows picture n, except in quasi-colour streams, whose frames are the blue, green
// and red planes of one picture in turn: frame n is plane n mod 3 of picture n / 3.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace camsim {

// How the image rows of a frame carry the picture.
enum class PixelLayout {
    Mosaic,            // 8-bit RGGB: red at even row and column, blue at odd row and column, green elsewhere
    Grey,              // 8-bit grey
    Uyvy,              // 8-bit groups U, Y0, V, Y1 for two pixels (2 bytes per pixel)
    ColourPlanes,      // 8-bit plane of one colour component (0 blue, 1 green, 2 red), in turn per frame
    TwoFields,         // 8-bit grey, the odd picture rows first, then the even ones (below)
    Samples10,         // grey in 10 bits of little-endian 16-bit samples
    Samples12,         // grey in 12 bits of little-endian 16-bit samples
    TwoFieldSamples12  // Samples12 in the order of TwoFields
};

// The layout of a stream by the current format's pixel code and output bits and the stream's bytes per
// pixel. One byte per pixel: code 10 UYVY, 255 colour planes, 2 two fields, 1 with 24 output bits the
// mosaic, anything else grey. Two bytes per pixel: code 100 10-bit samples, 115 12-bit samples in two
// fields, anything else (12, 110, ...) 12-bit samples.
PixelLayout pixelLayout(std::uint32_t pixelCode, std::uint32_t outputBits, std::uint32_t bytesPerPixel);

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    bool operator==(const Rgb&) const = default;
};

inline constexpr std::uint32_t kSceneSize = 512;  // the scene repeats every 512 pixels both ways
inline constexpr std::uint32_t kSceneStepX = 6;   // pixels the scene moves per picture
inline constexpr std::uint32_t kSceneStepY = 4;
inline constexpr std::uint32_t kColourPlaneCount = 3;

// What picture `picture` shows at pixel (x, y).
Rgb sceneColour(std::uint64_t picture, std::uint32_t x, std::uint32_t y);
// The grey of a colour: (77 R + 150 G + 29 B + 128) / 256.
std::uint8_t greyOf(Rgb colour);

// The picture and, for colour planes, the component that frame `frame` of a stream shows.
std::uint64_t pictureOfFrame(PixelLayout layout, std::uint64_t frame);
std::uint8_t planeOfFrame(std::uint64_t frame);

// Two fields of `rows` image rows: the image row that carries picture row `pictureRow` (picture row 2m
// is image row rows / 2 + m, picture row 2m + 1 is image row m).
std::size_t fieldRowOf(std::size_t pictureRow, std::size_t rows);

// Renders frames of the scene. It keeps the scene, prepared for the last layout and line length asked
// for, so that each frame is a copy of rows from it: nothing is allocated per frame unless the layout
// or the line length changes. Not thread-safe: one renderer per thread.
class SceneRenderer {
public:
    // Writes the `rows` image rows of frame `frame`, `lineBytes` each, to `image`. A line of a layout of
    // several bytes per pixel that is not a whole number of pixels ends with the first bytes of the
    // next pixel. Throws std::bad_alloc when the prepared scene cannot be had.
    void render(PixelLayout layout, std::size_t lineBytes, std::size_t rows, std::uint64_t frame,
                std::uint8_t* image);

private:
    // One period of the scene in the layout's bytes, each row continued by its own start for a whole
    // line, so that a line starting anywhere in the period is one contiguous copy.
    struct Tile {
        std::size_t rowBytes = 0;
        std::vector<std::uint8_t> bytes;  // kSceneSize rows (one set per colour plane)
        const std::uint8_t* row(std::size_t plane, std::size_t y) const {
            return bytes.data() + (plane * kSceneSize + y) * rowBytes;
        }
    };

    void prepare(PixelLayout layout, std::size_t lineBytes);

    PixelLayout layout_ = PixelLayout::Grey;
    std::size_t lineBytes_ = 0;
    Tile tile_;
};

}  // namespace camsim
