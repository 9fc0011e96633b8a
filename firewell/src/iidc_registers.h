// Where the registers of a simulated IIDC camera sit: offsets from the command register base, the
// format-7 register blocks, and the fixed table areas that the camera API front writes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace firewell::iidc {

inline constexpr std::uint32_t kRegisterBase = 0xF0F00000;
// Quadlet offsets in the format-7 inquiry registers count from the start of the initial register space.
inline constexpr std::uint32_t kInitialRegisterSpace = 0xF0000000;

// Command registers, offsets from the base.
inline constexpr std::uint32_t kInitialize = 0x000;         // bit 31: back to the factory settings
inline constexpr std::uint32_t kFormat7CsrInquiry = 0x2E0;  // + 4 m: quadlet offset of mode m's block
inline constexpr std::uint32_t kBasicFunctionInquiry = 0x400;
inline constexpr std::uint32_t kFeaturePresenceHigh = 0x404;
inline constexpr std::uint32_t kFeaturePresenceLow = 0x408;
inline constexpr std::uint32_t kFeatureInquiries = 0x500;  // up to 0x5FC, see featureInquiry()
inline constexpr std::uint32_t kCurrentFrameRate = 0x600;
inline constexpr std::uint32_t kCurrentVideoMode = 0x604;
inline constexpr std::uint32_t kCurrentVideoFormat = 0x608;
inline constexpr std::uint32_t kTransmission = 0x614;          // bit 31: the camera transmits
inline constexpr std::uint32_t kMemorySave = 0x618;            // bit 31: save into the memory save channel
inline constexpr std::uint32_t kMemorySaveChannel = 0x620;     // bits 28 to 31
inline constexpr std::uint32_t kCurrentMemoryChannel = 0x624;  // bits 28 to 31; writing loads the channel
inline constexpr std::uint32_t kOutputs = 0x1E14;              // bits 0 to 7 outputs, 8 to 15 inputs

// The value fields of the video format, mode and frame-rate registers, and of the channel registers.
inline constexpr unsigned kCodeShift = 29;
inline constexpr unsigned kChannelShift = 28;
inline constexpr std::uint32_t kBit31 = 0x80000000;

// Feature control registers: offset = feature identifier. Bit 31 presence, bit 25 on, bit 24 automatic,
// bits 0 to 23 the value.
inline constexpr std::uint32_t kFeaturePresent = 1u << 31;
inline constexpr std::uint32_t kFeatureOn = 1u << 25;
inline constexpr std::uint32_t kFeatureAuto = 1u << 24;
inline constexpr std::uint32_t kFeatureValueMask = 0x00FFFFFF;
// Inquiry words: bit 31 present, bit 26 on/off available, bit 25 automatic mode available.
inline constexpr std::uint32_t kInquiryPresent = 1u << 31;
inline constexpr std::uint32_t kInquiryOnOff = 1u << 26;
inline constexpr std::uint32_t kInquiryAuto = 1u << 25;

// The 17 features with inquiry words, in the order of the camera data record: 0x800 to 0x830 in steps
// of 4, then 0x880 to 0x88C. Their presence bits: feature k of the first 13 is bit 31 - k of the high
// presence word, feature k of the last four bit 31 - (k - 13) of the low word.
inline constexpr std::size_t kFeatureCount = 17;
inline constexpr std::size_t kHighPresenceFeatures = 13;
inline constexpr std::array<std::uint32_t, kFeatureCount> kFeatureIds = {
    0x800, 0x804, 0x808, 0x80C, 0x810, 0x814, 0x818, 0x81C, 0x820,
    0x824, 0x828, 0x82C, 0x830, 0x880, 0x884, 0x888, 0x88C};

// Where the inquiry word of feature `id` sits: 0x500 for 0x800, 0x58C for 0x88C.
constexpr std::uint32_t featureInquiry(std::uint32_t id) {
    return kFeatureInquiries + (id - kFeatureIds.front());
}

// The position of a feature identifier in kFeatureIds.
constexpr std::optional<std::size_t> featureIndex(std::uint32_t id) {
    for (std::size_t i = 0; i < kFeatureCount; ++i) {
        if (kFeatureIds[i] == id) {
            return i;
        }
    }
    return std::nullopt;
}

// Format 7: mode m's register block, offsets within it.
inline constexpr unsigned kFormat7 = 7;
inline constexpr unsigned kMaxModes = 8;
inline constexpr std::uint32_t kFormat7Blocks = 0x8000;
inline constexpr std::uint32_t kFormat7BlockStride = 0x100;
inline constexpr std::uint32_t kMaxImageSize = 0x000;   // MaxWidth << 16 | MaxHeight
inline constexpr std::uint32_t kUnitSize = 0x004;       // horizontal unit << 16 | vertical unit
inline constexpr std::uint32_t kImagePosition = 0x008;  // left << 16 | top
inline constexpr std::uint32_t kImageSize = 0x00C;      // width << 16 | height

constexpr std::uint32_t format7Block(unsigned mode) {
    return kFormat7Blocks + kFormat7BlockStride * mode;
}

// Fixed table areas (absolute addresses).
enum class TableArea { gamma, dac, redGain, greenGain, blueGain };
inline constexpr std::array<TableArea, 5> kTableAreas = {TableArea::gamma, TableArea::dac, TableArea::redGain,
                                                         TableArea::greenGain, TableArea::blueGain};

struct TableLocation {
    std::uint32_t address;
    std::uint32_t quadlets;
};

constexpr TableLocation tableLocation(TableArea area) {
    switch (area) {
        case TableArea::gamma:
            return {0xF0001600, 128};
        case TableArea::dac:
            return {0xF0001800, 128};
        case TableArea::redGain:
            return {0xF0004600, 64};
        case TableArea::greenGain:
            return {0xF0005600, 64};
        case TableArea::blueGain:
            return {0xF0006600, 64};
    }
    return {0, 0};
}

// The IIDC frame rates by their code 0 to 7: 1.875 frames per second doubled code times.
constexpr double framesPerSecond(unsigned rateCode) {
    return 1.875 * static_cast<double>(1u << rateCode);
}
inline constexpr unsigned kRateCodes = 8;

}  // namespace firewell::iidc
