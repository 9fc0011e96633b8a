/*
 * Maps camera features onto IIDC register offsets and converts between a feature's value and its
 * register word. readOffset and writeOffset pick the register: the colour gains share the
 * white-balance register, the signal lines share the signal-state register, and any other feature
 * uses its own number as offset. featureWord merges a new value into the current content for a
 * read-modify-write, and featureValue takes a value out of content. Both dispatch on the same
 * feature classes, so a gain or signal write leaves the neighbouring fields as they were.
 */
#include "firewire_registers.h"

namespace optiport::firewire {
namespace {

// Bit position of a colour's 8 bits in the white-balance word.
unsigned colourShift(std::uint32_t feature) {
    // Red takes bits 16 to 23 and green bits 8 to 15; blue and any other feature take bits 0 to 7.
    switch (feature) {
        case kRed:
            return 16;
        case kGreen:
            return 8;
        default:
            return 0;
    }
}

bool isReadSignal(std::uint32_t feature) {
    return feature >= kSignals && feature <= kSignals + 15;
}
bool isWrittenSignal(std::uint32_t feature) {
    return feature >= kSignals && feature <= kSignals + 7;
}
bool isWholeWord(std::uint32_t feature) {
    return feature == kCommandDelay || feature == kCommandExposure;
}

}  // namespace

bool isColourGain(std::uint32_t feature) {
    return feature == kRed || feature == kGreen || feature == kBlue;
}

// Any feature other than red or green gets the third area, so this does not check that the feature
// is a gain.
std::uint32_t colourTableArea(std::uint32_t feature) {
    switch (feature) {
        case kRed:
            return 0xF0004600;
        case kGreen:
            return 0xF0005600;
        default:
            return 0xF0006600;
    }
}

std::uint32_t readOffset(std::uint32_t feature) {
    if (isColourGain(feature)) {
        return kWhiteBalance;
    }
    return isReadSignal(feature) ? kSignalStates : feature;
}

std::uint32_t writeOffset(std::uint32_t feature) {
    if (isColourGain(feature)) {
        return kWhiteBalance;
    }
    return isWrittenSignal(feature) ? kSignalStates : feature;
}

std::uint32_t featureWord(std::uint32_t feature, std::uint32_t current, std::uint32_t value) {
    // The two command words and features at 0x5000 or above replace the whole register.
    if (isWholeWord(feature) || feature >= 0x5000) {
        return value;
    }
    if (isColourGain(feature)) {
        const unsigned shift = colourShift(feature);
        // Example: green with current 0x00123456 and value 0x1FF masks the value to 0xFF and gives
        // 0x0012FF56.
        return (current & ~(0xFFu << shift)) | ((value & 0xFFu) << shift);
    }
    if (isWrittenSignal(feature)) {
        const std::uint32_t bit = 1u << (feature - kSignals);
        const std::uint32_t kept = current & 0xFF0000FFu & ~bit;
        return value != 0 ? kept | bit : kept;
    }
    // The top byte, which holds the on/off bit 25 and auto bit 24, is kept; the value fills the
    // low 24 bits.
    return (current & 0xFF000000u) | (value & 0x00FFFFFFu);
}

std::uint32_t featureValue(std::uint32_t feature, std::uint32_t content) {
    if (feature == kTransmission) {
        return content >> 31;
    }
    if (feature == kSaveChannel || feature == kMemoryChannel) {
        return content >> 28;
    }
    if (isColourGain(feature)) {
        return (content >> colourShift(feature)) & 0xFFu;
    }
    if (isReadSignal(feature)) {
        return (content >> (feature - kSignals)) & 1u;
    }
    if (isWholeWord(feature)) {
        return content;
    }
    return content & 0x00FFFFFFu;
}

// Only the low bit of value counts, so a value of 2 clears the bit.
std::uint32_t withSwitch(std::uint32_t content, std::uint32_t bit, std::uint32_t value) {
    return (value & 1u) != 0 ? content | bit : content & ~bit;
}

}  // namespace optiport::firewire
