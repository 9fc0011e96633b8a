// A simulated camera model: what a camera of that kind is and how it starts, read from a model file
// (JSON). The file is one object with named keys; every number may be written as a JSON number or as a
// "0x…" hexadecimal string, and object keys that name numbers (registers, identifiers, offsets) may be
// decimal or "0x…". Unknown keys are refused, so a misspelt key is reported rather than ignored.
//
//   {
//     "name": "Colour camera",            text, required: the camera's name
//     "modelCode": "0x000a",              0..65535, required: identification bytes 3 and 4
//     "serial": 1021,                     0..16777215, required: identification bytes 5 to 7
//     "firmwareVersion": 3,               0..4294967295, required
//     "statusWord": 0,                    0..4294967295, optional (0 = ready): what command 100 reports
//     "inputSignals": "0x00",             0..255, optional: the input lines, bits 8 to 15 of a read of 0x1E08
//     "registers": {"0x01": "0x0001"},    optional: register (0..255) -> value (0..65535) of the register
//                                         device at I2C address 0x7A
//     "features": {"0x800": 128},         optional: feature identifier (0..65535) -> value (0..4294967295)
//                                         that command 12 reads back until command 8 changes it
//     "identificationBytes": {"0x10": [1, 2]}   optional: offset (0..255) -> bytes placed there in the
//                                         identification memory; may not touch bytes 3 to 7 (model code
//                                         and serial) nor run past byte 255
//   }
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace camsim {

inline constexpr std::uint32_t kMaxSerial = 0xFFFFFF;

struct Model {
    std::string name;
    std::uint16_t modelCode = 0;
    std::uint32_t serial = 0;  // 24 bits
    std::uint32_t firmwareVersion = 0;
    std::uint32_t statusWord = 0;
    std::uint8_t inputSignals = 0;
    std::map<std::uint8_t, std::uint16_t> registers;           // register device 0x7A, by register
    std::map<std::uint16_t, std::uint32_t> features;           // stored values, by feature identifier
    std::map<std::uint8_t, std::uint8_t> identificationBytes;  // extra identification memory, by offset
};

// Either a model or the reason there is none: "<source>: <what is wrong>".
struct ModelResult {
    std::optional<Model> model;
    std::string error;
};

// `sourceName` names the text in error messages (usually the file name as the user gave it).
ModelResult parseModel(const std::string& jsonText, const std::string& sourceName);

// Reads and parses the file at `path`; errors name the path as given.
ModelResult loadModelFile(const std::string& path);

}  // namespace camsim
