// The camera's identification block as Serivox reads it, and the serial text shown for it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace serivox {

// The 128-byte identification block: bytes 3 and 4 are the model code, bytes 5, 6 and 7 the serial
// number, most significant byte first.
using IdentificationBlock = std::array<std::uint8_t, 128>;

struct Identification {
    std::string serialText;  // model code, ".", serial number: "000a.00001021"
    std::string modelCode;   // four lower-case hexadecimal digits: "000a"
};

Identification readIdentification(const IdentificationBlock& block);

// The serial number in decimal, padded with one "0" for every power of ten from 10,000,000 down to 1
// that is greater than it: 1 to 16,777,215 get eight digits, 0 gets nine.
std::string serialNumberDigits(std::uint32_t serial);

}  // namespace serivox
