/*
 * Fills a caller's description block from one camera's registers: the format list, the format-7
 * blocks and their register addresses, the names and the feature inquiry words. Values are taken
 * through registers.read where they can change, so the block shows the current settings, not the
 * model's defaults. Every word is written least significant byte first, whatever the host's order,
 * at the offsets description.h names.
 */
#include "description.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace firewell::description {

namespace {

// Least significant byte first: 0x11223344 is stored as 44 33 22 11.
void putWord(std::uint8_t* block, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        block[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Clears the whole field, then copies at most size - 1 bytes, so the text always ends in a zero;
// longer text is cut short.
void putText(std::uint8_t* block, std::size_t offset, std::size_t size, const std::string& text) {
    std::memset(block + offset, 0, size);
    std::memcpy(block + offset, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

void fill(const CameraRegisters& registers, const std::uint8_t* descriptor, std::uint8_t* block) {
    const Model& model = registers.model();
    const auto reg = [&registers](std::uint32_t offset) {
        return registers.read(iidc::kRegisterBase + offset);
    };

    putWord(block, kFormatCount, static_cast<std::uint32_t>(model.formats.size()));
    // When the registers name no format, 0 is written, the same value as for the first format.
    putWord(block, kCurrentFormat, static_cast<std::uint32_t>(registers.currentFormat().value_or(0)));
    for (std::size_t i = 0; i < model.formats.size(); ++i) {
        const FormatModel& format = model.formats[i];
        const std::size_t at = kFormats + kFormatStride * i;
        // For a format-7 format, width and height come from the current image size register
        // instead of the model's values.
        std::uint32_t width = format.width;
        std::uint32_t height = format.height;
        if (format.isFormat7()) {
            const std::uint32_t block7 = iidc::format7Block(format.mode);
            const std::uint32_t size = reg(block7 + iidc::kImageSize);
            width = size >> 16;
            height = size & 0xFFFF;
            // Format-7 blocks are placed by mode number, not by the format's position in the list.
            const std::size_t f7 = kFormat7Blocks + kFormat7Stride * format.mode;
            putWord(block, f7 + 0, reg(block7 + iidc::kMaxImageSize));
            putWord(block, f7 + 4, reg(block7 + iidc::kUnitSize));
            putWord(block, f7 + 8, reg(block7 + iidc::kImagePosition));
            putWord(block, f7 + 12, size);
            // The absolute addresses of the position and size registers, which a caller can write
            // with writeQuadlet.
            const std::size_t addresses = kFormat7Addresses + kFormat7AddressStride * format.mode;
            putWord(block, addresses + 0, iidc::kRegisterBase + block7 + iidc::kImagePosition);
            putWord(block, addresses + 4, iidc::kRegisterBase + block7 + iidc::kImageSize);
        }
        putText(block, at, kFormatNameSize, format.name);
        putWord(block, at + kFormatRegister, format.format << iidc::kCodeShift);
        putWord(block, at + kModeRegister, format.mode << iidc::kCodeShift);
        putWord(block, at + kRateRegister, format.rateCode << iidc::kCodeShift);
        putWord(block, at + kHeight, height);
        putWord(block, at + kWidth, width);
        putWord(block, at + kTransferBits, format.transferBits);
        putWord(block, at + kOutputBits, format.outputBits);
        putWord(block, at + kPixelCode, format.pixelCode);
    }
    putWord(block, kFirmwareVersion, model.firmwareVersion);
    // The camera name is copied raw from the caller's descriptor, kNameSize bytes of it.
    std::memcpy(block + kCameraName, descriptor, kNameSize);
    putText(block, kSecondName, kNameSize, model.vendor);
    putWord(block, kMemoryChannelAddress, iidc::kRegisterBase + iidc::kCurrentMemoryChannel);
    putWord(block, description::kCurrentVideoMode, reg(iidc::kCurrentVideoMode));
    putWord(block, description::kBasicFunctionInquiry, reg(iidc::kBasicFunctionInquiry));
    putWord(block, description::kFeaturePresenceHigh, reg(iidc::kFeaturePresenceHigh));
    putWord(block, description::kFeaturePresenceLow, reg(iidc::kFeaturePresenceLow));
    for (std::size_t k = 0; k < iidc::kFeatureCount; ++k) {
        // The inquiry words follow kFeatureIds order, 4 bytes each.
        putWord(block, description::kFeatureInquiry + 4 * k, reg(iidc::featureInquiry(iidc::kFeatureIds[k])));
    }
}

}  // namespace firewell::description
