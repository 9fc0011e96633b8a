// Conversions of raw camera frames into bitmap rows: 24-bit B, G, R or 8-bit grey, bottom row first.
//
// Every conversion is a plain function of (source, destination, width, height): no state between calls,
// no heap allocation. The source holds `height` rows of `width` pixels, top row first, without padding;
// 16-bit sources hold one little-endian sample per pixel. The width is in pixels of the output. The
// destination rows are adjacent and, unless a function says otherwise, the first destination row is the
// bottom source row. Each function reads only the source frame (and the tables it is given) and writes
// only the destination frame.
//
// The camera's window rules give even heights and widths that are multiples of 4; the functions stay
// inside both buffers for any size (a zero width or height writes nothing).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace linkwell::convert {

// Bytes of the saturation table: one entry of 3 bytes (B, G, R) per colour, colour index
// (B << 16) | (G << 8) | R.
inline constexpr std::size_t kSaturationTableBytes = std::size_t{3} << 24;

// Saturation coefficient that leaves colours unchanged (the demosaic then skips the table).
inline constexpr std::uint32_t kSaturationUnchanged = 100;

// RGGB Bayer mosaic to B, G, R by bilinear interpolation over the neighbours that exist (borders and
// corners included). Frames narrower or lower than 2 pixels have no neighbours to interpolate and are
// left unwritten.
void demosaicBayer(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                   std::uint32_t height);

// The same interpolation, each resulting pixel then replaced by its entry in `saturationTable`
// (kSaturationTableBytes bytes, read only).
void demosaicBayerSaturated(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                            std::uint32_t height, const std::uint8_t* saturationTable);

// The saturated demosaic with the front's table of `saturation` (the table its builder writes for that
// value), its entries computed instead of read: the same bytes, without the table's memory traffic.
void demosaicBayerSaturationComputed(const std::uint8_t* source, std::uint8_t* destination,
                                     std::uint32_t width, std::uint32_t height, std::uint32_t saturation);

// UYVY (U, Y0, V, Y1 per pixel pair, 2 × width bytes per row) to B, G, R. An odd last pixel has no
// pair and is left unwritten.
void convertUyvyToBgr(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                      std::uint32_t height);

// Writes a grey plane into byte `component` (0 blue, 1 green, 2 red) of every B, G, R pixel and keeps
// the other two bytes, so three calls build one colour picture. A component above 2 writes nothing.
void putQuasiColourPlane(const std::uint8_t* plane, std::uint8_t* destination, std::uint32_t width,
                         std::uint32_t height, std::uint32_t component);

// 8-bit rows copied bottom-up.
void copyBottomUp(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                  std::uint32_t height);

// An 8-bit frame sent as two fields of height / 2 rows (first field on top) woven into one picture:
// picture row 2m (top-down) is source row height / 2 + m, picture row 2m + 1 is source row m; the rows
// are then stored bottom-up. With an odd height the last destination row is left unwritten.
void interleaveTwoFields(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                         std::uint32_t height);

// 16-bit samples to grey: the low 8 bits of the sample shifted right by 4 (the top 8 of 12 bits).
void shift16To8(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                std::uint32_t height);

// 16-bit samples to grey through the logarithmic tables below: 10 bits used, 12 bits used, and 12 bits
// used with the rows in the two-field order of interleaveTwoFields.
void convertLog10Bit(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                     std::uint32_t height);
void convertLog12Bit(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                     std::uint32_t height);
void convertLog12BitTwoFields(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                              std::uint32_t height);

// The logarithmic tables, computed once: entry 0 is 0; entry i is 255 × ln((i + 25) × 0.04) / ln(41.92)
// (10 bits) or 255 × ln((i + 100) × 0.01) / ln(41.95) (12 bits), truncated.
const std::array<std::uint8_t, 1024>& log10BitTable();
const std::array<std::uint8_t, 4096>& log12BitTable();

// Which conversion a frame of a video format gets, by its pixel code.
enum class Conversion : std::uint8_t {
    none,                // no conversion for this format
    bayerDemosaic,       // code 1, 24-bit output
    uyvyToBgr,           // code 10
    quasiColourPlane,    // code 255
    bottomUpCopy,        // code 1, 8-bit output
    twoFieldInterleave,  // code 2
    shift16To8,          // code 12
    log10Bit,            // code 100
    log12Bit,            // code 110
    log12BitTwoFields,   // code 115
};

// The conversion of a format with the given transferred bytes per pixel (1 or 2), output bits per pixel
// (8 or 24) and pixel code; none when the combination has no conversion.
Conversion conversionFor(std::uint32_t bytesPerPixel, std::uint32_t outputBits, std::uint32_t pixelCode);

// One frame to convert. `width` is in output pixels (for UYVY: pixels, not bytes).
struct FrameConversion {
    const std::uint8_t* source = nullptr;
    std::uint8_t* destination = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Demosaic: the table is used when the coefficient is not kSaturationUnchanged and a table is given.
    const std::uint8_t* saturationTable = nullptr;
    std::uint32_t saturationCoefficient = kSaturationUnchanged;
    // The table is known to be the front's table of saturationCoefficient (declared so by the front), so
    // its entries are computed instead of read. A table not known so is always read.
    bool saturationTableDeclared = false;
    // Quasi-colour plane: the colour component the frame carries.
    std::uint32_t component = 0;
};

// Runs `conversion` on `frame`; Conversion::none leaves the destination as it is.
void convert(Conversion conversion, const FrameConversion& frame);

}  // namespace linkwell::convert
