/*
 * Checks how the conversion library chooses a pixel conversion and then runs it. A table of (bytes
 * per pixel, output bits, pixel code) triples goes to conversionFor, and each answer must match
 * the expected Conversion. The demosaic test builds three candidate frames: the plain reference
 * demosaic, that frame passed through the scrambled saturation table, and the library's computed
 * saturation at 150. It then checks which frame each mix of coefficient, table and declared flag
 * produces. Two more tests drive convert with a parameter record, one for the quasi-colour
 * component and one showing that none writes nothing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "convert/pixel_convert.h"
#include "reference_demosaic.h"
#include "test_frames.h"

namespace convert_test {
namespace {

namespace lc = linkwell::convert;
using lc::Conversion;

// One row of the selection table: the three inputs that conversionFor takes, and the Conversion it
// must return for them. Conversion::none is expected wherever the combination falls outside the
// family.
struct FormatCase {
    std::uint32_t bytesPerPixel;
    std::uint32_t outputBits;
    std::uint32_t pixelCode;
    Conversion expected;
};

TEST(ConversionFor, PixelCodesSelectTheirConversion) {
    const std::vector<FormatCase> cases{
        {1, 24, 1, Conversion::bayerDemosaic},
        {1, 24, 10, Conversion::uyvyToBgr},
        {1, 24, 255, Conversion::quasiColourPlane},
        {1, 8, 1, Conversion::bottomUpCopy},
        {1, 8, 2, Conversion::twoFieldInterleave},
        {2, 8, 12, Conversion::shift16To8},
        {2, 8, 100, Conversion::log10Bit},
        {2, 8, 110, Conversion::log12Bit},
        {2, 8, 115, Conversion::log12BitTwoFields},
        // Combinations outside the family.
        {1, 24, 2, Conversion::none},
        {1, 8, 10, Conversion::none},
        {1, 8, 110, Conversion::none},
        {2, 24, 200, Conversion::none},
        {2, 24, 1, Conversion::none},
        {2, 8, 1, Conversion::none},
        {2, 8, 2, Conversion::none},
        {3, 24, 1, Conversion::none},
        {1, 16, 1, Conversion::none},
    };
    for (const FormatCase& format : cases) {
        // All rows share this one EXPECT, so the streamed fields are what name the failing row.
        EXPECT_EQ(lc::conversionFor(format.bytesPerPixel, format.outputBits, format.pixelCode),
                  format.expected)
            << format.bytesPerPixel << " byte(s), " << format.outputBits << " bits, code "
            << format.pixelCode;
    }
}

// The scrambled table is nobody's saturation table, so its entries show whether a frame was read through
// it; a table declared as the front's table of the coefficient is computed instead of read.
TEST(Convert, DemosaicReadsTheSaturationTableOnlyWhenTheCoefficientIsNot100AndItIsNotDeclared) {
    const std::uint32_t width = 36;
    const std::uint32_t height = 4;
    // The fixed seed 3 makes the 36 × 4 mosaic the same on every run, so a failing case repeats.
    const Bytes mosaic = randomBytes(width * height, 3);
    const Bytes plain = referenceDemosaic(mosaic, width, height);
    const Bytes& table = SaturationTable::get(SaturationTable::Kind::scrambled);
    Bytes saturated(plain.size());
    // The step is 3 because the plain frame holds B, G, R triples. Each triple is replaced by its
    // scrambled-table entry, which is the result a lookup of that pixel in the table would give.
    for (std::size_t pixel = 0; pixel < plain.size(); pixel += 3) {
        SaturationTable::scrambledEntry(plain[pixel], plain[pixel + 1], plain[pixel + 2], &saturated[pixel]);
    }
    Bytes computed(plain.size());
    // Coefficient 150 goes through the computed path, with no table read.
    lc::demosaicBayerSaturationComputed(mosaic.data(), computed.data(), width, height, 150);
    // If the computed frame equalled the table-read frame, the declared cases below could not show
    // which path ran.
    ASSERT_NE(computed, saturated);

    struct Case {
        std::uint32_t coefficient;
        const std::uint8_t* table;
        bool declared;
        const Bytes& expected;
    };
    // Coefficient 100 gives the plain frame whether or not the table is declared. Coefficients 150
    // and 0 with an undeclared table read the scrambled table. A null table falls back to plain. A
    // table declared at 150 gives the computed frame rather than the lookup.
    for (const Case& c : {Case{100, table.data(), false, plain}, Case{150, table.data(), false, saturated},
                          Case{0, table.data(), false, saturated}, Case{150, nullptr, false, plain},
                          Case{150, table.data(), true, computed}, Case{100, table.data(), true, plain}}) {
        Bytes out(plain.size());
        // Fields not named in the designated initialiser keep their default values.
        lc::convert(Conversion::bayerDemosaic, {.source = mosaic.data(),
                                                .destination = out.data(),
                                                .width = width,
                                                .height = height,
                                                .saturationTable = c.table,
                                                .saturationCoefficient = c.coefficient,
                                                .saturationTableDeclared = c.declared});
        EXPECT_EQ(out, c.expected) << "coefficient " << c.coefficient << (c.table ? "" : " without a table")
                                   << (c.declared ? ", declared" : "");
    }
}

// With component 2, plane byte i lands at out[3i + 2]; for example, plane byte 3 goes to out[8].
// Bytes 0 and 1 of each pixel keep their zeros. A single row means the bottom-up order moves
// nothing.
TEST(Convert, PassesTheComponentToTheQuasiColourPlane) {
    const Bytes plane{1, 2, 3, 4};
    Bytes out(12, 0);
    lc::convert(Conversion::quasiColourPlane,
                {.source = plane.data(), .destination = out.data(), .width = 4, .height = 1, .component = 2});
    EXPECT_EQ(out, (Bytes{0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4}));
}

// The 0xA5 fill marks bytes that were never written, so any write by none would show as a changed
// byte.
TEST(Convert, NoneLeavesTheDestination) {
    const Bytes source(8, 1);
    Bytes out(24, 0xA5);
    lc::convert(Conversion::none,
                {.source = source.data(), .destination = out.data(), .width = 4, .height = 2});
    EXPECT_EQ(out, Bytes(24, 0xA5));
}

}  // namespace
}  // namespace convert_test
