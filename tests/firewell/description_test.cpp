// The description block: every field at its byte offset, filled from the camera's registers, and the
// bytes no field names left as they were.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "description.h"
#include "firewell_models.h"
#include "simulated_camera.h"

namespace firewell {
namespace {

using test::kBase;

// Fixture whose tests each start from a block that SetUp has already described once; describe()
// can be called again after register writes to see the block follow them.
class FirewellDescription : public testing::Test {
protected:
    SimulatedCamera camera{test::parsed(test::smallModel()), "Test IIDC camera #1", 0xFFC1, 0};
    // Every byte starts as 0xEE, so any word that describe() does not write still reads
    // 0xEEEEEEEE; LeavesUnnamedBytesAlone relies on this.
    std::vector<std::uint8_t> block = std::vector<std::uint8_t>(description::kSize, 0xEE);

    void SetUp() override { describe(); }
    // The register base is planted in the block before every call, because the camera reads it
    // from there. The fields at 2388, 2392 and 2556 are that base plus fixed offsets, and the case
    // at 2352 checks that it survives the call.
    void describe() {
        std::memcpy(block.data() + description::kRegisterBase, &kBase, 4);
        camera.describe(block.data());
    }
    // Copies four bytes in host order, so any offset can be read whatever its alignment, and
    // values compare directly with host-order constants.
    std::uint32_t word(std::size_t offset) const {
        std::uint32_t value = 0;
        std::memcpy(&value, block.data() + offset, 4);
        return value;
    }
    // Reads the NUL-terminated text that starts at offset, so describe() must have written a
    // terminator inside the block.
    std::string text(std::size_t offset) const {
        return reinterpret_cast<const char*>(block.data() + offset);
    }
};

// Format records start at 12 and lie 92 bytes apart, so format 2's record begins at 12 + 184. The
// format, mode and rate words keep their value in the top three bits: format 7 is 7 << 29 =
// 0xE0000000, mode 5 is 0xA0000000, and 240/s has rate code 7. Size words pair two halves:
// 0x00800040 is 128 wide and 64 high. Feature presence sets bit 31 minus the feature's index:
// 0x800 (index 0), 0x80C (3) and 0x830 (12) give bits 31, 28 and 19, which is 0x90080000. Inquiry
// words sit at 2888 plus four times the index.
TEST_F(FirewellDescription, FieldsAtTheirOffsets) {
    struct Case {
        std::size_t offset;
        std::uint32_t value;
        const char* field;
    };
    for (const Case& c : {
             Case{4, 3, "format count"},
             Case{8, 1, "current format"},
             Case{12 + 52, 0xE0000000, "format 0: format register (format 7)"},
             Case{12 + 56, 0x00000000, "format 0: mode register"},
             Case{12 + 64, 0xE0000000, "format 0: frame-rate register (240/s)"},
             Case{12 + 68, 32, "format 0: height"},
             Case{12 + 72, 64, "format 0: width"},
             Case{12 + 76, 8, "format 0: transfer bits"},
             Case{12 + 80, 24, "format 0: output bits"},
             Case{12 + 84, 1, "format 0: pixel code"},
             Case{12 + 184 + 52, 0x00000000, "format 2: format register"},
             Case{12 + 184 + 56, 0xA0000000, "format 2: mode register (mode 5)"},
             Case{12 + 184 + 68, 16, "format 2: height"},
             Case{12 + 184 + 72, 32, "format 2: width"},
             Case{12 + 184 + 76, 16, "format 2: transfer bits"},
             Case{12 + 184 + 80, 8, "format 2: output bits"},
             Case{12 + 184 + 84, 12, "format 2: pixel code"},
             Case{1484, 7, "firmware version"},
             Case{2000, 0x00800040, "mode 0: maximum size"},
             Case{2004, 0x00080002, "mode 0: unit size"},
             Case{2008, 0x00080004, "mode 0: image position"},
             Case{2012, 0x00400020, "mode 0: image size"},
             Case{2352, kBase, "register base (the caller's)"},
             Case{2388, kBase + 0x8008, "mode 0: image position register"},
             Case{2392, kBase + 0x800C, "mode 0: image size register"},
             Case{2556, kBase + 0x624, "current memory channel register"},
             Case{2868, 0x80000000, "current video mode (mode 4)"},
             Case{2876, 0x3, "basic function inquiry"},
             Case{2880, 0x90080000, "feature presence, high"},
             Case{2884, 0x0, "feature presence, low"},
             Case{2888, 0x800000FF, "inquiry 0x800"},
             Case{2888 + 4, 0x0, "inquiry 0x804 (absent)"},
             Case{2888 + 12, 0xA20000FF, "inquiry 0x80C"},
             Case{2888 + 48, 0x84000001, "inquiry 0x830"},
             Case{2888 + 64, 0x0, "inquiry 0x88C (absent)"},
         }) {
        // Names the field in any failure message from this iteration, since all the cases share
        // one EXPECT.
        SCOPED_TRACE(c.field);
        EXPECT_EQ(word(c.offset), c.value);
    }
    EXPECT_EQ(text(12), "64 x 32 Format 7");
    EXPECT_EQ(text(12 + 92), "32 x 16 RGB");
    // The 255 bytes at 1488 must equal the camera's descriptor, and the vendor text follows
    // directly at 1488 + 255 = 1743.
    EXPECT_EQ(0, std::memcmp(block.data() + 1488, camera.descriptor().data(), 255));
    EXPECT_EQ(text(1743), "Test vendor");
}

// These offsets fall in gaps between named fields, for example 12 + 60 between the mode and
// frame-rate words and 12 + 88 just before format 1's name at 12 + 92. Each must still read the
// fill pattern.
TEST_F(FirewellDescription, LeavesUnnamedBytesAlone) {
    for (std::size_t offset : {std::size_t{0}, std::size_t{12 + 60}, std::size_t{12 + 88}, std::size_t{2016},
                               std::size_t{2044}, std::size_t{2356}, std::size_t{2396}, std::size_t{2404},
                               std::size_t{2560}, std::size_t{2872}, std::size_t{2956}, std::size_t{2960}}) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(word(offset), 0xEEEEEEEEu);
    }
}

// Sets image size 0x00100008 (width 16, height 8), position 0x00200010 (left 32, top 16) and mode
// 5 << 29. The mode now matches format 2 (format 0 mode 5), and format 7's record reports the new
// size instead of the model's 64 x 32.
TEST_F(FirewellDescription, FollowsTheRegisters) {
    ASSERT_TRUE(camera.writeRegister(kBase + 0x800C, 0x00100008));
    ASSERT_TRUE(camera.writeRegister(kBase + 0x8008, 0x00200010));
    ASSERT_TRUE(camera.writeRegister(kBase + 0x604, 5u << 29));
    describe();
    EXPECT_EQ(word(8), 2u);              // current format: 32 x 16 grey
    EXPECT_EQ(word(2868), 0xA0000000u);  // mode 5
    EXPECT_EQ(word(12 + 68), 8u);        // format 7's current height
    EXPECT_EQ(word(12 + 72), 16u);       // and width
    EXPECT_EQ(word(2008), 0x00200010u);
    EXPECT_EQ(word(2012), 0x00100008u);
    // Registers that name none of the formats give current format 0.
    ASSERT_TRUE(camera.writeRegister(kBase + 0x608, 3u << 29));
    // With 3 << 29 in 0x608 and mode 5 still in 0x604, no entry of the model's format list
    // matches, so word 8 falls back to 0.
    describe();
    EXPECT_EQ(word(8), 0u);
}

}  // namespace
}  // namespace firewell
