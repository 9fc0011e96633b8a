// A simulated camera model: what a camera of that kind is and how it starts, read from a model file
// (JSON; read by the shared model file reader, modelfile/: a regular file of at most 1 MiB, a key given
// twice in one object refused). The file is one object with named keys; every number may be written as a JSON
// number or as a "0x…" hexadecimal string, and object keys that name numbers (registers, identifiers,
// offsets) may be decimal or "0x…". Unknown keys are refused, at every level, so a misspelt key is reported
// rather than ignored.
//
//   {
//     "name": "Colour camera",            text of 1 to 249 bytes without control characters, required: the
//                                         camera's name as its flash record gives it (the library appends
//                                         "-N" when listing it, and the whole must fit the descriptor's
//                                         252-byte name text with its terminating zero)
//     "modelCode": "0x000a",              0..65535, required: identification bytes 3 and 4
//     "serial": 1021,                     0..16777215, required: identification bytes 5 to 7
//     "firmwareVersion": 3,               0..4294967295, required; 1 selects the basic preset layout
//     "statusWord": 0,                    0..4294967295, optional (0 = ready): what command 100 reports
//     "inputSignals": "0x00",             0..255, optional: the input lines, bits 8 to 15 of a read of 0x1E08
//     "outputSignals": "0x5",             0..15, optional: outputs 0 to 3 (bits 0 to 3) at the start
//     "registers": {"0x01": "0x0001"},    optional: register (0..255) -> value (0..65535) of the register
//                                         device at I2C address 0x7A
//     "features": {"0x800": 128},         optional: feature identifier (0..65535) -> value (0..4294967295)
//                                         that command 12 reads back until command 8 changes it (except
//                                         the identifiers the camera answers from its own state:
//                                         camera_state.h)
//     "identificationBytes": {"0x10": [1, 2]}   optional: offset (0..255) -> bytes placed there in the
//                                         identification memory; may not touch bytes 3 to 7 (model code
//                                         and serial) nor run past byte 255
//     "formats": [ {                      optional, up to 16 video formats in the order of the record:
//         "name": "1280 x 1024",          text of 1 to 51 bytes without control characters, required
//         "width": 1280, "height": 1024,  1..65535, required: the fixed size, or a partial format's window
//         "transferBits": 8,              8 or 16, required: bits per pixel as the camera sends them
//         "outputBits": 24,               8 or 24, required: 8 monochrome, 24 colour
//         "pixelCode": 1,                 0..4294967295, required: the conversion of the stream
//         "partial": true,                optional (false): whether the scan area can be set
//         "maxWidth": 1280, "maxHeight": 1024,   0..65535, optional (left + width, top + height); the
//                                         window may not run past them
//         "unitWidth": 8, "unitHeight": 2,       0..65535, optional (1): steps of the scan area
//         "left": 0, "top": 0             0..65535, optional (0): the window's position
//       } ],
//     "currentFormat": 0,                 optional (0): index of the format in use, below the format count
//     "formatCountOverride": 17,          0..4294967295, optional: stored as the record's format count in
//                                         place of the number of formats (describes a broken record)
//     "basicFunctionInquiry": 3,          0..4294967295, optional: bits 0-3 the highest preset number;
//                                         default: the number of presets given, less one
//     "featureInquiry": {                 optional: feature identifier (0x800, 0x804 … 0x830, 0x880 …
//                                         0x88C) -> inquiry word, raw (0..4294967295) or structured:
//         "0x81C": {"min": 1, "max": 1024, "auto": false, "onOff": false, "flag29": true,
//                   "present": true}      min and max 0..4095 (min <= max), the flags optional (false;
//                                         "present" true); features not named are absent (word 0)
//       },
//     "presets": [ {"Width": 1280, …} ],  optional, 1 to 4 parameter presets, each an object of preset
//                                         fields by name (Left, Top, Width, Height, Shutter, Brightness,
//                                         Gain, Red, Green, Blue, Gamma, Saturation, Bits, Format,
//                                         TriggerMode, CommandDelay, CommandExposure, SignalInfo,
//                                         uiStateComplete, and beyond firmware version 1 FrameExposure,
//                                         Sharpness, AutoExposure, Iris, Pan, Tilt), each within the width
//                                         the layout of the firmware version gives it; fields not named
//                                         are 0, presets not given are all zeros. Without presets, preset 0
//                                         covers the whole current format (see flash_content.h). Nothing
//                                         is checked against the formats, so a preset may name a format
//                                         or a scan area the camera does not have.
//     "currentPreset": 0,                 optional (0): index of the preset in use, below the number given
//     "savedPresetIndexOverride": 9,      0..255, optional: stored as the preset block's byte 0 and the
//                                         record's current preset in place of currentPreset (describes a
//                                         broken block)
//     "frameRate": 25,                    1..1000, optional (25): frames per second the camera streams
//     "informationBlock": [7, "0x10"]     optional, up to 64 words of 0..4294967295: the frames carry an
//                                         information block (video_transfer.h) whose content ends with
//                                         these words; absent: frames carry no block
//   }
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "modelfile/file_text.h"

namespace camsim {

inline constexpr std::size_t kMaxFormats = 16;
inline constexpr std::size_t kMaxPresets = 4;
// The name, the "-N" the library appends to it and the terminating zero fill the descriptor's 252-byte name
// text at most: a longer name could never be opened.
inline constexpr std::size_t kMaxNameLength = 249;
inline constexpr std::size_t kMaxFormatNameLength = 51;  // 52 bytes with the terminating zero
inline constexpr std::uint32_t kDefaultFrameRate = 25;
inline constexpr std::size_t kMaxModelFileBytes = modelfile::kMaxModelFileBytes;
inline constexpr std::uint8_t kMaxOutputSignals = 0x0F;  // four outputs
inline constexpr std::size_t kMaxInformationWords = 64;

// One video format as the camera data record lists it.
struct VideoFormat {
    std::string name;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint32_t transferBits = 8;
    std::uint32_t outputBits = 8;
    std::uint32_t pixelCode = 0;
    bool partial = false;
    std::uint16_t maxWidth = 0;
    std::uint16_t maxHeight = 0;
    std::uint16_t unitWidth = 1;
    std::uint16_t unitHeight = 1;
    std::uint16_t left = 0;
    std::uint16_t top = 0;
};

// One parameter preset, field by field under the names of the preset block. Each value is kept in 16
// bits; the layout of the firmware version decides how many of them the block stores (8 or 16), and
// the last six exist in the extended layout only.
struct PresetValues {
    std::uint16_t Left = 0;
    std::uint16_t Top = 0;
    std::uint16_t Width = 0;
    std::uint16_t Height = 0;
    std::uint16_t Shutter = 0;
    std::uint16_t Brightness = 0;
    std::uint16_t Gain = 0;
    std::uint16_t Red = 0;
    std::uint16_t Green = 0;
    std::uint16_t Blue = 0;
    std::uint16_t Gamma = 0;
    std::uint16_t Saturation = 0;
    std::uint16_t Bits = 0;
    std::uint16_t Format = 0;
    std::uint16_t TriggerMode = 0;
    std::uint16_t CommandDelay = 0;
    std::uint16_t CommandExposure = 0;
    std::uint16_t SignalInfo = 0;
    std::uint16_t uiStateComplete = 0;
    std::uint16_t FrameExposure = 0;
    std::uint16_t Sharpness = 0;
    std::uint16_t AutoExposure = 0;
    std::uint16_t Iris = 0;
    std::uint16_t Pan = 0;
    std::uint16_t Tilt = 0;

    bool operator==(const PresetValues&) const = default;
};

struct Model {
    std::string name;
    std::uint16_t modelCode = 0;
    std::uint32_t serial = 0;  // 24 bits
    std::uint32_t firmwareVersion = 0;
    std::uint32_t statusWord = 0;
    std::uint8_t inputSignals = 0;
    std::uint8_t outputSignals = 0;                            // bits 0 to 3
    std::map<std::uint8_t, std::uint16_t> registers;           // register device 0x7A, by register
    std::map<std::uint16_t, std::uint32_t> features;           // stored values, by feature identifier
    std::map<std::uint8_t, std::uint8_t> identificationBytes;  // extra identification memory, by offset

    // What the camera's flash holds when new (flash_content.h builds the blocks from it).
    std::vector<VideoFormat> formats;  // at most 16
    std::uint32_t currentFormat = 0;
    std::optional<std::uint32_t> formatCountOverride;
    std::optional<std::uint32_t> basicFunctionInquiry;      // default: highest preset given
    std::map<std::uint16_t, std::uint32_t> featureInquiry;  // inquiry words, by feature identifier
    std::vector<PresetValues> presets;                      // at most 4; none: the default preset 0
    std::uint8_t currentPreset = 0;
    std::optional<std::uint8_t> savedPresetIndexOverride;

    std::uint32_t frameRate = kDefaultFrameRate;                 // frames per second
    std::optional<std::vector<std::uint32_t>> informationBlock;  // the block's own words; none: no block
};

// Either a model or the reason there is none: "<source>: <what is wrong>".
struct ModelResult {
    std::optional<Model> model;
    std::string error;
};

// `sourceName` names the text in error messages (usually the file name as the user gave it).
ModelResult parseModel(const std::string& jsonText, const std::string& sourceName);

// Either the text of a model file or the reason there is none: "<path>: <what is wrong>".
using ModelTextResult = modelfile::FileText;

// Reads the file at `path`: a regular file (never waits on a FIFO) of at most 1 MiB; errors name the
// path as given.
ModelTextResult readModelFile(const std::string& path);

// Reads and parses the file at `path`; errors name the path as given.
ModelResult loadModelFile(const std::string& path);

}  // namespace camsim
