// A simulated IIDC camera as its model file describes it: identity, video formats (fixed ones and
// format-7 modes), feature inquiry words with their factory settings, the camera's own registers and the
// initial content of its memory channels.
//
// A model file is one JSON object, read by the shared model file reader (modelfile/): a regular file of
// at most 1 MiB; a key given twice in one object, an unknown field and a text with control characters
// refuse the model. Numbers are JSON numbers or "0x..." texts; keys that name numbers (features,
// registers) are decimal or "0x...".
//   "name"                  1 to 200 bytes, not beginning with "USB" (required); the camera's name is
//                           the model name and " #<position>", well within a descriptor's name text
//   "vendor"                second name text, up to 254 bytes
//   "modelCode", "serial"   16 and 24 bits, the identification block's bytes 3-4 and 5-7 (required)
//   "firmwareVersion"       32 bits (required)
//   "basicFunctionInquiry"  bits 0 to 3: the highest memory channel
//   "inputStates"           8 bits, the input lines; "outputLines": 0 to 8 output lines
//   "formats"               1 to 16 objects: "name" (up to 51 bytes), "format" and "mode" (0 to 7,
//                           each pair once), "frameRate" (1.875, 3.75, 7.5, 15, 30, 60, 120 or 240),
//                           "width", "height", "transferBits" (8 or 16, default 8), "outputBits" (8 grey
//                           or 24 colour, default 8), "pixelCode" (default 1); format 7 adds "maxWidth",
//                           "maxHeight", "unitWidth", "unitHeight", "left", "top" (position and size
//                           multiples of the units, inside the sensor), and its modes are listed in the
//                           order 0, 1, 2, ...
//   "currentFormat"         index into "formats" at power-up (default 0)
//   "featureInquiry"        feature id -> {"min", "max" (12 bits), "onOff", "auto", "flag29"}, for the 17
//                           features 0x800 to 0x830 and 0x880 to 0x88C
//   "features"              feature id -> factory value (24 bits) or {"value", "on", "auto"}
//   "registers"             offset 0x1000 to 0x7FFC (not 0x1E14) -> factory value: the camera's own
//                           registers
//   "memoryChannels"        channel 1, 2, ...: {"currentFormat", "features", "registers"} that differ
//                           from the factory settings
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "iidc_registers.h"

namespace firewell {

inline constexpr std::size_t kMaxFormats = 16;
inline constexpr std::size_t kMaxFormatNameLength = 51;
inline constexpr std::size_t kMaxModelNameLength = 200;
inline constexpr std::size_t kMaxVendorLength = 254;
inline constexpr std::uint32_t kMaxImageSide = 8192;
// The camera's own registers sit at these offsets from the base, below the format-7 blocks.
inline constexpr std::uint32_t kFirstOwnRegister = 0x1000;
inline constexpr std::uint32_t kLastOwnRegister = 0x7FFC;

struct FormatModel {
    std::string name;
    unsigned format = 0;      // IIDC video format, 0 to 7
    unsigned mode = 0;        // IIDC video mode, 0 to 7
    unsigned rateCode = 0;    // IIDC frame-rate code, 0 to 7
    std::uint32_t width = 0;  // fixed size; for format 7 the initial image size
    std::uint32_t height = 0;
    std::uint32_t transferBits = 8;  // 8 or 16
    std::uint32_t outputBits = 8;    // 8 grey or 24 colour
    std::uint32_t pixelCode = 1;
    // Format 7 only: the sensor, the units and the initial image position.
    std::uint32_t maxWidth = 0;
    std::uint32_t maxHeight = 0;
    std::uint32_t unitWidth = 0;
    std::uint32_t unitHeight = 0;
    std::uint32_t left = 0;
    std::uint32_t top = 0;

    bool isFormat7() const { return format == iidc::kFormat7; }
};

// Settings a memory channel holds beyond the factory ones.
struct ChannelModel {
    std::optional<std::size_t> currentFormat;
    std::map<std::size_t, std::uint32_t> featureControls;  // feature index -> control word
    std::map<std::uint32_t, std::uint32_t> registers;      // own register offset -> value
};

struct Model {
    std::string name;
    std::string vendor;
    std::uint16_t modelCode = 0;
    std::uint32_t serial = 0;
    std::uint32_t firmwareVersion = 0;
    std::uint32_t basicFunctionInquiry = 0;  // bits 0 to 3: highest memory channel
    std::vector<FormatModel> formats;        // format-7 modes in the order 0, 1, 2, ...
    std::size_t currentFormat = 0;
    std::array<std::uint32_t, iidc::kFeatureCount> featureInquiry{};
    std::array<std::uint32_t, iidc::kFeatureCount> featureControls{};  // factory: value, on and auto bits
    std::uint32_t inputStates =
        0;                     // bits 0 to 7: the input lines, read in bits 8 to 15 of the outputs register
    unsigned outputLines = 0;  // 0 to 8 output lines, bits 0 to outputLines - 1 of the outputs register
    std::map<std::uint32_t, std::uint32_t> registers;  // own register offset -> factory value
    std::vector<ChannelModel> channels;                // channel 1 first

    unsigned highestChannel() const { return basicFunctionInquiry & 0xF; }
};

struct ModelResult {
    std::optional<Model> model;
    std::string error;  // why the model was refused: "<source>: <what is wrong>"
};

// Reads a model from its JSON text. Every field is checked; the first that breaks its rule refuses the
// model with a text naming `sourceName` and the field.
ModelResult parseModel(const std::string& text, const std::string& sourceName);

// Reads and parses a model file (a regular file of at most 1 MiB, never waiting on a FIFO); the errors
// name the path as given.
ModelResult loadModelFile(const std::string& path);

}  // namespace firewell
