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
//   7   I2C write (addr, 7, reg, hi, lo): the register becomes hi:lo.
//   8   set value (0, 8, id, value, word 3): the value is stored for the identifier.
//   9   I2C read (addr, 9, reg): reply bytes 0, 1 = the register, high byte first (0 if never set).
//   10  I2C one-byte write (addr, 10, reg, data): the register becomes data (an 8-bit register: its
//       high byte reads 0 afterwards).
//   11  identification read (0, 11, offset hi, offset lo, count <= 64): count bytes of the 256-byte
//       identification memory from that offset; bytes past its end and past count read 0.
//   12  value read (0, 12, id hi, id lo): reply bytes 0-3 = the stored value little-endian, 4-7 = 0;
//       0x1E08 reads the input lines in bits 8 to 15.
//   18  on/off (form of 8): stored per identifier.
//   28  automatic mode (form of 8): stored per identifier.
//   100 status: reply bytes 0-3 = the status word, big-endian.
// Only the register device at I2C address 0x7A answers I2C commands; any other address fails. Other
// command codes are accepted and change nothing (the request log keeps them).
//
// A reply read (0x22204C; pipe header pipe 1, length 64; room for 64 bytes) returns the reply of the last
// command written on the same connection: zeros for commands without a reply, for a failed command and
// before any command. Reading does not consume it.
//
// Stream requests are not served yet and fail, as does every unknown control code and every malformed
// request (bad pipe header, length word not matching the input, data too short for its command).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "camsim/flash_memory.h"
#include "camsim/model.h"

namespace camsim {

inline constexpr std::uint8_t kRegisterDeviceAddress = 0x7A;
inline constexpr std::size_t kIdentificationMemorySize = 256;
inline constexpr std::size_t kReplySize = 64;
inline constexpr std::uint16_t kInputSignalsIdentifier = 0x1E08;
inline constexpr std::size_t kMaxFlashWriteBytes = 51;

// Everything commands change, shared by all connections to one camera.
struct CameraState {
    std::uint32_t statusWord = 0;
    std::uint8_t inputSignals = 0;
    std::array<std::uint8_t, kIdentificationMemorySize> identification{};
    std::map<std::uint8_t, std::uint16_t> registers;       // register device 0x7A
    std::map<std::uint16_t, std::uint32_t> featureValues;  // command 8 (and the model's initial values)
    std::map<std::uint16_t, std::uint32_t> featureOnOff;   // command 18
    std::map<std::uint16_t, std::uint32_t> featureAuto;    // command 28
    int fifoResets = 0;                                    // command 5
    FlashMemory flash{erasedFlashImage()};                 // commands 0 to 3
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

}  // namespace camsim
