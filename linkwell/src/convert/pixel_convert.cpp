// Which conversion a video format gets, and running it on one frame.
#include "convert/pixel_convert.h"

namespace linkwell::convert {

// Matches on bytes per pixel and output bits first, then on the pixel code. Code 1 therefore means
// demosaic for 24-bit output but a bottom-up copy for 8-bit. Any other combination, such as 2
// bytes with 24 bits, gives none.
Conversion conversionFor(std::uint32_t bytesPerPixel, std::uint32_t outputBits, std::uint32_t pixelCode) {
    if (bytesPerPixel == 1 && outputBits == 24) {
        switch (pixelCode) {
            case 1:
                return Conversion::bayerDemosaic;
            case 10:
                return Conversion::uyvyToBgr;
            case 255:
                return Conversion::quasiColourPlane;
            default:
                return Conversion::none;
        }
    }
    if (bytesPerPixel == 1 && outputBits == 8) {
        switch (pixelCode) {
            case 1:
                return Conversion::bottomUpCopy;
            case 2:
                return Conversion::twoFieldInterleave;
            default:
                return Conversion::none;
        }
    }
    // Two-byte samples are only ever turned into 8-bit grey.
    if (bytesPerPixel == 2 && outputBits == 8) {
        switch (pixelCode) {
            case 12:
                return Conversion::shift16To8;
            case 100:
                return Conversion::log10Bit;
            case 110:
                return Conversion::log12Bit;
            case 115:
                return Conversion::log12BitTwoFields;
            default:
                return Conversion::none;
        }
    }
    return Conversion::none;
}

void convert(Conversion conversion, const FrameConversion& frame) {
    const auto* in = frame.source;
    auto* out = frame.destination;
    // No default case: each enumerator has a case, and a value outside the enum falls through and
    // writes nothing.
    switch (conversion) {
        case Conversion::none:
            return;
        case Conversion::bayerDemosaic:
            // The table is skipped when the coefficient is 100 or no table is given, even when
            // declared. So a declared coefficient of 150 with a null table gives the plain
            // demosaic.
            if (frame.saturationCoefficient == kSaturationUnchanged || frame.saturationTable == nullptr) {
                demosaicBayer(in, out, frame.width, frame.height);
            } else if (frame.saturationTableDeclared) {
                demosaicBayerSaturationComputed(in, out, frame.width, frame.height,
                                                frame.saturationCoefficient);
            } else {
                // Reads the full table of kSaturationTableBytes bytes.
                demosaicBayerSaturated(in, out, frame.width, frame.height, frame.saturationTable);
            }
            return;
        case Conversion::uyvyToBgr:
            convertUyvyToBgr(in, out, frame.width, frame.height);
            return;
        case Conversion::quasiColourPlane:
            // Only this case and the demosaic use frame fields beyond source, destination, width
            // and height.
            putQuasiColourPlane(in, out, frame.width, frame.height, frame.component);
            return;
        case Conversion::bottomUpCopy:
            copyBottomUp(in, out, frame.width, frame.height);
            return;
        case Conversion::twoFieldInterleave:
            interleaveTwoFields(in, out, frame.width, frame.height);
            return;
        case Conversion::shift16To8:
            shift16To8(in, out, frame.width, frame.height);
            return;
        case Conversion::log10Bit:
            convertLog10Bit(in, out, frame.width, frame.height);
            return;
        case Conversion::log12Bit:
            convertLog12Bit(in, out, frame.width, frame.height);
            return;
        case Conversion::log12BitTwoFields:
            convertLog12BitTwoFields(in, out, frame.width, frame.height);
            return;
    }
}

}  // namespace linkwell::convert
