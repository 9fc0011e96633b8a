// A camera in words: its identification (model code and serial number from the identification block),
// its bus, and its data record (formats, features, presets) as 'info' prints it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "optiport/optiport.h"

namespace cameratool {

inline constexpr std::size_t kIdentificationBytes = 128;

struct Identity {
    std::uint16_t modelCode = 0;
    std::uint32_t serial = 0;
    bool operator==(const Identity&) const = default;
};

// Model code from bytes 3-4, serial number from bytes 5-7 of the identification block (big-endian).
Identity decodeIdentity(const std::uint8_t (&block)[kIdentificationBytes]);
std::string modelCodeText(const Identity& identity);  // 4 hexadecimal digits: 000a
std::string serialText(const Identity& identity);     // 8 decimal digits: 00001021

// The text with every control character shown as '?': camera names come from the cameras, and a
// terminal must not take them for commands.
std::string printable(std::string_view text);

// The name text of a descriptor, up to its terminating zero.
std::string descriptorName(const CameraDescriptor& descriptor);
// "USB" or "IEEE 1394", as the camera API decides the bus from the name.
bool isUsbName(std::string_view name);
std::string_view busName(std::string_view name);

// Which camera a command names: the list index, or a name of the list. The index, or an error line.
struct CameraChoice {
    std::optional<std::size_t> index;
    std::string error;
};
CameraChoice chooseCamera(const std::vector<std::string>& names, std::string_view wanted);

// Picture geometry of a format entry: the current size (a partial format's scan area) and the largest
// it can become.
struct Geometry {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t channels = 1;  // 1 grey, 3 B, G, R
};
Geometry pictureGeometry(const FormatEntry& format);
// Bytes of the largest picture the format can deliver, whatever scan area is set.
std::size_t largestPictureBytes(const FormatEntry& format);
// The formats the record lists (its count, at most the 16 entries it has room for).
std::uint32_t formatCount(const CameraDataRecord& record);
// The highest preset number the camera offers (bits 0-3 of the basic function inquiry).
std::uint32_t highestPreset(const CameraDataRecord& record);

// The picture a format delivers: "1280 x 1024 pixels, 24-bit colour" or "... 8-bit grey".
std::string pictureSummary(const FormatEntry& format);

// One format as words: "1280 x 1024 pixels, colour (24 bits, B G R), 8 bits sent, pixel code 1,
// partial: ...".
std::string describeFormat(const FormatEntry& format);

// The lines of 'info': the camera's name, bus and identification, firmware, formats with the current
// one marked, the features present with their range, switches and current value (`values` holds what
// could be read, by identifier), and the presets.
std::vector<std::string> describeCamera(const CameraDataRecord& record, std::string_view name,
                                        const std::optional<Identity>& identity,
                                        const std::map<std::uint32_t, std::uint32_t>& values);

// Whether the scan area may be set on the format: empty when it may, else one line saying why not.
std::string checkScanArea(const FormatEntry& format, std::uint32_t left, std::uint32_t top,
                          std::uint32_t width, std::uint32_t height);

}  // namespace cameratool
