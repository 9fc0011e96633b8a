/*
 * Decodes a block by formatting bytes 3 and 4 with snprintf and assembling a 24-bit serial from
 * bytes 5 to 7. No other byte of the block is read.
 */
#include "identification.h"

#include <cstdio>

namespace serivox {

namespace {

constexpr std::size_t kModelCodeHigh = 3;
constexpr std::size_t kModelCodeLow = 4;
constexpr std::size_t kSerialFirst = 5;

// One byte as two lower-case hexadecimal digits.
std::string hexByte(std::uint8_t value) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", value);
    return digits;
}

}  // namespace

std::string serialNumberDigits(std::uint32_t serial) {
    std::string text;
    for (std::uint32_t divisor = 10'000'000; divisor >= 1; divisor /= 10) {
        if (divisor > serial) {
            text += '0';
        }
    }
    return text + std::to_string(serial);
}

Identification readIdentification(const IdentificationBlock& block) {
    Identification identification;
    identification.modelCode = hexByte(block[kModelCodeHigh]) + hexByte(block[kModelCodeLow]);
    // The bytes 0x12, 0x34, 0x56 give 0x123456, which is 1,193,046. Only 10,000,000 is greater, so
    // the digits come out as "01193046".
    std::uint32_t serial = (std::uint32_t{block[kSerialFirst]} << 16) |
                           (std::uint32_t{block[kSerialFirst + 1]} << 8) | block[kSerialFirst + 2];
    identification.serialText = identification.modelCode + "." + serialNumberDigits(serial);
    return identification;
}

}  // namespace serivox
