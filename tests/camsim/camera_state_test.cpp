// The camera's answers to driver requests, without sockets.
#include "camsim/camera_state.h"

#include <gtest/gtest.h>

#include "camsim/flash_content.h"

#include "camsim_requests.h"

namespace camsim {
namespace {

using platform::kIoctlReadReply;
using platform::kIoctlWriteCommand;
using test::Bytes;
using test::commandInput;
using test::flashInput;
using test::flashWriteInput;
using test::PrintTo;
using test::replyInput;
using test::setValueInput;
using test::tableHeaderInput;
using test::valueReadInput;

// Every field gets a distinct value, so each test can tell which field a reply came from. The
// model code and serial reappear as identification bytes 3 to 7.
Model testModel() {
    Model model;
    model.name = "test camera";
    model.modelCode = 0x0A13;
    model.serial = 0x123456;
    model.firmwareVersion = 3;
    // The status command (code 100) answers this as 1, 2, 3, 4, which is how the tests see that
    // the status is high byte first.
    model.statusWord = 0x01020304;
    // A value read of 0x1E08 returns these lines in bits 8 to 15, so its reply bytes are 0x00,
    // 0x5A.
    model.inputSignals = 0x5A;
    // Register reads answer high byte first: register 0x01 reads as 0x01, 0x30, and register 0x20
    // reads as 0xBE, 0xEF.
    model.registers = {{0x01, 0x0130}, {0x20, 0xBEEF}};
    // Value reads answer low byte first, so feature 0x828 reads as 0x44, 0x33, 0x22, 0x11.
    model.features = {{0x828, 0x11223344}};
    // Offsets 0x00 and 0x08 lie on either side of the model code and serial at 3 to 7 without
    // overlapping them. 0xFF is the highest offset one byte can name.
    model.identificationBytes = {{0x00, 0xA0}, {0x08, 0xA8}, {0xFF, 0xAF}};
    return model;
}

Bytes padded(Bytes prefix) {
    // Every reply read is compared as a whole kReplySize block with zeros after the data. Any byte
    // left over from an earlier answer therefore makes the comparison fail.
    prefix.resize(kReplySize, 0);
    return prefix;
}

class CameraStateTest : public ::testing::Test {
protected:
    // Command writes offer no output room. A done write never returns output, as the reply cases
    // assert.
    Response write(const Bytes& input, ConnectionState& on) {
        return handleRequest(camera, on, kIoctlWriteCommand, input, 0);
    }
    Response write(const Bytes& input) { return write(input, connection); }
    Bytes reply(ConnectionState& on) {
        // The read offers exactly kReplySize bytes of room. EXPECT rather than ASSERT lets the
        // caller still compare the output, so a failed read fails both checks.
        Response read = handleRequest(camera, on, kIoctlReadReply, replyInput(), kReplySize);
        EXPECT_TRUE(read.done);
        return read.output;
    }
    Bytes reply() { return reply(connection); }

    // model is declared before camera, so it is set when initialCameraState reads it. Tests that
    // change model afterwards must rebuild camera.
    Model model = testModel();
    CameraState camera = initialCameraState(model);
    ConnectionState connection;
};

// Only the bytes set below may differ from zero. They are the model code 0x0A13 high byte first at
// 3 and 4, the serial 0x123456 at 5 to 7, and the model's extra bytes at their offsets.
TEST(IdentificationMemory, HoldsModelCodeSerialAndExtraBytes) {
    auto memory = identificationMemory(testModel());
    std::array<std::uint8_t, kIdentificationMemorySize> expected{};
    expected[0x00] = 0xA0;
    expected[3] = 0x0A;
    expected[4] = 0x13;
    expected[5] = 0x12;
    expected[6] = 0x34;
    expected[7] = 0x56;
    expected[0x08] = 0xA8;
    expected[0xFF] = 0xAF;
    EXPECT_EQ(memory, expected);
}

struct ReplyCase {
    const char* name;
    Bytes input;
    Bytes expectedReply;  // the whole 64 bytes a reply read gives afterwards
};

class CommandReplyTest : public CameraStateTest, public ::testing::WithParamInterface<ReplyCase> {};

// A case passes when the command write is done with no output and a reply read on the same
// connection then gives the whole expected block.
TEST_P(CommandReplyTest, WriteIsDoneAndReplyReadAnswersIt) {
    Response written = write(GetParam().input);
    EXPECT_TRUE(written.done);
    EXPECT_TRUE(written.output.empty());
    EXPECT_EQ(reply(), GetParam().expectedReply);
}

// The bytes a flash read of `count` at `offset` answers on a new camera of the test model.
Bytes flashFrom(std::uint32_t block, std::size_t offset, std::size_t count) {
    // A fresh image is built each time, so expectations never include writes made by the test
    // under check.
    FlashImage image = initialFlashImage(testModel());
    // Bytes offset to offset + count of the block are sliced out. Callers keep that range inside
    // the block, since no clipping happens here.
    Bytes reply(image[block].begin() + static_cast<std::ptrdiff_t>(offset),
                image[block].begin() + static_cast<std::ptrdiff_t>(offset + count));
    return padded(reply);
}

// Unlike flashFrom, this clips at the end of the identification memory and leaves the rest zero.
// That matches a read that runs past the end, such as 64 bytes from 0xF0.
Bytes identificationFrom(std::size_t offset, std::size_t count) {
    auto memory = identificationMemory(testModel());
    Bytes bytes(kReplySize, 0);
    for (std::size_t i = 0; i < count && offset + i < memory.size(); ++i) {
        bytes[i] = memory[offset + i];
    }
    return bytes;
}

// In these commands the first byte selects a device or flash block and the second is the code: 9
// reads a register of device 0x7A, 11 reads identification from a 16-bit offset (high byte first)
// for a count, 12 reads a value, 100 reads the status, and 8 sets a value. Commands without an
// answer, unset registers and unknown codes all leave 64 zero bytes to read.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandReplyTest,
    ::testing::Values(
        ReplyCase{"I2cReadOfModelRegister", commandInput({0x7A, 9, 0x01}), padded({0x01, 0x30})},
        ReplyCase{"I2cReadOfUnsetRegister", commandInput({0x7A, 9, 0x02}), padded({})},
        ReplyCase{"IdentificationFromStart", commandInput({0, 11, 0, 0, 64}), identificationFrom(0, 64)},
        ReplyCase{"IdentificationSecondBlock", commandInput({0, 11, 0, 64, 64}), identificationFrom(64, 64)},
        ReplyCase{"IdentificationRunningPastTheEnd", commandInput({0, 11, 0, 0xF0, 64}),
                  identificationFrom(0xF0, 64)},
        ReplyCase{"IdentificationBeyondTheEnd", commandInput({0, 11, 0x01, 0x00, 64}), padded({})},
        ReplyCase{"IdentificationShortCount", commandInput({0, 11, 0, 0, 6}), identificationFrom(0, 6)},
        ReplyCase{"ValueReadOfModelFeatureIsLittleEndian", valueReadInput(0x828),
                  padded({0x44, 0x33, 0x22, 0x11})},
        ReplyCase{"ValueReadWithLengthWordFour", commandInput({0, 12, 0x08, 0x28}),
                  padded({0x44, 0x33, 0x22, 0x11})},
        ReplyCase{"ValueReadOfUnsetFeature", valueReadInput(0x880), padded({})},
        ReplyCase{"InputSignalsInBitsEightToFifteen", valueReadInput(0x1E08), padded({0x00, 0x5A})},
        ReplyCase{"StatusIsBigEndian", commandInput({0, 100}), padded({0x01, 0x02, 0x03, 0x04})},
        ReplyCase{"SetValueHasNoReply", commandInput({0, 8, 0x08, 0x00, 0x00, 0x80, 0, 0}), padded({})},
        ReplyCase{"UnknownCommandIsAcceptedWithoutReply", commandInput({0, 0x33, 1, 2}), padded({})},
        ReplyCase{"FlashReadOfTheRecordStart", flashInput(0, 3, 0, 64), flashFrom(0, 0, 64)},
        ReplyCase{"FlashReadOfTheCameraName", flashInput(0, 3, 1408, 64), flashFrom(0, 1408, 64)},
        ReplyCase{"FlashReadOfThePresets", flashInput(1, 3, 64, 64), flashFrom(1, 64, 64)},
        ReplyCase{"FlashReadOfTheLastBytes", flashInput(2, 3, kFlashBlockSize - 64, 64),
                  flashFrom(2, kFlashBlockSize - 64, 64)},
        ReplyCase{"FlashReadShortCount", flashInput(0, 3, 0, 5), flashFrom(0, 0, 5)},
        ReplyCase{"FlashStatusOfReadyBlockIsItsNumber", flashInput(2, 0), padded({0, 2})},
        ReplyCase{"FlashEraseHasNoReply", flashInput(2, 1), padded({})}),
    test::caseName<ReplyCase>);

// outputCapacity is the output room offered. Reply reads get 64, except in the case that tests 63,
// so that only the named defect can cause the failure.
struct FailureCase {
    const char* name;
    std::uint32_t code;
    Bytes input;
    std::uint32_t outputCapacity;
};

class FailedRequestTest : public CameraStateTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedRequestTest, FailsWithoutOutputOrStateChange) {
    // A reply is pending before the failure: a failed command must not leave it readable.
    ASSERT_TRUE(write(commandInput({0, 100})).done);
    // The full copy is taken after the status write, so each part of the state can be compared
    // with what it was just before the failed request.
    CameraState before = camera;
    Response response =
        handleRequest(camera, connection, GetParam().code, GetParam().input, GetParam().outputCapacity);
    EXPECT_FALSE(response.done);
    EXPECT_TRUE(response.output.empty());
    EXPECT_EQ(camera.registers, before.registers);
    EXPECT_EQ(camera.featureValues, before.featureValues);
    EXPECT_EQ(camera.fifoResets, before.fifoResets);
    EXPECT_EQ(camera.flash.image(), before.flash.image());
    EXPECT_EQ(camera.currentFormat, before.currentFormat);
    EXPECT_EQ(camera.tables, before.tables);
    // This is checked against zero rather than the copy: a failure must not leave the camera
    // waiting for table bytes.
    EXPECT_EQ(camera.tableBytesDue, 0u);
    EXPECT_EQ(camera.stream, before.stream);
    // Only command writes read the reply back here. The zeros in place of 1, 2, 3, 4 show that the
    // pending status answer was dropped.
    if (GetParam().code == kIoctlWriteCommand) {
        EXPECT_EQ(reply(), padded({}));
    }
}

// Requests that must fail include register traffic to any device but 0x7A, counts above 64, and a
// length word (commandInput's second argument) that disagrees with the data. Also included are
// requests on the wrong pipe (the third argument), flash block 3, and unknown formats.
// kFlashBlockSize - 63 with count 64 runs exactly one byte past the block, while the reply case at
// kFlashBlockSize - 64 ends on its last byte.
INSTANTIATE_TEST_SUITE_P(
    Malformed, FailedRequestTest,
    ::testing::Values(
        FailureCase{"I2cWriteToOtherDevice", kIoctlWriteCommand, commandInput({0x50, 7, 0x01, 0x12, 0x34}),
                    0},
        FailureCase{"I2cReadFromOtherDevice", kIoctlWriteCommand, commandInput({0x50, 9, 0x01}), 0},
        FailureCase{"I2cByteWriteToOtherDevice", kIoctlWriteCommand, commandInput({0x00, 10, 0x01, 0x12}), 0},
        FailureCase{"IdentificationCountAboveReplySize", kIoctlWriteCommand, commandInput({0, 11, 0, 0, 65}),
                    0},
        FailureCase{"CommandOnReplyPipe", kIoctlWriteCommand, commandInput({0, 5, 1}, -1, 1), 0},
        FailureCase{"LengthWordAboveData", kIoctlWriteCommand, commandInput({0, 5, 1}, 4), 0},
        FailureCase{"LengthWordBelowData", kIoctlWriteCommand, commandInput({0x7A, 7, 0x01, 0x12, 0x34}, 4),
                    0},
        FailureCase{"LengthWordThreeForOtherCode", kIoctlWriteCommand, commandInput({0x7A, 9, 0x01, 0}, 3),
                    0},
        FailureCase{"ValueReadWithThreeDataBytes", kIoctlWriteCommand, commandInput({0, 12, 0x08}, 3), 0},
        FailureCase{"I2cWriteTooShort", kIoctlWriteCommand, commandInput({0x7A, 7, 0x01, 0x12}), 0},
        FailureCase{"SetValueTooShort", kIoctlWriteCommand, commandInput({0, 8, 0x08, 0x00, 0x00, 0x80}), 0},
        FailureCase{"NoCommandCode", kIoctlWriteCommand, commandInput({0}), 0},
        FailureCase{"NoPipeHeader", kIoctlWriteCommand, Bytes{0, 0, 0, 0}, 0},
        FailureCase{"ReplyReadOnCommandPipe", kIoctlReadReply, replyInput(0), 64},
        FailureCase{"ReplyReadOfOtherLength", kIoctlReadReply, replyInput(1, 32), 64},
        FailureCase{"ReplyReadWithTooLittleRoom", kIoctlReadReply, replyInput(), 63},
        FailureCase{"ReplyReadWithDataAfterHeader", kIoctlReadReply, commandInput({1}, 64, 1), 64},
        FailureCase{"StreamStartOnTheCommandPipe", platform::kIoctlStartStream,
                    test::streamRequestInput(64, 36, 1, 1, 1, 0), 0},
        FailureCase{"VideoReadIsTheServers", platform::kIoctlReadVideo, Bytes{}, 4096},
        FailureCase{"UnknownControlCode", 0x222000, commandInput({0, 100}), 64},
        FailureCase{"FlashReadPastTheEnd", kIoctlWriteCommand, flashInput(0, 3, kFlashBlockSize - 63, 64), 0},
        FailureCase{"FlashReadCountAboveReplySize", kIoctlWriteCommand, flashInput(0, 3, 0, 65), 0},
        FailureCase{"FlashReadOfBlockThree", kIoctlWriteCommand, flashInput(3, 3, 0, 64), 0},
        FailureCase{"FlashEraseOfBlockThree", kIoctlWriteCommand, flashInput(3, 1), 0},
        FailureCase{"FlashStatusOfBlockThree", kIoctlWriteCommand, flashInput(3, 0), 0},
        FailureCase{"FlashWriteOfBlockThree", kIoctlWriteCommand, commandInput({3, 2, 0, 0, 1, 0}), 0},
        FailureCase{"FlashWriteCountAbove51", kIoctlWriteCommand, flashWriteInput(1, 0, Bytes(52, 0)), 0},
        FailureCase{"FlashWriteShorterThanCount", kIoctlWriteCommand, commandInput({1, 2, 0, 0, 3, 0, 0}), 0},
        FailureCase{"FlashWriteLongerThanCount", kIoctlWriteCommand, commandInput({1, 2, 0, 0, 1, 0, 0}), 0},
        FailureCase{"FlashWritePastTheEnd", kIoctlWriteCommand, commandInput({1, 2, 0x41, 0xFF, 2, 0, 0}), 0},
        FailureCase{"FlashCommandTooShort", kIoctlWriteCommand, commandInput({0, 3, 0, 0}), 0},
        FailureCase{"FormatTheCameraDoesNotHave", kIoctlWriteCommand, setValueInput(0x1FF, 0), 0},
        FailureCase{"TableDataWithoutAHeader", kIoctlWriteCommand, commandInput(Bytes(64, 0)), 0},
        FailureCase{"HeaderOfATableTheCameraDoesNotHave", kIoctlWriteCommand, tableHeaderInput(5), 0},
        FailureCase{"HeaderNamingTwoTables", kIoctlWriteCommand, commandInput({1, 6, 3, 0xFF, 0xFF}), 0},
        FailureCase{"HeaderWithoutItsFill", kIoctlWriteCommand, commandInput({1, 6, 1, 0xFF, 0x00}), 0},
        FailureCase{"HeaderTooLong", kIoctlWriteCommand, commandInput({1, 6, 1, 0xFF, 0xFF, 0}), 0},
        FailureCase{"HeaderTooShort", kIoctlWriteCommand, commandInput({1, 6, 1, 0xFF}), 0}),
    test::caseName<FailureCase>);

// The library's sequence: erase, poll, 51-byte chunks and a final short one (here empty), then 64-byte
// reads; the flash belongs to the camera, so another connection reads what this one wrote.
TEST_F(CameraStateTest, FlashWrittenInChunksIsReadBackFromAnyConnection) {
    // The 102 bytes hold the values 1 to 102, which fill exactly two 51-byte chunks.
    Bytes data(102);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i + 1);
    }
    // The block is erased before writing. The following poll answers 0, 1 because a ready block
    // reports its own number.
    ASSERT_TRUE(write(flashInput(1, 1)).done);
    ASSERT_TRUE(write(flashInput(1, 0)).done);
    ASSERT_EQ(reply(), padded({0, 1}));
    ASSERT_TRUE(write(flashWriteInput(1, 0, Bytes(data.begin(), data.begin() + 51))).done);
    ASSERT_TRUE(write(flashWriteInput(1, 51, Bytes(data.begin() + 51, data.end()))).done);
    // The empty closing chunk at offset 102 must be accepted as done.
    ASSERT_TRUE(write(flashWriteInput(1, 102, {})).done);

    ConnectionState other;
    Bytes read;
    // The two 64-byte reads cover bytes 0 to 127 through the other connection, which never took
    // part in writing.
    for (std::uint16_t offset : {std::uint16_t{0}, std::uint16_t{64}}) {
        ASSERT_TRUE(write(flashInput(1, 3, offset, 64), other).done);
        Bytes chunk = reply(other);
        read.insert(read.end(), chunk.begin(), chunk.end());
    }
    Bytes expected = data;
    // Bytes 102 to 127 were erased and never written, so they read as the erased value.
    expected.resize(128, kErasedFlashByte);
    EXPECT_EQ(read, expected);
}

TEST_F(CameraStateTest, FlashEraseFaultsShowInTheStatusPoll) {
    // The next erase stays busy for two polls, each answering 0x80. The third poll then shows
    // ready.
    camera.flash.holdNextEraseBusy(2);
    ASSERT_TRUE(write(flashInput(0, 1)).done);
    for (int poll = 0; poll < 2; ++poll) {
        ASSERT_TRUE(write(flashInput(0, 0)).done);
        EXPECT_EQ(reply(), padded({0, 0x80}));
    }
    ASSERT_TRUE(write(flashInput(0, 0)).done);
    // Ready reports the block number, which for block 0 is 0.
    EXPECT_EQ(reply(), padded({0, 0}));

    // A failed erase makes the poll answer 0x20 instead of the block number 2.
    camera.flash.failNextErase();
    ASSERT_TRUE(write(flashInput(2, 1)).done);
    ASSERT_TRUE(write(flashInput(2, 0)).done);
    EXPECT_EQ(reply(), padded({0, 0x20}));
}

TEST_F(CameraStateTest, RegisterWritesAreReadBack) {
    // Code 7 writes a 16-bit register: the address 0x40, then 0x12, 0x34 high byte first, stored
    // as 0x1234.
    ASSERT_TRUE(write(commandInput({0x7A, 7, 0x40, 0x12, 0x34})).done);
    EXPECT_EQ(camera.registers.at(0x40), 0x1234);
    ASSERT_TRUE(write(commandInput({0x7A, 9, 0x40})).done);
    EXPECT_EQ(reply(), padded({0x12, 0x34}));

    // A one-byte write sets an 8-bit register: the high byte reads 0 afterwards.
    ASSERT_TRUE(write(commandInput({0x7A, 10, 0x40, 0x56})).done);
    ASSERT_TRUE(write(commandInput({0x7A, 9, 0x40})).done);
    EXPECT_EQ(reply(), padded({0x00, 0x56}));
}

TEST_F(CameraStateTest, SetValueIsReadBackByValueRead) {
    // The value 0xABCD comes from the two bytes after the identifier 0x0828. The last two bytes do
    // not enter it.
    ASSERT_TRUE(write(commandInput({0, 8, 0x08, 0x28, 0xAB, 0xCD, 0x00, 0x07})).done);
    EXPECT_EQ(camera.featureValues.at(0x828), 0xABCDu);
    ASSERT_TRUE(write(valueReadInput(0x828)).done);
    // The value is read back low byte first as CD, AB, 0, 0, although it was written high byte
    // first.
    EXPECT_EQ(reply(), padded({0xCD, 0xAB, 0x00, 0x00}));
}

TEST_F(CameraStateTest, OnOffAndAutoAreStoredApartFromValues) {
    // Code 18 sets feature 0x830's on/off state and code 28 sets feature 0x800's auto state.
    // Neither touches featureValues, which keeps the model's features.
    ASSERT_TRUE(write(commandInput({0, 18, 0x08, 0x30, 0x00, 0x01, 0, 0})).done);
    ASSERT_TRUE(write(commandInput({0, 28, 0x08, 0x00, 0x00, 0x01, 0, 0})).done);
    EXPECT_EQ(camera.featureOnOff, (std::map<std::uint16_t, std::uint32_t>{{0x830, 1}}));
    EXPECT_EQ(camera.featureAuto, (std::map<std::uint16_t, std::uint32_t>{{0x800, 1}}));
    EXPECT_EQ(camera.featureValues, model.features);
}

TEST_F(CameraStateTest, EveryFifoResetIsCounted) {
    // Each code 5 counts one reset whatever its argument, 1 or 0.
    ASSERT_TRUE(write(commandInput({0, 5, 1})).done);
    ASSERT_TRUE(write(commandInput({0, 5, 0})).done);
    EXPECT_EQ(camera.fifoResets, 2);
}

// A connection that has sent no command reads 64 zero bytes.
TEST_F(CameraStateTest, ReplyReadBeforeAnyCommandGivesZeros) {
    EXPECT_EQ(reply(), padded({}));
}

TEST_F(CameraStateTest, ReplyAnswersOnlyTheLastCommand) {
    ASSERT_TRUE(write(commandInput({0, 100})).done);
    // Code 5 has no answer, yet it still replaces the status answer of the command before it.
    ASSERT_TRUE(write(commandInput({0, 5, 1})).done);
    EXPECT_EQ(reply(), padded({}));
}

TEST_F(CameraStateTest, ReplyReadDoesNotConsumeTheReply) {
    // Reading does not clear the answer. It stays until the next command on that connection.
    ASSERT_TRUE(write(commandInput({0, 100})).done);
    EXPECT_EQ(reply(), padded({1, 2, 3, 4}));
    EXPECT_EQ(reply(), padded({1, 2, 3, 4}));
}

TEST_F(CameraStateTest, ConnectionsKeepTheirOwnReplies) {
    ConnectionState other;
    ASSERT_TRUE(write(commandInput({0, 100})).done);
    // The other connection reads register 0x20 (0xBEEF) without disturbing this connection's
    // status answer.
    ASSERT_TRUE(write(commandInput({0x7A, 9, 0x20}), other).done);
    EXPECT_EQ(reply(), padded({1, 2, 3, 4}));
    EXPECT_EQ(reply(other), padded({0xBE, 0xEF}));
}

TEST_F(CameraStateTest, ReplyReadGivesSixtyFourBytesWhateverTheRoom) {
    ASSERT_TRUE(write(commandInput({0, 100})).done);
    // Any room of 64 or more is accepted, and the output stays at 64 bytes. Room of 63 fails, as a
    // failure case shows.
    Response read = handleRequest(camera, connection, kIoctlReadReply, replyInput(), 4096);
    EXPECT_TRUE(read.done);
    EXPECT_EQ(read.output, padded({1, 2, 3, 4}));
}

// ---- Camera control: formats, window, outputs, tables ------------------------------------------------

VideoFormat format(std::uint16_t width, std::uint16_t height, std::uint16_t left, std::uint16_t top) {
    // Each format's maximum is its offset plus its size, so the format's window fills its maximum
    // exactly.
    VideoFormat entry;
    entry.name = std::to_string(width) + " x " + std::to_string(height);
    entry.width = width;
    entry.height = height;
    entry.left = left;
    entry.top = top;
    entry.maxWidth = static_cast<std::uint16_t>(left + width);
    entry.maxHeight = static_cast<std::uint16_t>(top + height);
    return entry;
}

// Three formats, the second one current.
Model controlModel() {
    Model model = testModel();
    model.formats = {format(1280, 1024, 0, 0), format(640, 480, 8, 4), format(320, 240, 0, 0)};
    // Format 1 is 640 by 480 at left 8 and top 4, and it becomes the camera's window at start.
    model.currentFormat = 1;
    return model;
}

class CameraControlTest : public CameraStateTest {
protected:
    // camera is rebuilt after model changes, since the base class built it from testModel.
    CameraControlTest() {
        model = controlModel();
        camera = initialCameraState(model);
    }
    // The first word of the reply to a value read.
    std::uint32_t readValue(std::uint16_t identifier) {
        EXPECT_TRUE(write(valueReadInput(identifier)).done);
        // Value replies are low byte first, so the bytes 0x00, 0x5A read as 0x5A00.
        return platform::getU32(reply().data());
    }
};

TEST_F(CameraControlTest, StartsInTheModelsFormatWithItsWindow) {
    EXPECT_EQ(camera.currentFormat, 1u);
    EXPECT_EQ(camera.window, (CameraWindow{8, 4, 640, 480}));
    // Value 0x1FF reads the index of the current format.
    EXPECT_EQ(readValue(0x1FF), 1u);
}

struct FormatCase {
    const char* name;
    std::uint16_t value;
    bool done;
    std::uint32_t expectedFormat;
};

class FormatSwitchTest : public CameraControlTest, public ::testing::WithParamInterface<FormatCase> {};

// Only indices below the format count switch. A refused switch fails the write and keeps format 1.
// The window keeps its starting values either way.
TEST_P(FormatSwitchTest, SwitchesOnlyToAFormatTheCameraHas) {
    EXPECT_EQ(write(setValueInput(0x1FF, GetParam().value)).done, GetParam().done);
    EXPECT_EQ(camera.currentFormat, GetParam().expectedFormat);
    EXPECT_EQ(readValue(0x1FF), GetParam().expectedFormat);
    EXPECT_EQ(camera.window, (CameraWindow{8, 4, 640, 480})) << "the window registers are the host's to set";
}

// With three formats, 0 and 2 are accepted, while 3 (the count itself) and 0xFFFF are refused.
INSTANTIATE_TEST_SUITE_P(Formats, FormatSwitchTest,
                         ::testing::Values(FormatCase{"First", 0, true, 0}, FormatCase{"Last", 2, true, 2},
                                           FormatCase{"TheCount", 3, false, 1},
                                           FormatCase{"Far", 0xFFFF, false, 1}),
                         test::caseName<FormatCase>);

TEST_F(CameraControlTest, FormatCountOfABrokenRecordIsTheOneTheCameraGoesBy) {
    // formatCountOverride makes the camera check against 16 although the model lists three
    // formats. So 15 is accepted and 16 is the first value refused.
    model.formatCountOverride = 16;
    camera = initialCameraState(model);
    EXPECT_TRUE(write(setValueInput(0x1FF, 15)).done);
    EXPECT_EQ(camera.currentFormat, 15u);
    EXPECT_FALSE(write(setValueInput(0x1FF, 16)).done);
}

struct WindowCase {
    const char* name;
    std::uint16_t identifier;
    std::uint16_t value;
    CameraWindow expected;
};

class WindowRegisterTest : public CameraControlTest, public ::testing::WithParamInterface<WindowCase> {};

// Each register changes one field of the window and is also kept as an ordinary feature value.
TEST_P(WindowRegisterTest, EachRegisterHoldsItsOwnValue) {
    ASSERT_TRUE(write(setValueInput(GetParam().identifier, GetParam().value)).done);
    EXPECT_EQ(camera.window, GetParam().expected);
    EXPECT_EQ(readValue(GetParam().identifier), GetParam().value);
    EXPECT_EQ(camera.featureValues.at(GetParam().identifier), GetParam().value);
}

// 0x108 to 0x10B set left, top, width and height. The height 0xFFFF is kept as given, with no
// check against the format's maximum.
INSTANTIATE_TEST_SUITE_P(Window, WindowRegisterTest,
                         ::testing::Values(WindowCase{"Left", 0x108, 16, {16, 4, 640, 480}},
                                           WindowCase{"Top", 0x109, 2, {8, 2, 640, 480}},
                                           WindowCase{"Width", 0x10A, 320, {8, 4, 320, 480}},
                                           WindowCase{"Height", 0x10B, 0xFFFF, {8, 4, 640, 0xFFFF}}),
                         test::caseName<WindowCase>);

struct OutputCase {
    const char* name;
    std::uint8_t initial;  // the model's outputs
    std::vector<std::pair<std::uint16_t, std::uint16_t>> sets;
    std::uint8_t expected;
};

class OutputSignalTest : public CameraControlTest, public ::testing::WithParamInterface<OutputCase> {};

// Output n has identifier 0x1E00 + n, which reads as its own bit. 0x1E14 sets or reads all four at
// once.
TEST_P(OutputSignalTest, OutputsFollowTheirRegistersAndReadBack) {
    model.outputSignals = GetParam().initial;
    camera = initialCameraState(model);
    for (const auto& [identifier, value] : GetParam().sets) {
        ASSERT_TRUE(write(setValueInput(identifier, value)).done);
    }
    EXPECT_EQ(camera.outputSignals, GetParam().expected);
    EXPECT_EQ(readValue(0x1E14), GetParam().expected);
    for (std::uint16_t output = 0; output < 4; ++output) {
        EXPECT_EQ(readValue(static_cast<std::uint16_t>(0x1E00 + output)),
                  (GetParam().expected >> output) & 1u)
            << "output " << output;
    }
}

// In the worked cases, 0xF with output 2 switched off gives 0xB. The value 2 on 0x1E01 has bit 0
// clear, so only output 3 ends on, giving 0x8. 0xFFF5 on 0x1E14 keeps its low four bits, 0x5.
INSTANTIATE_TEST_SUITE_P(
    Outputs, OutputSignalTest,
    ::testing::Values(OutputCase{"NoneByDefault", 0, {}, 0}, OutputCase{"FromTheModel", 0x9, {}, 0x9},
                      OutputCase{"OneSwitchedOn", 0, {{0x1E02, 1}}, 0x4},
                      OutputCase{"OffClearsOnlyItsOwn", 0xF, {{0x1E02, 0}}, 0xB},
                      OutputCase{"OnlyBitZeroOfTheValueCounts", 0, {{0x1E01, 2}, {0x1E03, 0xFFFF}}, 0x8},
                      OutputCase{"AllAtOnceFromTheLowFourBits", 0, {{0x1E14, 0xFFF5}}, 0x5},
                      OutputCase{"AllThenOne", 0, {{0x1E14, 0xF}, {0x1E00, 0}}, 0xE}),
    test::caseName<OutputCase>);

TEST_F(CameraControlTest, InputLinesAreReadOnly) {
    ASSERT_TRUE(write(setValueInput(0x1E08, 0x7F)).done);
    // The write of the input lines is done but has no effect.
    EXPECT_EQ(readValue(0x1E08), 0x5A00u) << "the model's lines, not the value set";
}

// A table of `size` bytes counting up from `first`.
Bytes tableBytes(std::size_t size, std::uint8_t first = 0) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // The values wrap past 255, so the 4096-byte table repeats its pattern.
        bytes[i] = static_cast<std::uint8_t>(first + i);
    }
    return bytes;
}

class TableTransferTest : public CameraControlTest {
protected:
    // The header, then the table in pieces of 64 bytes and a shorter last one; true when all were done.
    bool sendTable(std::uint8_t number, const Bytes& table) {
        bool done = write(tableHeaderInput(number)).done;
        for (std::size_t offset = 0; offset < table.size(); offset += 64) {
            std::size_t end = std::min(offset + 64, table.size());
            // Every piece is written even after a failure. Putting the write before && makes each
            // write run while done stays false once any write has failed.
            done = write(commandInput(Bytes(table.begin() + static_cast<std::ptrdiff_t>(offset),
                                            table.begin() + static_cast<std::ptrdiff_t>(end))))
                       .done &&
                   done;
        }
        return done;
    }
    // The status command answers as a command, not as table data.
    void expectCommandsAnswered() {
        ASSERT_TRUE(write(commandInput({0, 100})).done);
        EXPECT_EQ(reply(), padded({1, 2, 3, 4}));
    }
};

TEST_F(TableTransferTest, TablesOfEveryNumberAreKeptInArrivalOrder) {
    // The header carries no size, so the camera knows each number's size: 512, 256 or 4096 bytes
    // here. Number 3 arrives twice, and both copies are kept in order.
    std::vector<ReceivedTable> expected = {{1, tableBytes(512, 1)},    {2, tableBytes(512, 2)},
                                           {4, tableBytes(512, 4)},    {3, tableBytes(256, 3)},
                                           {100, tableBytes(4096, 9)}, {150, tableBytes(512, 150)},
                                           {3, tableBytes(256, 33)}};
    for (const ReceivedTable& table : expected) {
        ASSERT_TRUE(sendTable(table.number, table.bytes)) << int(table.number);
    }
    EXPECT_EQ(camera.tables, expected);
    expectCommandsAnswered();
}

TEST_F(TableTransferTest, TheTableEndsAtItsSize) {
    // Table 3 takes exactly four 64-byte pieces.
    ASSERT_TRUE(sendTable(3, tableBytes(256)));
    EXPECT_FALSE(write(commandInput(Bytes(64, 1))).done) << "a fifth piece has no table to go to";
    EXPECT_EQ(camera.tables.back().bytes, tableBytes(256));
    expectCommandsAnswered();
}

TEST_F(TableTransferTest, AShortPieceIsTheLast) {
    // 100 bytes go as a 64-byte piece and a 36-byte piece. The shorter piece ends the table early.
    ASSERT_TRUE(sendTable(3, tableBytes(100)));
    EXPECT_EQ(camera.tables, (std::vector<ReceivedTable>{{3, tableBytes(100)}}));
    expectCommandsAnswered();
}

// The header carries no size: a table that stops short in whole pieces takes whatever comes next.
TEST_F(TableTransferTest, ATableShortInWholePiecesTakesTheNextWriteAsItsLastPiece) {
    // Table 1 is 512 bytes, so after two full pieces it still waits. The status command becomes
    // its third piece, which is short and so ends it.
    ASSERT_TRUE(sendTable(1, tableBytes(128)));
    ASSERT_TRUE(write(commandInput({0, 100})).done);
    EXPECT_EQ(reply(), padded({})) << "taken as table data, not answered";
    Bytes expected = tableBytes(128);
    // The command's two bytes, 0 and 100, are appended as table data.
    expected.insert(expected.end(), {0, 100});
    EXPECT_EQ(camera.tables, (std::vector<ReceivedTable>{{1, expected}}));
    expectCommandsAnswered();
}

TEST_F(TableTransferTest, ATableTakesPiecesFromEveryConnection) {
    ConnectionState other;
    ASSERT_TRUE(write(tableHeaderInput(3)).done);
    // The pending table belongs to the camera, so pieces from both connections, alternating, go to
    // the same table.
    for (int piece = 0; piece < 4; ++piece) {
        ASSERT_TRUE(
            write(commandInput(Bytes(64, static_cast<std::uint8_t>(piece))), piece % 2 ? other : connection)
                .done);
    }
    // The four pieces fill table 3's 256 bytes.
    EXPECT_EQ(camera.tables.back().bytes.size(), 256u);
}

struct BadPieceCase {
    const char* name;
    Bytes input;
};

class BadTablePieceTest : public TableTransferTest, public ::testing::WithParamInterface<BadPieceCase> {};

TEST_P(BadTablePieceTest, FailsAndTheTableWaitsForItsPiece) {
    ASSERT_TRUE(write(tableHeaderInput(3)).done);
    // A bad piece fails without storing anything and without ending the table. The full 256 bytes
    // that follow still complete it.
    EXPECT_FALSE(write(GetParam().input).done);
    EXPECT_TRUE(camera.tables.back().bytes.empty());
    Bytes table = tableBytes(256);
    for (std::size_t offset = 0; offset < table.size(); offset += 64) {
        ASSERT_TRUE(write(commandInput(Bytes(table.begin() + static_cast<std::ptrdiff_t>(offset),
                                             table.begin() + static_cast<std::ptrdiff_t>(offset + 64))))
                        .done);
    }
    EXPECT_EQ(camera.tables, (std::vector<ReceivedTable>{{3, table}}));
    expectCommandsAnswered();
}

// The bad pieces are an empty one, a length word that disagrees with the bytes, the reply pipe,
// more than 64 bytes, and no pipe header at all.
INSTANTIATE_TEST_SUITE_P(
    Pieces, BadTablePieceTest,
    ::testing::Values(BadPieceCase{"Empty", commandInput({})},
                      BadPieceCase{"LengthWordBelowItsBytes", commandInput(Bytes(64, 1), 63)},
                      BadPieceCase{"LengthWordAboveItsBytes", commandInput(Bytes(10, 1), 64)},
                      BadPieceCase{"OnTheReplyPipe", commandInput(Bytes(64, 1), -1, 1)},
                      BadPieceCase{"LongerThanAPiece", commandInput(Bytes(65, 1))},
                      BadPieceCase{"NoPipeHeader", Bytes{0, 0, 0}}),
    test::caseName<BadPieceCase>);

// ---- Streaming: stream start and stop, capture commands, what a transfer holds ---------------------

class StreamStateTest : public CameraStateTest {
protected:
    // Stream requests go through the same handler with no output room.
    Response request(std::uint32_t code, const Bytes& input = {}) {
        return handleRequest(camera, connection, code, input, 0);
    }
};

TEST_F(StreamStateTest, AStartTheCameraTakesRunsUntilTheStop) {
    EXPECT_EQ(transferContent(camera, model), std::nullopt) << "no stream before a start";
    Response started = request(platform::kIoctlStartStream, test::streamRequestInput(64, 36, 1, 33, 3));
    EXPECT_TRUE(started.done);
    EXPECT_TRUE(started.output.empty());
    EXPECT_EQ(camera.stream, (StreamRequest{64, 36, 1, 33, 3}));
    EXPECT_EQ(camera.streamStarts, 1u);

    // This start differs from the first only in its third field, 3 instead of 1. It is refused,
    // and the stream and the start count stay as they were.
    EXPECT_FALSE(request(platform::kIoctlStartStream, test::streamRequestInput(64, 36, 3, 33, 3)).done);
    EXPECT_EQ(camera.stream, (StreamRequest{64, 36, 1, 33, 3}))
        << "a refused start leaves the stream running";
    EXPECT_EQ(camera.streamStarts, 1u);

    EXPECT_TRUE(request(platform::kIoctlStartStream, test::streamRequestInput(32, 20, 2, 1, 5)).done);
    EXPECT_EQ(camera.stream, (StreamRequest{32, 20, 2, 1, 5})) << "a new start replaces the stream";
    EXPECT_EQ(camera.streamStarts, 2u);

    // A stop clears the stream. streamStarts counts accepted starts and is not reset by it.
    EXPECT_TRUE(request(platform::kIoctlStopStream).done);
    EXPECT_EQ(camera.stream, std::nullopt);
    EXPECT_TRUE(request(platform::kIoctlStopStream).done) << "a stop without a stream is done all the same";
    EXPECT_EQ(transferContent(camera, model), std::nullopt);
}

TEST_F(StreamStateTest, CaptureCommandsAreKeptInOrder) {
    // Code 8 on 0x1A0 records a capture command from its two 16-bit halves: 0, 9, 0, 5 gives {9,
    // 5}. 0x1A1 is stored as a value but not recorded.
    ASSERT_TRUE(write(commandInput({0, 8, 0x01, 0xA0, 0, 9, 0, 5})).done);
    ASSERT_TRUE(write(commandInput({0, 8, 0x01, 0xA0, 0x12, 0x34, 0xAB, 0xCD})).done);
    ASSERT_TRUE(write(commandInput({0, 8, 0x01, 0xA1, 0, 1, 0, 2})).done);
    EXPECT_EQ(camera.captureCommands, (std::vector<ReceivedCaptureCommand>{{9, 5}, {0x1234, 0xABCD}}))
        << "0x1A1 is not one";
    EXPECT_EQ(camera.featureValues[0x1A0], 0x1234u) << "stored like any value";
}

Model streamingModel() {
    Model model = testModel();
    VideoFormat mosaic;
    mosaic.pixelCode = 1;
    mosaic.outputBits = 24;
    VideoFormat planes;
    planes.pixelCode = 255;
    planes.outputBits = 24;
    VideoFormat twelveBit;
    twelveBit.pixelCode = 12;
    twelveBit.transferBits = 16;
    // The three formats differ only in pixel code and bit depths: code 1 and code 255 with 24
    // output bits, and code 12 carried in 16 transfer bits.
    model.formats = {mosaic, planes, twelveBit};
    return model;
}

TEST_F(StreamStateTest, TheCurrentFormatGivesThePixelLayout) {
    model = streamingModel();
    camera = initialCameraState(model);
    ASSERT_TRUE(request(platform::kIoctlStartStream, test::streamRequestInput(64, 36, 1, 1, 3)).done);
    std::vector<PixelLayout> layouts;
    for (std::uint16_t format : {std::uint16_t{0}, std::uint16_t{1}}) {
        ASSERT_TRUE(write(setValueInput(0x1FF, format)).done);
        // The layout is read right after each switch while the stream keeps running, so it follows
        // the current format.
        layouts.push_back(transferContent(camera, model)->layout);
    }
    // Format 2 is checked after a new start with 2 bytes per pixel, where formats 0 and 1 used 1.
    ASSERT_TRUE(request(platform::kIoctlStartStream, test::streamRequestInput(64, 36, 2, 1, 3)).done);
    ASSERT_TRUE(write(setValueInput(0x1FF, 2)).done);
    layouts.push_back(transferContent(camera, model)->layout);
    EXPECT_EQ(layouts, (std::vector<PixelLayout>{PixelLayout::Mosaic, PixelLayout::ColourPlanes,
                                                 PixelLayout::Samples12}));
}

TEST_F(StreamStateTest, WithoutAFormatInUseTheCameraSendsGrey) {
    // The test model has no formats at all.
    for (std::uint32_t bytesPerPixel : {1u, 2u}) {
        // With no formats, 1 byte per pixel gives grey and 2 gives 12-bit samples.
        ASSERT_TRUE(
            request(platform::kIoctlStartStream, test::streamRequestInput(8, 6, bytesPerPixel, 1, 1)).done);
        EXPECT_EQ(transferContent(camera, model)->layout,
                  bytesPerPixel == 1 ? PixelLayout::Grey : PixelLayout::Samples12);
    }
}

TEST_F(StreamStateTest, TheInformationBlockCarriesTheLatestCaptureCommandAndTheModelsWords) {
    model.informationBlock = std::vector<std::uint32_t>{0xCAFE, 7};
    camera = initialCameraState(model);
    ASSERT_TRUE(request(platform::kIoctlStartStream, test::streamRequestInput(64, 36, 1, 1, 3)).done);
    // Before any capture command, the block starts with two zero words, then the model's words.
    EXPECT_EQ(transferContent(camera, model)->information, (std::vector<std::uint32_t>{0, 0, 0xCAFE, 7}));
    ASSERT_TRUE(write(commandInput({0, 8, 0x01, 0xA0, 0, 3, 0, 4})).done);
    ASSERT_TRUE(write(commandInput({0, 8, 0x01, 0xA0, 0, 9, 0, 5})).done);
    // Only the latest capture command, 9 and 5, is carried. The earlier 3 and 4 are gone.
    EXPECT_EQ(transferContent(camera, model)->information, (std::vector<std::uint32_t>{9, 5, 0xCAFE, 7}));
}

TEST_F(StreamStateTest, AModelWithoutABlockSendsNone) {
    ASSERT_TRUE(request(platform::kIoctlStartStream, test::streamRequestInput(64, 36, 1, 1, 3)).done);
    ASSERT_TRUE(write(commandInput({0, 8, 0x01, 0xA0, 0, 9, 0, 5})).done);
    // Capture commands alone make no block. Without model words, the information stays absent.
    EXPECT_EQ(transferContent(camera, model)->information, std::nullopt);
}

}  // namespace
}  // namespace camsim
