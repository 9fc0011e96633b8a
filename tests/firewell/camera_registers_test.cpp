// The register space of a simulated camera: feature control and inquiry registers, the video and
// format-7 registers with their rules, transmission, memory channels, outputs, own registers and the
// table areas.
#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "camera_registers.h"
#include "firewell_models.h"

namespace firewell {
namespace {

using test::kBase;

// kF7 is the absolute address of format-7 mode 0's register block, so kF7 plus a field offset
// addresses that field directly.
constexpr std::uint32_t kF7 = kBase + iidc::format7Block(0);
constexpr std::uint32_t kCode = 1u << 29;  // one step of a video register's code
// Memory channel numbers sit in the top four bits, so channel n is written as n * kChannel; for
// example, 2 * kChannel is 0x20000000.
constexpr std::uint32_t kChannel = 1u << 28;

class FirewellRegisters : public testing::Test {
protected:
    CameraRegisters camera{test::parsed(test::smallModel())};

    // at and set work relative to kBase, while the format-7 and table tests call camera.read and
    // camera.write with absolute addresses.
    std::uint32_t at(std::uint32_t offset) const { return camera.read(kBase + offset); }
    bool set(std::uint32_t offset, std::uint32_t value) { return camera.write(kBase + offset, value); }
    // Format and mode are separate registers written in this order; after format 7 is set, no
    // format is named until mode 0 follows.
    void chooseFormat7() {
        ASSERT_TRUE(set(iidc::kCurrentVideoFormat, 7 * kCode));
        ASSERT_TRUE(set(iidc::kCurrentVideoMode, 0));
    }
};

TEST_F(FirewellRegisters, FeatureControlKeepsValueAndOfferedSwitchesOnly) {
    EXPECT_EQ(at(0x800), 0x80000080u);  // presence and the factory value
    EXPECT_EQ(at(0x80C), 0x80808080u);
    struct Case {
        std::uint32_t feature;
        std::uint32_t written;
        std::uint32_t read;
    };
    // In every case the presence bit 31 reads back set, and of bits 24 and 25 only the one that is
    // offered survives. For example, 0x03FF00AA keeps bit 24 and the low 0xFF00AA, loses bit 25
    // and gains bit 31, giving 0x81FF00AA.
    for (const Case& c : {
             Case{0x800, 0x03000042, 0x80000042},  // neither switch offered: bits 24, 25 ignored
             Case{0x800, 0x7C000010, 0x80000010},  // bits 26 to 30 ignored
             Case{0x80C, 0x03FF00AA, 0x81FF00AA},  // automatic mode offered, no on/off switch
             Case{0x830, 0x02000001, 0x82000001},  // on/off switch offered
             Case{0x830, 0x00000000, 0x80000000},
         }) {
        SCOPED_TRACE(c.feature);
        EXPECT_TRUE(set(c.feature, c.written));
        EXPECT_EQ(at(c.feature), c.read);
    }
}

TEST_F(FirewellRegisters, AbsentFeatureReadsZeroAndRefusesWrites) {
    EXPECT_EQ(at(0x81C), 0u);
    EXPECT_FALSE(set(0x81C, 5));
    EXPECT_EQ(at(0x81C), 0u);
}

TEST_F(FirewellRegisters, InquiryRegistersAnswerTheModelAndRefuseWrites) {
    struct Case {
        std::uint32_t offset;
        std::uint32_t read;
    };
    // The read after each refused write shows that the inquiry value is left untouched.
    for (const Case& c : {
             Case{0x400, 0x3},         // basic function inquiry
             Case{0x404, 0x90080000},  // brightness (bit 31), white balance (bit 28), trigger (bit 19)
             Case{0x408, 0x0},         // no zoom, pan, tilt or filter
             Case{0x500, 0x800000FF},  // brightness inquiry
             Case{0x50C, 0xA20000FF},  // white balance inquiry
             Case{0x530, 0x84000001},  // trigger inquiry
             Case{0x51C, 0x0},         // shutter: absent
             Case{0x2E0, 0x003C2000},  // mode 0's block as a quadlet offset from 0xF0000000
             Case{0x2E4, 0x0},         // no mode 1
         }) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(at(c.offset), c.read);
        EXPECT_FALSE(set(c.offset, 0x12345678));
        EXPECT_EQ(at(c.offset), c.read);
    }
}

TEST_F(FirewellRegisters, AddressesTheCameraDoesNotAnswer) {
    // Each address lies outside what the camera answers: kBase + 0x802 is not a multiple of four
    // from kBase, 0x1E54 is the quadlet after the own register at 0x1E50, kBase + 0x10000 lies far
    // above and kBase - 4 lies just below.
    for (std::uint32_t address : {kBase + 0x802, kBase + 0x1E54, kBase + 0x10000, 0x12345678u, kBase - 4}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(camera.read(address), 0u);
        EXPECT_FALSE(camera.write(address, 1));
    }
}

TEST_F(FirewellRegisters, OwnRegistersHoldWhatIsWritten) {
    // The own register starts at 5 and afterwards keeps any 32-bit value written, with no bits
    // masked.
    EXPECT_EQ(at(0x1E50), 5u);
    EXPECT_TRUE(set(0x1E50, 0xDEADBEEF));
    EXPECT_EQ(at(0x1E50), 0xDEADBEEFu);
}

TEST_F(FirewellRegisters, OutputsTakeTheModelsLinesAndShowTheInputs) {
    // Writing all ones sets only the two low output bits, giving 0x0503, while the 0x0500 part
    // stays as it was.
    EXPECT_EQ(at(iidc::kOutputs), 0x0500u);
    EXPECT_TRUE(set(iidc::kOutputs, 0xFFFFFFFF));
    EXPECT_EQ(at(iidc::kOutputs), 0x0503u);
}

TEST_F(FirewellRegisters, VideoRegistersKeepTheirCodeAndSelectTheFormat) {
    EXPECT_EQ(camera.currentFormat(), 1u);
    EXPECT_EQ(at(iidc::kCurrentFrameRate), 7 * kCode);
    // Only the code from bit 29 up is kept, so 5 * kCode | 0x1234 reads back as 5 * kCode.
    EXPECT_TRUE(set(iidc::kCurrentVideoMode, 5 * kCode | 0x1234));
    EXPECT_EQ(at(iidc::kCurrentVideoMode), 5 * kCode);
    // Changing only the mode moves currentFormat from 1 to 2.
    EXPECT_EQ(camera.currentFormat(), 2u);
    // One register at a time: format 7 with mode 5 names no format until the mode follows.
    EXPECT_TRUE(set(iidc::kCurrentVideoFormat, 7 * kCode));
    EXPECT_FALSE(camera.currentFormat());
    EXPECT_FALSE(camera.imageGeometry());
    EXPECT_TRUE(set(iidc::kCurrentVideoMode, 0));
    EXPECT_EQ(camera.currentFormat(), 0u);
}

TEST_F(FirewellRegisters, Format7RegistersFollowTheirRules) {
    // Each value reads as width << 16 | height: the sensor is 128 x 64, the unit 8 x 2, the
    // position 8, 4 and the size 64 x 32.
    EXPECT_EQ(camera.read(kF7 + iidc::kMaxImageSize), 0x00800040u);
    EXPECT_EQ(camera.read(kF7 + iidc::kUnitSize), 0x00080002u);
    EXPECT_EQ(camera.read(kF7 + iidc::kImagePosition), 0x00080004u);
    EXPECT_EQ(camera.read(kF7 + iidc::kImageSize), 0x00400020u);
    struct Case {
        std::uint32_t field;
        std::uint32_t horizontal;
        std::uint32_t vertical;
        bool accepted;
    };
    // A position is accepted when each coordinate is a multiple of the 8 x 2 unit and lies inside
    // the sensor by itself, not counting the current size, so 120, 62 passes while 128, 0 fails. A
    // size must be a nonzero multiple of the unit and no larger than 128 x 64, so a width of 136
    // and a height of 3 are refused.
    for (const Case& c : {
             Case{iidc::kImagePosition, 16, 6, true},
             Case{iidc::kImagePosition, 120, 62, true},  // inside the sensor on its own
             Case{iidc::kImagePosition, 12, 6, false},   // left off the unit
             Case{iidc::kImagePosition, 16, 5, false},   // top off the unit
             Case{iidc::kImagePosition, 128, 0, false},  // beyond the sensor
             Case{iidc::kImagePosition, 0, 64, false},
             Case{iidc::kImageSize, 128, 64, true},  // the whole sensor
             Case{iidc::kImageSize, 8, 2, true},     // one unit
             Case{iidc::kImageSize, 0, 2, false},
             Case{iidc::kImageSize, 8, 0, false},
             Case{iidc::kImageSize, 136, 2, false},
             Case{iidc::kImageSize, 8, 3, false},
             Case{iidc::kMaxImageSize, 64, 32, false},  // inquiry registers
             Case{iidc::kUnitSize, 16, 4, false},
         }) {
        SCOPED_TRACE(testing::Message() << c.field << ": " << c.horizontal << " x " << c.vertical);
        const std::uint32_t before = camera.read(kF7 + c.field);
        const std::uint32_t value = c.horizontal << 16 | c.vertical;
        EXPECT_EQ(camera.write(kF7 + c.field, value), c.accepted);
        // A refused write must leave the value read before it, and an accepted write must read
        // back exactly.
        EXPECT_EQ(camera.read(kF7 + c.field), c.accepted ? value : before);
    }
    // No mode 1 on this camera.
    EXPECT_EQ(camera.read(kBase + iidc::format7Block(1) + iidc::kImageSize), 0u);
    // The inquiry at 0x2E4 reads 0 for mode 1, and mode 1's block likewise reads zero and refuses
    // a write.
    EXPECT_FALSE(camera.write(kBase + iidc::format7Block(1) + iidc::kImageSize, 0x00080002));
}

TEST_F(FirewellRegisters, GeometryFollowsFormatAndFormat7Area) {
    // With the starting fixed format the picture is 32 x 16 at 24 bits, so bytes() gives 32 * 16 *
    // 3 = 1536.
    const auto fixed = camera.imageGeometry();
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->width, 32u);
    EXPECT_EQ(fixed->height, 16u);
    EXPECT_EQ(fixed->outputBits, 24u);
    EXPECT_DOUBLE_EQ(fixed->framesPerSecond, 240.0);
    EXPECT_EQ(fixed->bytes(), 32u * 16 * 3);

    chooseFormat7();
    ASSERT_TRUE(camera.imageGeometry());
    EXPECT_EQ(camera.imageGeometry()->left, 8u);
    EXPECT_EQ(camera.imageGeometry()->top, 4u);
    // A position that the current size carries over the sensor's edge gives no picture until the size
    // shrinks to fit.
    ASSERT_TRUE(camera.write(kF7 + iidc::kImagePosition, 72u << 16 | 4));
    EXPECT_FALSE(camera.imageGeometry());
    ASSERT_TRUE(camera.write(kF7 + iidc::kImageSize, 56u << 16 | 32));
    ASSERT_TRUE(camera.imageGeometry());
    EXPECT_EQ(camera.imageGeometry()->left, 72u);
    EXPECT_EQ(camera.imageGeometry()->width, 56u);
}

TEST_F(FirewellRegisters, TransmissionBitAndWhatItLocks) {
    EXPECT_EQ(at(iidc::kTransmission), 0u);
    // setTransmitting drives bit 31 at kTransmission, and a register write there is refused even
    // when it would clear the bit.
    camera.setTransmitting(true);
    EXPECT_EQ(at(iidc::kTransmission), iidc::kBit31);
    EXPECT_FALSE(set(iidc::kTransmission, 0));
    for (std::uint32_t offset :
         {iidc::kCurrentFrameRate, iidc::kCurrentVideoMode, iidc::kCurrentVideoFormat,
          iidc::kCurrentMemoryChannel, iidc::kInitialize, iidc::format7Block(0) + iidc::kImagePosition,
          iidc::format7Block(0) + iidc::kImageSize}) {
        SCOPED_TRACE(offset);
        const std::uint32_t before = at(offset);
        EXPECT_FALSE(set(offset, iidc::kBit31 | 0x00080002));
        EXPECT_EQ(at(offset), before);
    }
    // Feature registers are not among the locked ones, so they still take writes.
    EXPECT_TRUE(set(0x800, 7));  // features change while the camera transmits
    camera.setTransmitting(false);
    EXPECT_EQ(at(iidc::kTransmission), 0u);
    // Once transmission stops, the memory channel register takes writes again.
    EXPECT_TRUE(set(iidc::kCurrentMemoryChannel, kChannel));
}

TEST_F(FirewellRegisters, MemoryChannelsSaveAndLoadSettings) {
    // Channel 1 as the model gives it: format 7, brightness 100.
    ASSERT_TRUE(set(iidc::kCurrentMemoryChannel, 1 * kChannel));
    EXPECT_EQ(at(iidc::kCurrentMemoryChannel), 1 * kChannel);
    // Loading channel 1 brings brightness 100 and format 7, so currentFormat reads 0.
    EXPECT_EQ(at(0x800) & 0xFFFFFF, 100u);
    EXPECT_EQ(camera.currentFormat(), 0u);

    // Everything a channel keeps, saved into channel 2.
    ASSERT_TRUE(set(0x800, 77));
    ASSERT_TRUE(set(0x830, iidc::kFeatureOn));
    ASSERT_TRUE(set(iidc::kOutputs, 2));
    ASSERT_TRUE(set(0x1E50, 9));
    ASSERT_TRUE(camera.write(kF7 + iidc::kImageSize, 0x00100008));
    // The save channel must be chosen before bit 31 in kMemorySave triggers the save, and the
    // trigger register reads 0 again afterwards.
    ASSERT_TRUE(set(iidc::kMemorySaveChannel, 2 * kChannel));
    EXPECT_EQ(at(iidc::kMemorySaveChannel), 2 * kChannel);
    ASSERT_TRUE(set(iidc::kMemorySave, iidc::kBit31));
    EXPECT_EQ(at(iidc::kMemorySave), 0u);

    ASSERT_TRUE(set(iidc::kCurrentMemoryChannel, 0));  // factory settings
    EXPECT_EQ(at(0x800), 0x80000080u);
    EXPECT_EQ(camera.currentFormat(), 1u);
    ASSERT_TRUE(set(iidc::kCurrentMemoryChannel, 2 * kChannel));
    // 77 is 0x4D, so brightness reads 0x8000004D with the presence bit; 0x830 reads presence plus
    // the switch, and the outputs read 0x0500 plus the saved 2.
    EXPECT_EQ(at(0x800), 0x8000004Du);
    EXPECT_EQ(at(0x830), 0x82000000u);
    EXPECT_EQ(at(iidc::kOutputs), 0x0502u);
    EXPECT_EQ(at(0x1E50), 9u);
    EXPECT_EQ(camera.read(kF7 + iidc::kImageSize), 0x00100008u);
    EXPECT_EQ(camera.currentFormat(), 0u);
}

TEST_F(FirewellRegisters, ChannelsBeyondTheCameraAndChannelZeroRefuseSaves) {
    // Channel 4 lies past this camera's channels for both saving and loading, and the refused load
    // leaves channel 0 current.
    EXPECT_FALSE(set(iidc::kMemorySave, iidc::kBit31));  // the save channel is still 0
    EXPECT_FALSE(set(iidc::kMemorySaveChannel, 4 * kChannel));
    EXPECT_FALSE(set(iidc::kCurrentMemoryChannel, 4 * kChannel));
    EXPECT_EQ(at(iidc::kCurrentMemoryChannel), 0u);
    EXPECT_TRUE(set(iidc::kMemorySave, 0));  // no save asked
}

TEST_F(FirewellRegisters, InitializeReturnsToFactorySettingsAndKeepsSavedChannels) {
    ASSERT_TRUE(set(0x800, 33));
    ASSERT_TRUE(set(iidc::kMemorySaveChannel, 3 * kChannel));
    ASSERT_TRUE(set(iidc::kMemorySave, iidc::kBit31));
    ASSERT_TRUE(set(iidc::kCurrentMemoryChannel, 1 * kChannel));
    // Initialize restores the factory feature values and zeroes both channel registers, yet
    // channel 3 still holds the 33 saved before.
    ASSERT_TRUE(set(iidc::kInitialize, iidc::kBit31));
    EXPECT_EQ(at(0x800), 0x80000080u);
    EXPECT_EQ(at(iidc::kCurrentMemoryChannel), 0u);
    EXPECT_EQ(at(iidc::kMemorySaveChannel), 0u);
    ASSERT_TRUE(set(iidc::kCurrentMemoryChannel, 3 * kChannel));
    EXPECT_EQ(at(0x800) & 0xFFFFFF, 33u);
}

TEST_F(FirewellRegisters, TableAreasHoldTheirQuadlets) {
    struct Case {
        iidc::TableArea area;
        std::uint32_t first;
        std::uint32_t quadlets;
    };
    for (const Case& c :
         {Case{iidc::TableArea::gamma, 0xF0001600, 128}, Case{iidc::TableArea::dac, 0xF0001800, 128},
          Case{iidc::TableArea::redGain, 0xF0004600, 64}, Case{iidc::TableArea::greenGain, 0xF0005600, 64},
          Case{iidc::TableArea::blueGain, 0xF0006600, 64}}) {
        SCOPED_TRACE(c.first);
        // For gamma, last is 0xF0001600 + 4 * 127 = 0xF00017FC, the final quadlet of the area.
        const std::uint32_t last = c.first + 4 * (c.quadlets - 1);
        EXPECT_TRUE(camera.write(c.first, 0x01020304));
        EXPECT_TRUE(camera.write(last, 0xA0B0C0D0));
        EXPECT_EQ(camera.read(c.first), 0x01020304u);
        EXPECT_EQ(camera.read(last), 0xA0B0C0D0u);
        // tableBytes lays out each quadlet most significant byte first, so 0x01020304 becomes 1,
        // 2, 3, 4.
        const std::vector<std::uint8_t> bytes = camera.tableBytes(c.area);
        ASSERT_EQ(bytes.size(), 4u * c.quadlets);
        EXPECT_EQ((std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4)),
                  (std::vector<std::uint8_t>{1, 2, 3, 4}));
        EXPECT_EQ((std::vector<std::uint8_t>(bytes.end() - 4, bytes.end())),
                  (std::vector<std::uint8_t>{0xA0, 0xB0, 0xC0, 0xD0}));
    }
    // Just past the colour gain areas lies nothing.
    EXPECT_FALSE(camera.write(0xF0004700, 1));
    EXPECT_FALSE(camera.write(0xF0001A00, 1));
}

}  // namespace
}  // namespace firewell
