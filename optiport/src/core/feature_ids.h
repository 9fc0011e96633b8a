// Feature identifiers that the front treats itself (shared with the USB library and the applications).
#pragma once

#include <cstdint>

namespace optiport::feature {

inline constexpr std::uint32_t kTransmission = 0x614;   // the camera transmits
inline constexpr std::uint32_t kSaveChannel = 0x620;    // memory save channel
inline constexpr std::uint32_t kMemoryChannel = 0x624;  // current memory channel (preset)
inline constexpr std::uint32_t kWhiteBalance = 0x80C;
inline constexpr std::uint32_t kRed = 0x80D;
inline constexpr std::uint32_t kGreen = 0x80E;
inline constexpr std::uint32_t kBlue = 0x80F;
inline constexpr std::uint32_t kSaturation = 0x814;
inline constexpr std::uint32_t kGamma = 0x818;
inline constexpr std::uint32_t kSignals = 0x1E00;       // 0x1E00 + k: signal line k
inline constexpr std::uint32_t kSignalStates = 0x1E14;  // every output line's state
inline constexpr std::uint32_t kCommandDelay = 0x1E50;
inline constexpr std::uint32_t kCommandExposure = 0x1E54;

}  // namespace optiport::feature
