// The 2964-byte description of a camera that ReadDeviceParams hands to the camera API front: formats,
// format-7 blocks with their register addresses, names, inquiry words. Little-endian 32-bit words at
// fixed byte offsets.
#pragma once

#include <cstddef>
#include <cstdint>

#include "camera_registers.h"

namespace firewell::description {

inline constexpr std::size_t kSize = 2964;
inline constexpr std::size_t kNameSize = 255;

inline constexpr std::size_t kFormatCount = 4;
inline constexpr std::size_t kCurrentFormat = 8;
inline constexpr std::size_t kFormats = 12;  // + kFormatStride * i
inline constexpr std::size_t kFormatStride = 92;
inline constexpr std::size_t kFormatNameSize = 52;  // within a format: name text at +0
inline constexpr std::size_t kFormatRegister = 52;  // format register value (format 7: 0xE0000000)
inline constexpr std::size_t kModeRegister = 56;
inline constexpr std::size_t kRateRegister = 64;
inline constexpr std::size_t kHeight = 68;
inline constexpr std::size_t kWidth = 72;
inline constexpr std::size_t kTransferBits = 76;
inline constexpr std::size_t kOutputBits = 80;
inline constexpr std::size_t kPixelCode = 84;
inline constexpr std::size_t kFirmwareVersion = 1484;
inline constexpr std::size_t kCameraName = 1488;
inline constexpr std::size_t kSecondName = 1743;
inline constexpr std::size_t kFormat7Blocks = 2000;  // + kFormat7Stride * mode
inline constexpr std::size_t kFormat7Stride = 44;    // +0 maximum size, +4 unit size, +8 position, +12 size
inline constexpr std::size_t kRegisterBase = 2352;   // given by the caller
inline constexpr std::size_t kFormat7Addresses = 2388;  // + 16 * mode: position, size register addresses
inline constexpr std::size_t kFormat7AddressStride = 16;
inline constexpr std::size_t kMemoryChannelAddress = 2556;
inline constexpr std::size_t kCurrentVideoMode = 2868;
inline constexpr std::size_t kBasicFunctionInquiry = 2876;
inline constexpr std::size_t kFeaturePresenceHigh = 2880;
inline constexpr std::size_t kFeaturePresenceLow = 2884;
inline constexpr std::size_t kFeatureInquiry = 2888;  // + 4 k, the 17 words in record order

// Fills `block` (kSize bytes) from the camera's registers and model; `descriptor` (kNameSize bytes) goes
// in as the camera name text. Current format 0 when the video registers name none of the formats.
// Byte kRegisterBase and the bytes no field names are left as they are.
void fill(const CameraRegisters& registers, const std::uint8_t* descriptor, std::uint8_t* block);

}  // namespace firewell::description
