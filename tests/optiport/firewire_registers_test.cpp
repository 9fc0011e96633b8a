// The IIDC register arithmetic: where each feature lives, which word a write makes and what a read
// takes out.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/firewire_registers.h"

namespace {

using namespace optiport::firewire;

struct Location {
    std::uint32_t feature;
    std::uint32_t read;
    std::uint32_t written;
};

// The three colour gains 0x80D to 0x80F read and write the shared word at 0x80C. Features 0x1E00
// to 0x1E07 read and write at 0x1E14. Features 0x1E08 to 0x1E0F read at 0x1E14 but write at their
// own offset. 0x800, 0x1E10 and 0x1E50 map to themselves both ways.
TEST(FirewireRegisters, FeaturesLiveAtTheirOffsetsExceptColourGainsAndSignalLines) {
    const Location cases[] = {
        {0x800, 0x800, 0x800},    {0x80D, 0x80C, 0x80C},    {0x80E, 0x80C, 0x80C},
        {0x80F, 0x80C, 0x80C},    {0x1E00, 0x1E14, 0x1E14}, {0x1E07, 0x1E14, 0x1E14},
        {0x1E08, 0x1E14, 0x1E08}, {0x1E0F, 0x1E14, 0x1E0F}, {0x1E10, 0x1E10, 0x1E10},
        {0x1E50, 0x1E50, 0x1E50},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readOffset(c.feature), c.read) << std::hex << c.feature;
        EXPECT_EQ(writeOffset(c.feature), c.written) << std::hex << c.feature;
    }
}

// One case: the register's content before the write (current), the requested value, and the word
// featureWord is expected to build from them.
struct Write {
    std::uint32_t feature;
    std::uint32_t current;
    std::uint32_t value;
    std::uint32_t word;
};

TEST(FirewireRegisters, WrittenWordsKeepWhatTheFeatureDoesNotOwn) {
    // The value is masked to the feature's width before it is placed. For red, 0x1AB keeps only
    // 0xAB, which lands in bits 16-23: 0x82112233 becomes 0x82AB2233.
    const Write cases[] = {
        {0x800, 0xC2000010, 0xFF123456, 0xC2123456},   // bits 24-31 kept, value in 0-23
        {0x80D, 0x82112233, 0x1AB, 0x82AB2233},        // red: bits 16-23, others kept
        {0x80E, 0x82112233, 0x44, 0x82114433},         // green: bits 8-15
        {0x80F, 0x82112233, 0x55, 0x82112255},         // blue: bits 0-7
        {0x1E02, 0xAB00FF0B, 1, 0xAB00000F},           // bit 2 set, bits 8-23 cleared
        {0x1E00, 0xAB00FF0F, 0, 0xAB00000E},           // bit 0 cleared
        {0x1E50, 0xFFFFFFFF, 0x12345678, 0x12345678},  // whole word
        {0x5000, 0xFFFFFFFF, 0x00000001, 0x00000001},  // beyond the feature range: the value as is
    };
    for (const auto& c : cases) {
        EXPECT_EQ(featureWord(c.feature, c.current, c.value), c.word)
            << std::hex << c.feature << " " << c.current;
    }
}

// One case: the raw register content and what featureValue is expected to take out of it for that
// feature.
struct Read {
    std::uint32_t feature;
    std::uint32_t content;
    std::uint32_t value;
};

TEST(FirewireRegisters, ReadValuesTakeTheFeaturesBits) {
    // 0x614 takes bit 31 alone. 0x620 and 0x624 take the top four bits, so 0xF0000001 gives 15.
    // 0x1E00+n takes bit n, so 0x1E0F tests bit 15 (0x8000). 0x81C keeps bits 0-23.
    const Read cases[] = {
        {0x614, 0x80000000, 1},    {0x614, 0x7FFFFFFF, 0},           {0x620, 0x30000000, 3},
        {0x624, 0xF0000001, 15},   {0x80D, 0x00ABCDEF, 0xAB},        {0x80E, 0x00ABCDEF, 0xCD},
        {0x80F, 0x00ABCDEF, 0xEF}, {0x1E00, 0x00000001, 1},          {0x1E0F, 0x00008000, 1},
        {0x1E03, 0xFFFFFFF7, 0},   {0x1E54, 0xDEADBEEF, 0xDEADBEEF}, {0x81C, 0xC3000123, 0x000123},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(featureValue(c.feature, c.content), c.value) << std::hex << c.feature << " " << c.content;
    }
}

// Only the low bit of the value counts, so 2 clears the switch. Going by these words, kOnOffBit is
// 0x02000000 and kAutoBit is 0x01000000: 0x83000000 with kOnOffBit cleared is 0x81000000.
TEST(FirewireRegisters, SwitchesSetOnlyTheirBitFromTheValuesLowBit) {
    EXPECT_EQ(withSwitch(0x80000000, kOnOffBit, 1), 0x82000000u);
    EXPECT_EQ(withSwitch(0x83000000, kOnOffBit, 2), 0x81000000u);
    EXPECT_EQ(withSwitch(0x80000000, kAutoBit, 3), 0x81000000u);
}

}  // namespace
