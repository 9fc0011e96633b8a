// What a simulated camera does with one driver request, without any I/O: the request's control code,
// input bytes and output capacity go in; the result (done or failed) and the output bytes come out, and
// the camera's and the connection's state change as the request says.
//
// Command writes (0x222050) carry the 8-byte pipe header (u32 LE pipe 0, u32 LE length n) and n data
// bytes: byte 0 the selector (the I2C device address for I2C commands), byte 1 the command code, then
// big-endian words. The one exception is the value read (code 12), whose length word says 3 while 4 data
// bytes follow. The camera answers:
//   0   flash status (block, 0, 0, 0, 0, …): reply bytes 0, 1 = the flash status word, high byte first
//       (flash_memory.h): the block number when ready, 0x20 after a failed erase, 0x80 while busy.
//   1   flash erase (block, 1, 0, 0, 0, …): starts the erase of the block.
//   2   flash write (block, 2, offset hi, offset lo, count <= 51, count bytes): programs the bytes at the
//       offset; the data must be exactly count bytes long and stay inside the block.
//   3   flash read (block, 3, offset hi, offset lo, count <= 64, …): reply = count bytes of the block
//       from the offset, zeros after them; a read past the end of the block fails.
//       Flash commands for a block above 2 fail.
//   5   FIFO reset: counted.
//   6   table header (n, 6, n, 255, 255; exactly 5 data bytes): opens the transfer of table n, a new
//       entry of the received tables (in arrival order). The camera takes the tables 1, 2 and 4 (colour
//       gains, 512 bytes), 3 (gamma, 256 bytes), 100 (logarithmic gamma, 4096 bytes) and 150 (DAC, 512
//       bytes); a header for any other number fails.
//   7   I2C write (addr, 7, reg, hi, lo): the register becomes hi:lo.
//   8   set value (0, 8, id, value, word 3): the value is stored for the identifier; besides,
//         0x1FF          switches the current format to the value; a value not below the format count
//                        of the camera's record fails, and nothing changes;
//         0x108 - 0x10B  sets the camera window's left, top, width or height;
//         0x1E00 - 0x1E03  sets output signal 0 to 3 to bit 0 of the value;
//         0x1E14         sets all four output signals from bits 0 to 3;
//         0x1A0          the capture command: word 2 its value, word 3 its count; the camera keeps
//                        every one it received, and the latest goes into the information block.
//   9   I2C read (addr, 9, reg): reply bytes 0, 1 = the register, high byte first (0 if never set).
//   10  I2C one-byte write (addr, 10, reg, data): the register becomes data (an 8-bit register: its
//       high byte reads 0 afterwards).
//   11  identification read (0, 11, offset hi, offset lo, count <= 64): count bytes of the 256-byte
//       identification memory from that offset; bytes past its end and past count read 0.
//   12  value read (0, 12, id hi, id lo): reply bytes 0-3 = the value little-endian, 4-7 = 0: the
//       stored value, except where the camera keeps the state itself: 0x1E08 reads the input lines in
//       bits 8 to 15, 0x1E00 - 0x1E03 the output signal (0 or 1), 0x1E14 all outputs in bits 0 to 3,
//       0x1FF the current format and 0x108 - 0x10B the window.
//   18  on/off (form of 8): stored per identifier.
//   28  automatic mode (form of 8): stored per identifier.
//   100 status: reply bytes 0-3 = the status word, big-endian.
// Only the register device at I2C address 0x7A answers I2C commands; any other address fails. Other
// command codes are accepted and change nothing (the request log keeps them).
//
// Table data follows its header as raw pieces: command writes of up to 64 data bytes (length word =
// their count) with no command code. The camera takes every command write after a header as the next
// piece of the table until it holds the table's size, or until a piece shorter than 64 bytes, which is
// the last (a table sent short of its size in whole pieces thus takes the next command write as its last
// piece: the header does not carry the size, so the camera cannot tell). A piece with a bad pipe header
// or length word fails and changes nothing. No command is 64 bytes long: outside a table transfer, a
// write of 64 data bytes is table data with no table to take it, and fails.
//
// A reply read (0x22204C; pipe header pipe 1, length 64; room for 64 bytes) returns the reply of the last
// command written on the same connection: zeros for commands without a reply, for a failed command and
// before any command. Reading does not consume it.
//
// A stream start (0x222078) that the camera accepts (stream_request.h) starts the camera's stream,
// replacing the one that ran; a refused one fails and changes nothing. A stream stop (0x22207C) ends the
// stream, and is done also when none runs. Both ignore their output capacity, the stop its input too.
// The stream belongs to the camera, not to the connection that started it: any connection may read or
// stop it. Video reads (0x222082) wait for their transfer and are served by the socket server, which
// asks transferContent what the next transfer holds; handleRequest fails them.
//
// Every unknown control code fails, as does every malformed request (bad pipe header, length word not
// matching the input, data too short for its command).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "camsim/flash_memory.h"
#include "camsim/model.h"
#include "camsim/stream_request.h"
#include "camsim/video_transfer.h"

namespace camsim {

inline constexpr std::uint8_t kRegisterDeviceAddress = 0x7A;
inline constexpr std::size_t kIdentificationMemorySize = 256;
inline constexpr std::size_t kReplySize = 64;
inline constexpr std::uint16_t kInputSignalsIdentifier = 0x1E08;
inline constexpr std::size_t kMaxFlashWriteBytes = 51;
inline constexpr std::size_t kTablePieceSize = 64;
inline constexpr std::size_t kOutputSignalCount = 4;

// The camera window as the window registers (0x108 to 0x10B) hold it.
struct CameraWindow {
    std::uint16_t left = 0;
    std::uint16_t top = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;

    bool operator==(const CameraWindow&) const = default;
};

// One table as the camera received it: its number and the bytes of its pieces, in order.
struct ReceivedTable {
    std::uint8_t number = 0;
    std::vector<std::uint8_t> bytes;

    bool operator==(const ReceivedTable&) const = default;
};

// A capture command (command 8, identifier 0x1A0) as the camera received it.
struct ReceivedCaptureCommand {
    std::uint32_t value = 0;
    std::uint32_t count = 0;

    bool operator==(const ReceivedCaptureCommand&) const = default;
};

// Everything commands change, shared by all connections to one camera.
struct CameraState {
    std::uint32_t statusWord = 0;
    std::uint8_t inputSignals = 0;
    std::uint8_t outputSignals = 0;  // bits 0 to 3: outputs 0 to 3
    std::uint32_t formatCount = 0;   // formats the camera can switch to: the count its record gives
    std::uint32_t currentFormat = 0;
    CameraWindow window;  // the current format's position and size until set
    std::array<std::uint8_t, kIdentificationMemorySize> identification{};
    std::map<std::uint8_t, std::uint16_t> registers;       // register device 0x7A
    std::map<std::uint16_t, std::uint32_t> featureValues;  // command 8 (and the model's initial values)
    std::map<std::uint16_t, std::uint32_t> featureOnOff;   // command 18
    std::map<std::uint16_t, std::uint32_t> featureAuto;    // command 28
    int fifoResets = 0;                                    // command 5
    std::vector<ReceivedTable> tables;                     // command 6 and its pieces
    std::size_t tableBytesDue = 0;                         // what tables.back() still takes; 0: no transfer
    FlashMemory flash{erasedFlashImage()};                 // commands 0 to 3
    std::vector<ReceivedCaptureCommand> captureCommands;   // command 8, 0x1A0
    // The information block's own words (model.h); none: frames carry no block.
    std::optional<std::vector<std::uint32_t>> informationBlock;
    std::optional<StreamRequest> stream;  // the stream running, started by 0x222078
    std::uint64_t streamStarts = 0;       // streams started so far: tells one stream from the next
};

// One connection's own state: what a reply read answers.
struct ConnectionState {
    std::array<std::uint8_t, kReplySize> reply{};
};

struct Response {
    bool done = false;
    std::vector<std::uint8_t> output;  // never longer than the request's output capacity
};

// The identification memory of a camera of this model: bytes 3-4 the model code and 5-7 the serial,
// both big-endian, the model's extra bytes, zeros elsewhere.
std::array<std::uint8_t, kIdentificationMemorySize> identificationMemory(const Model& model);

// The state of a new camera of the model; its flash holds what flash_content.h builds from the model.
CameraState initialCameraState(const Model& model);

Response handleRequest(CameraState& camera, ConnectionState& connection, std::uint32_t code,
                       std::span<const std::uint8_t> input, std::uint32_t outputCapacity);

// What the next transfer of the running stream holds, its first frame number aside (0 here): the
// stream's request, the pixel layout of the current format (a camera without a format in use sends
// grey, or 12-bit samples), and the information block, if the camera has one: the value and count of
// the latest capture command (0, 0 before any), then the block's own words. nullopt when no stream runs.
std::optional<TransferContent> transferContent(const CameraState& camera, const Model& model);

}  // namespace camsim
