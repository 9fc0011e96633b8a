/*
 * Answers the requests a simulated camera handles itself (command writes, reply reads, stream
 * start and stop) against a CameraState, and builds that state from a Model. handleRequest
 * dispatches on the request code. A command write is checked against its pipe header by
 * commandData and carried out by execute, with flash commands going to FlashMemory. Its reply is
 * kept in the ConnectionState, so the next reply read on the same connection returns it. A table
 * header opens a table, and while tableBytesDue is above zero every command write is taken as a
 * piece of that table instead of a command. A default-constructed Response is the failure answer
 * throughout.
 */
#include "camsim/camera_state.h"

#include <algorithm>
#include <optional>

#include "camsim/flash_content.h"
#include "platform/device_wire.h"

namespace camsim {

namespace {

// The pipe header is two 32-bit words: the pipe number at offset 0 and the length word at offset
// 4.
constexpr std::size_t kPipeHeaderSize = 8;
constexpr std::uint32_t kCommandPipe = 0;
constexpr std::uint32_t kReplyPipe = 1;

// Command codes (data byte 1).
enum Command : std::uint8_t {
    // Codes 0 to 3 must stay the flash commands, since execute sends every code up to kFlashRead
    // to executeFlash.
    kFlashStatus = 0,
    kFlashErase = 1,
    kFlashWrite = 2,
    kFlashRead = 3,
    kFifoReset = 5,
    kTableHeader = 6,
    kI2cWrite = 7,
    kSetValue = 8,
    kI2cRead = 9,
    kI2cWriteByte = 10,
    kIdentificationRead = 11,
    kReadValue = 12,
    kSetOnOff = 18,
    kSetAuto = 28,
    kStatus = 100,
};

// Identifiers whose values the camera acts on (command 8) and answers from its own state (command 12).
constexpr std::uint16_t kFormatIdentifier = 0x1FF;
constexpr std::uint16_t kWindowLeft = 0x108;
constexpr std::uint16_t kWindowTop = 0x109;
constexpr std::uint16_t kWindowWidth = 0x10A;
constexpr std::uint16_t kWindowHeight = 0x10B;
// Identifiers kFirstOutput up to kFirstOutput + kOutputSignalCount - 1 each stand for one output
// bit; kAllOutputs stands for the whole set.
constexpr std::uint16_t kFirstOutput = 0x1E00;
constexpr std::uint16_t kAllOutputs = 0x1E14;
constexpr std::uint16_t kCaptureCommand = 0x1A0;
// A mask of the low kOutputSignalCount bits, for example 0x0F if the count were 4.
constexpr std::uint8_t kOutputBits = (1u << kOutputSignalCount) - 1;

// A table header: n, 6, n, 255, 255.
constexpr std::size_t kTableHeaderBytes = 5;
constexpr std::uint8_t kTableHeaderFill = 0xFF;

// The bytes of each table the camera takes, by table number; nothing for a table it does not have.
std::optional<std::size_t> tableSize(std::uint8_t table) {
    switch (table) {
        case 1:  // red gain
        case 2:  // blue gain
        case 4:  // green gain
            // Every size here is a whole number of 64-byte pieces, which receiveTablePiece relies
            // on when it subtracts a full piece.
            return 512;
        case 3:  // gamma
            return 256;
        case 100:  // logarithmic gamma
            return 4096;
        case 150:  // DAC: 128 words
            return 512;
        default:
            return std::nullopt;
    }
}

// A flash write: block, code, offset (2 bytes), count, then the count data bytes.
constexpr std::size_t kFlashWriteHeader = 5;

// The value read says 3 in its length word but carries 4 data bytes.
constexpr std::uint32_t kReadValueLengthWord = 3;
// Also the minimum length for command 12, so a value read always has its identifier in bytes 2 and
// 3.
constexpr std::size_t kReadValueDataBytes = 4;

// Data bytes a command needs at least.
std::size_t minimumDataBytes(std::uint8_t code) {
    // Keeps the fixed-offset reads in execute and executeFlash in range: command 8 reads bytes 2
    // to 7, so it needs 8; the flash commands read the count in byte 4, so they need 5.
    switch (code) {
        case kFlashStatus:
        case kFlashErase:
        case kFlashWrite:
        case kFlashRead:
            return 5;
        case kFifoReset:
            return 3;
        case kTableHeader:
            return kTableHeaderBytes;
        case kI2cWrite:
            return 5;
        case kSetValue:
        case kSetOnOff:
        case kSetAuto:
            return 8;
        case kI2cRead:
            return 3;
        case kI2cWriteByte:
            return 4;
        case kIdentificationRead:
            return 5;
        case kReadValue:
            return kReadValueDataBytes;
        default:
            return 2;  // selector and code
    }
}

std::uint16_t bigEndian16(std::span<const std::uint8_t> data, std::size_t at) {
    // The high byte comes first: bytes 0x01 and 0xFF give 0x01FF. The caller must make sure at + 1
    // is in range.
    return static_cast<std::uint16_t>(data[at] << 8 | data[at + 1]);
}

using Reply = std::array<std::uint8_t, kReplySize>;

// A write on the command pipe: the length word of its pipe header and the data bytes after it.
struct CommandWrite {
    std::uint32_t lengthWord = 0;
    std::span<const std::uint8_t> data;
};

std::optional<CommandWrite> commandWrite(std::span<const std::uint8_t> input) {
    // Fails when the input is shorter than the header or names another pipe; the length word is
    // left for callers to check.
    if (input.size() < kPipeHeaderSize || platform::getU32(input.data()) != kCommandPipe) {
        return std::nullopt;
    }
    return CommandWrite{platform::getU32(input.data() + 4), input.subspan(kPipeHeaderSize)};
}

// The data bytes of a command, or nullopt when the pipe header does not fit the input.
std::optional<std::span<const std::uint8_t>> commandData(std::span<const std::uint8_t> input) {
    auto write = commandWrite(input);
    if (!write) {
        return std::nullopt;
    }
    std::span<const std::uint8_t> data = write->data;
    // The single exception to the exact length match is a value read whose length word is 3 while
    // 4 data bytes follow: it is accepted.
    bool valueRead = data.size() == kReadValueDataBytes && write->lengthWord == kReadValueLengthWord &&
                     data[1] == kReadValue;
    if (data.size() != write->lengthWord && !valueRead) {
        return std::nullopt;
    }
    // The size check comes first, so data[1] is only read when it exists.
    if (data.size() < 2 || data.size() < minimumDataBytes(data[1])) {
        return std::nullopt;
    }
    return data;
}

// The window register of an identifier, or nullptr for any other identifier.
std::uint16_t* windowRegister(CameraWindow& window, std::uint16_t identifier) {
    // Returns a pointer into the window it is given; the caller writes through it to change that
    // register.
    switch (identifier) {
        case kWindowLeft:
            return &window.left;
        case kWindowTop:
            return &window.top;
        case kWindowWidth:
            return &window.width;
        case kWindowHeight:
            return &window.height;
        default:
            return nullptr;
    }
}

std::optional<unsigned> outputNumber(std::uint16_t identifier) {
    if (identifier < kFirstOutput || identifier >= kFirstOutput + kOutputSignalCount) {
        return std::nullopt;
    }
    return identifier - kFirstOutput;
}

std::uint32_t readValue(const CameraState& camera, std::uint16_t identifier) {
    if (identifier == kInputSignalsIdentifier) {
        return static_cast<std::uint32_t>(camera.inputSignals) << 8;
    }
    if (identifier == kAllOutputs) {
        return camera.outputSignals;
    }
    if (auto output = outputNumber(identifier)) {
        // Reads a single output as 0 or 1: with outputSignals 0b0100, identifier kFirstOutput + 2
        // reads 1.
        return (camera.outputSignals >> *output) & 1u;
    }
    if (identifier == kFormatIdentifier) {
        return camera.currentFormat;
    }
    // Copied because windowRegister takes a non-const window, while camera is const here.
    CameraWindow window = camera.window;
    if (const std::uint16_t* reg = windowRegister(window, identifier)) {
        return *reg;
    }
    // Any other identifier reads what command 8 or the model last stored for it, and 0 if neither
    // did.
    auto stored = camera.featureValues.find(identifier);
    return stored == camera.featureValues.end() ? 0 : stored->second;
}

// Command 8: stores the value and acts on it where the identifier says; false (nothing changed) for a
// format the camera does not have.
bool setValue(CameraState& camera, std::uint16_t identifier, std::uint16_t value) {
    if (identifier == kFormatIdentifier) {
        // A format index at or above formatCount is refused before anything is stored.
        if (value >= camera.formatCount) {
            return false;
        }
        camera.currentFormat = value;
    } else if (std::uint16_t* window = windowRegister(camera.window, identifier)) {
        *window = value;
    } else if (auto output = outputNumber(identifier)) {
        // Only bit 0 of the value decides whether the output goes on or off.
        auto bit = static_cast<std::uint8_t>(1u << *output);
        camera.outputSignals = static_cast<std::uint8_t>((value & 1u) != 0 ? camera.outputSignals | bit
                                                                           : camera.outputSignals & ~bit);
    } else if (identifier == kAllOutputs) {
        // Bits for outputs the camera does not have are dropped.
        camera.outputSignals = static_cast<std::uint8_t>(value & kOutputBits);
    }
    // Every accepted value is also kept under its identifier, including those acted on above.
    camera.featureValues[identifier] = value;
    return true;
}

// Command 6: opens the transfer of the table the header names; false for a header of another form or
// a table the camera does not have.
bool openTable(CameraState& camera, std::span<const std::uint8_t> data) {
    // The header must be n, 6, n, 255, 255; byte 1 is the command code. For example 3, 6, 3, 255,
    // 255 opens the 256-byte gamma table.
    if (data.size() != kTableHeaderBytes || data[2] != data[0] || data[3] != kTableHeaderFill ||
        data[4] != kTableHeaderFill) {
        return false;
    }
    std::optional<std::size_t> size = tableSize(data[0]);
    if (!size) {
        return false;
    }
    // receiveTablePiece always appends to tables.back(), so the pieces go to the most recently
    // opened table.
    camera.tables.push_back({data[0], {}});
    camera.tableBytesDue = *size;
    return true;
}

// Carries out one flash command (selector = block); the reply, or nullopt when it fails.
std::optional<Reply> executeFlash(FlashMemory& flash, std::span<const std::uint8_t> data) {
    // Flash command layout: block in byte 0, code in byte 1, offset big-endian in bytes 2 and 3,
    // count in byte 4.
    Reply reply{};
    std::uint8_t block = data[0];
    std::uint16_t offset = bigEndian16(data, 2);
    std::size_t count = data[4];
    switch (data[1]) {
        case kFlashStatus: {
            auto status = flash.pollStatus(block);
            if (!status) {
                return std::nullopt;
            }
            // The 16-bit status goes into reply bytes 0 and 1, high byte first.
            reply[0] = static_cast<std::uint8_t>(*status >> 8);
            reply[1] = static_cast<std::uint8_t>(*status);
            return reply;
        }
        case kFlashErase:
            return flash.startErase(block) ? std::optional<Reply>(reply) : std::nullopt;
        case kFlashWrite:
            // The data must carry exactly count bytes after the 5-byte header: a count of 16 needs
            // 21 data bytes.
            if (count > kMaxFlashWriteBytes || data.size() != kFlashWriteHeader + count) {
                return std::nullopt;
            }
            return flash.program(block, offset, data.subspan(kFlashWriteHeader)) ? std::optional<Reply>(reply)
                                                                                 : std::nullopt;
        default:  // kFlashRead
            // Only the first count reply bytes are filled; the rest stay zero.
            if (count > kReplySize || !flash.read(block, offset, std::span(reply).first(count))) {
                return std::nullopt;
            }
            return reply;
    }
}

// Carries out one command; the reply it leaves for the next reply read, or nullopt when it fails.
std::optional<Reply> execute(CameraState& camera, std::span<const std::uint8_t> data) {
    Reply reply{};
    std::uint8_t selector = data[0];
    std::uint8_t code = data[1];
    // Flash commands use the selector as a block number, so they skip the I2C address check below.
    if (code <= kFlashRead) {
        return executeFlash(camera.flash, data);
    }
    bool i2c = code == kI2cWrite || code == kI2cRead || code == kI2cWriteByte;
    // The I2C commands only answer at kRegisterDeviceAddress.
    if (i2c && selector != kRegisterDeviceAddress) {
        return std::nullopt;  // nothing answers at that address
    }
    switch (code) {
        case kFifoReset:
            ++camera.fifoResets;
            break;
        case kI2cWrite:
            // The register number is byte 2 and the value sits big-endian in bytes 3 and 4;
            // command 10 stores the single byte 3 instead.
            camera.registers[data[2]] = bigEndian16(data, 3);
            break;
        case kI2cWriteByte:
            camera.registers[data[2]] = data[3];
            break;
        case kI2cRead: {
            auto stored = camera.registers.find(data[2]);
            // A register never written reads 0.
            std::uint16_t value = stored == camera.registers.end() ? 0 : stored->second;
            reply[0] = static_cast<std::uint8_t>(value >> 8);
            reply[1] = static_cast<std::uint8_t>(value);
            break;
        }
        case kTableHeader:
            if (!openTable(camera, data)) {
                return std::nullopt;
            }
            break;
        case kSetValue:
            if (!setValue(camera, bigEndian16(data, 2), bigEndian16(data, 4))) {
                return std::nullopt;
            }
            // A capture command is logged only after setValue accepted it, taking its value from
            // bytes 4 and 5 and its count from bytes 6 and 7.
            if (bigEndian16(data, 2) == kCaptureCommand) {
                camera.captureCommands.push_back({bigEndian16(data, 4), bigEndian16(data, 6)});
            }
            break;
        case kSetOnOff:
            camera.featureOnOff[bigEndian16(data, 2)] = bigEndian16(data, 4);
            break;
        case kSetAuto:
            camera.featureAuto[bigEndian16(data, 2)] = bigEndian16(data, 4);
            break;
        case kIdentificationRead: {
            std::size_t offset = bigEndian16(data, 2);
            std::size_t count = data[4];
            if (count > kReplySize) {
                return std::nullopt;  // more than one reply can carry
            }
            // The copy is clamped to the identification memory. An offset two bytes short of the
            // end with a count of 4 copies 2 bytes and leaves the rest zero; an offset past the
            // end copies nothing and still succeeds.
            std::size_t end = std::min(offset + count, kIdentificationMemorySize);
            if (offset < end) {
                std::copy(camera.identification.begin() + static_cast<std::ptrdiff_t>(offset),
                          camera.identification.begin() + static_cast<std::ptrdiff_t>(end), reply.begin());
            }
            break;
        }
        case kReadValue:
            platform::putU32(reply.data(), readValue(camera, bigEndian16(data, 2)));
            break;
        case kStatus:
            // The status word fills reply bytes 0 to 3, most significant byte first.
            reply[0] = static_cast<std::uint8_t>(camera.statusWord >> 24);
            reply[1] = static_cast<std::uint8_t>(camera.statusWord >> 16);
            reply[2] = static_cast<std::uint8_t>(camera.statusWord >> 8);
            reply[3] = static_cast<std::uint8_t>(camera.statusWord);
            break;
        default:
            // Unknown codes succeed with an all-zero reply.
            break;  // accepted; the request log keeps it
    }
    return reply;
}

// The next piece of the open table.
Response receiveTablePiece(CameraState& camera, std::span<const std::uint8_t> input) {
    auto write = commandWrite(input);
    // A piece must match its length word, be non-empty, and be no longer than one piece.
    if (!write || write->lengthWord != write->data.size() || write->data.empty() ||
        write->data.size() > kTablePieceSize) {
        return {};
    }
    std::vector<std::uint8_t>& table = camera.tables.back().bytes;
    table.insert(table.end(), write->data.begin(), write->data.end());
    // Table sizes are whole pieces, so a full piece never runs past the end.
    camera.tableBytesDue = write->data.size() < kTablePieceSize ? 0 : camera.tableBytesDue - kTablePieceSize;
    return {true, {}};
}

Response writeCommand(CameraState& camera, ConnectionState& connection, std::span<const std::uint8_t> input) {
    // Cleared first, so a write that fails leaves a zero reply for the next reply read.
    connection.reply = Reply{};
    // While a table is open, every command write counts as table data.
    if (camera.tableBytesDue > 0) {
        return receiveTablePiece(camera, input);
    }
    auto data = commandData(input);
    // A 64-byte write outside a table fails even if it would parse as a command.
    if (!data || data->size() == kTablePieceSize) {
        return {};  // a 64-byte write is table data, and no table is open to take it
    }
    auto reply = execute(camera, *data);
    if (!reply) {
        return {};
    }
    connection.reply = *reply;
    return {true, {}};
}

Response readReply(const ConnectionState& connection, std::span<const std::uint8_t> input,
                   std::uint32_t outputCapacity) {
    // A reply read is a bare header for pipe 1 asking for exactly kReplySize bytes, with room for
    // them in the output.
    if (input.size() != kPipeHeaderSize || platform::getU32(input.data()) != kReplyPipe ||
        platform::getU32(input.data() + 4) != kReplySize || outputCapacity < kReplySize) {
        return {};
    }
    // Reading does not clear the reply, so reading again returns the same bytes.
    return {true, {connection.reply.begin(), connection.reply.end()}};
}

Response startStream(CameraState& camera, std::span<const std::uint8_t> input) {
    std::optional<StreamRequest> request = parseStreamRequest(input);
    if (!request) {
        return {};
    }
    // A start replaces any running stream, and every successful start is counted.
    camera.stream = *request;
    ++camera.streamStarts;
    return {true, {}};
}

}  // namespace

std::array<std::uint8_t, kIdentificationMemorySize> identificationMemory(const Model& model) {
    // The model's identification bytes go in first, so bytes 3 to 7 always end up holding the
    // model code and the low 24 bits of the serial, high bytes first.
    std::array<std::uint8_t, kIdentificationMemorySize> memory{};
    for (const auto& [offset, byte] : model.identificationBytes) {
        memory[offset] = byte;
    }
    memory[3] = static_cast<std::uint8_t>(model.modelCode >> 8);
    memory[4] = static_cast<std::uint8_t>(model.modelCode);
    memory[5] = static_cast<std::uint8_t>(model.serial >> 16);
    memory[6] = static_cast<std::uint8_t>(model.serial >> 8);
    memory[7] = static_cast<std::uint8_t>(model.serial);
    return memory;
}

CameraState initialCameraState(const Model& model) {
    CameraState camera;
    camera.statusWord = model.statusWord;
    camera.inputSignals = model.inputSignals;
    camera.outputSignals = model.outputSignals;
    // A model describing a broken record claims its count for the camera too.
    camera.formatCount = model.formatCountOverride.value_or(static_cast<std::uint32_t>(model.formats.size()));
    camera.currentFormat = model.currentFormat;
    // The window is set from the current format only when that format exists; otherwise it keeps
    // its default.
    if (model.currentFormat < model.formats.size()) {
        const VideoFormat& format = model.formats[model.currentFormat];
        camera.window = {format.left, format.top, format.width, format.height};
    }
    camera.identification = identificationMemory(model);
    camera.registers = model.registers;
    camera.featureValues = model.features;
    camera.flash = FlashMemory(initialFlashImage(model));
    camera.informationBlock = model.informationBlock;
    return camera;
}

Response handleRequest(CameraState& camera, ConnectionState& connection, std::uint32_t code,
                       std::span<const std::uint8_t> input, std::uint32_t outputCapacity) {
    switch (code) {
        case platform::kIoctlWriteCommand:
            return writeCommand(camera, connection, input);
        case platform::kIoctlReadReply:
            return readReply(connection, input, outputCapacity);
        case platform::kIoctlStartStream:
            return startStream(camera, input);
        case platform::kIoctlStopStream:
            // Stopping always succeeds, even when no stream is running.
            camera.stream.reset();
            return {true, {}};
        default:
            return {};  // video reads are the server's; unknown codes fail
    }
}

std::optional<TransferContent> transferContent(const CameraState& camera, const Model& model) {
    // Without a running stream there is no transfer to make.
    if (!camera.stream) {
        return std::nullopt;
    }
    TransferContent content;
    content.request = *camera.stream;
    // A current format outside model.formats, which formatCountOverride can allow, falls back to a
    // default VideoFormat.
    static const VideoFormat kNoFormat;
    const VideoFormat& format =
        camera.currentFormat < model.formats.size() ? model.formats[camera.currentFormat] : kNoFormat;
    content.layout = pixelLayout(format.pixelCode, format.outputBits, content.request.bytesPerPixel);
    if (camera.informationBlock) {
        // The information words are the latest capture command's value and count followed by the
        // model's block; before any capture command they come from a default
        // ReceivedCaptureCommand.
        ReceivedCaptureCommand latest =
            camera.captureCommands.empty() ? ReceivedCaptureCommand{} : camera.captureCommands.back();
        std::vector<std::uint32_t>& words = content.information.emplace();
        words = {latest.value, latest.count};
        words.insert(words.end(), camera.informationBlock->begin(), camera.informationBlock->end());
    }
    return content;
}

}  // namespace camsim
