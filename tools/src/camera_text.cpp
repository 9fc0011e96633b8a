/*
 * Turns a camera's raw data into text and checks. It decodes the identification block, picks a
 * camera from the attached list by index or name, derives picture geometry and buffer sizes from a
 * format entry, and builds the lines that 'info' prints. Many format words pack two 16-bit halves,
 * the horizontal value in the high half and the vertical in the low half, and high16 and low16
 * split them. describeCamera drives the rest: it calls describeFormat for each listed format and
 * featureLine for each feature, using the feature table's ranges and inquiry words. checkScanArea
 * tests an area against the same packed maximum and unit sizes before it is sent.
 */
#include "camera_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <strings.h>

#include "feature_table.h"
#include "numbers.h"

namespace cameratool {

namespace {

// Entries a record has room for; formatCount clamps the record's own count to it, so indexing
// Formats never passes the end.
constexpr std::uint32_t kRecordFormats = 16;

// The packed format words keep the horizontal value in the high 16 bits and the vertical in the
// low 16 bits: 0x05000400 splits into 1280 and 1024.
std::uint32_t high16(std::uint32_t word) {
    return word >> 16;
}
std::uint32_t low16(std::uint32_t word) {
    return word & 0xFFFF;
}

std::string sizeText(std::uint32_t width, std::uint32_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// szName need not end in a zero: strnlen stops at the field's size, so a full field gives all its
// characters.
std::string formatName(const FormatEntry& format) {
    return std::string(format.szName, strnlen(format.szName, sizeof format.szName));
}

// "  brightness (0x800): 0 to 255, automatic mode available, value 128"
std::string featureLine(const Feature& feature, const CameraDataRecord& record, CameraKind kind,
                        const std::map<std::uint32_t, std::uint32_t>& values) {
    // The line is built in the order label, identifier, range, switches, value; a feature that has
    // a name also shows its numeric label in brackets, and one without a name gets no bracket.
    std::string line = "    " + featureLabel(feature);
    if (!feature.name.empty()) {
        line += " (" + featureLabel(feature.id) + ")";
    }
    line += ":";
    const RangeResult range = featureRange(feature, record, kind);
    // Range and switches are printed only for a feature that has an inquiry slot and whose range
    // the record yields; every other feature gets just its value.
    if (range.range && inquirySlot(feature.id)) {
        line += ' ';  // appended apart, as in describeFormat
        line += std::to_string(range.range->min) + " to " + std::to_string(range.range->max) + ",";
        // The switches are read only when inquiryFeature of the slot gives back this very
        // identifier.
        if (const auto slot = inquirySlot(feature.id); feature.id == inquiryFeature(*slot)) {
            const Inquiry inquiry = decodeInquiry(record.uFeatureInquiry[*slot]);
            line += inquiry.autoAvailable ? " automatic mode available," : "";
            line += inquiry.onOffAvailable ? " on/off switch," : "";
        }
    }
    const auto value = values.find(feature.id);
    // A feature missing from values could not be read, and that is reported in place of a number.
    line += value == values.end() ? " value unreadable" : " value " + std::to_string(value->second);
    return line;
}

}  // namespace

// Big-endian: bytes 0x00 0x0A at 3-4 give model code 10, and bytes 0x00 0x03 0xFD at 5-7 give
// serial 1021.
Identity decodeIdentity(const std::uint8_t (&block)[kIdentificationBytes]) {
    return {static_cast<std::uint16_t>(block[3] << 8 | block[4]),
            static_cast<std::uint32_t>(block[5] << 16 | block[6] << 8 | block[7])};
}

std::string modelCodeText(const Identity& identity) {
    // Eight bytes hold the four hexadecimal digits a 16-bit code can need, plus the terminating
    // zero.
    char text[8];
    std::snprintf(text, sizeof text, "%04x", identity.modelCode);
    return text;
}

std::string serialText(const Identity& identity) {
    char text[16];
    // A serial built from 24 bits has at most 8 decimal digits (16777215 is the largest), so the
    // 16-byte buffer never truncates.
    std::snprintf(text, sizeof text, "%08u", identity.serial);
    return text;
}

std::string printable(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        // Only bytes below 0x20 and DEL are replaced; bytes of 0x80 and up pass, so UTF-8 names
        // keep their letters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = '?';
        }
    }
    return result;
}

std::string descriptorName(const CameraDescriptor& descriptor) {
    return std::string(descriptor.szName, strnlen(descriptor.szName, sizeof descriptor.szName));
}

bool isUsbName(std::string_view name) {
    // Case-insensitive prefix test: "usb-2" counts as USB, while any name shorter than three
    // characters is taken for IEEE 1394.
    return name.size() >= 3 && ::strncasecmp(name.data(), "USB", 3) == 0;
}

std::string_view busName(std::string_view name) {
    return isUsbName(name) ? "USB" : "IEEE 1394";
}

CameraChoice chooseCamera(const std::vector<std::string>& names, std::string_view wanted) {
    if (names.empty()) {
        return {std::nullopt, "no camera is attached"};
    }
    // A wanted string made only of digits is always taken as an index, so "07" selects camera 7
    // and a camera whose name is all digits cannot be chosen by name.
    const bool isIndex = !wanted.empty() && std::all_of(wanted.begin(), wanted.end(),
                                                        [](char c) { return c >= '0' && c <= '9'; });
    if (isIndex) {
        const std::optional<std::uint32_t> index = parseUnsigned(wanted);
        // An index that does not parse or is past the end gives the error below; names is not
        // empty here, so size() - 1 cannot wrap.
        if (index && *index < names.size()) {
            return {*index, {}};
        }
        return {std::nullopt, "no camera number " + std::string(wanted) + ": the cameras attached are 0 to " +
                                  std::to_string(names.size() - 1)};
    }
    // Names are compared exactly, case included; when names repeat, the first in list order wins.
    const auto found = std::find(names.begin(), names.end(), wanted);
    if (found == names.end()) {
        return {std::nullopt, "no camera named '" + std::string(wanted) + "' is attached (see 'list')"};
    }
    return {static_cast<std::size_t>(found - names.begin()), {}};
}

Geometry pictureGeometry(const FormatEntry& format) {
    // An 8-bit output is one grey channel; every other bit depth is taken as three channels, B G
    // R.
    return {format.uWidth, format.uHeight, format.uOutputBits == 8 ? 1u : 3u};
}

std::size_t largestPictureBytes(const FormatEntry& format) {
    const bool partial = format.uPartial != 0;
    // For a partial format the buffer must fit the maximum scan area, not just the current one.
    // For example, 640 x 480 now, within 1280 x 1024 at 3 channels, gives 1280 * 1024 * 3 =
    // 3932160 bytes. A fixed format uses its own size.
    const std::size_t width = std::max<std::size_t>(format.uWidth, partial ? high16(format.uMaxSize) : 0);
    const std::size_t height = std::max<std::size_t>(format.uHeight, partial ? low16(format.uMaxSize) : 0);
    return width * height * pictureGeometry(format).channels;
}

std::uint32_t formatCount(const CameraDataRecord& record) {
    return std::min(record.uFormatCount, kRecordFormats);
}

std::uint32_t highestPreset(const CameraDataRecord& record) {
    // Four bits allow presets 0 to 15; a value of 0 means only preset 0 exists.
    return record.uBasicFunctionInquiry & 0xF;
}

std::string pictureSummary(const FormatEntry& format) {
    return sizeText(format.uWidth, format.uHeight) + " pixels, " +
           (format.uOutputBits == 8 ? std::string("8-bit grey")
                                    : std::to_string(format.uOutputBits) + "-bit colour");
}

std::string describeFormat(const FormatEntry& format) {
    // Built by appending: GCC 12 warns wrongly (-Wrestrict) about a literal added to a temporary string.
    std::string text(1, '"');
    text += formatName(format) + "\": " + pictureSummary(format) + ", ";
    text += std::to_string(format.uTransferBits) + " bits per pixel sent, pixel code " +
            std::to_string(format.uPixelCode);
    // A fixed format has no scan area, so its position, maximum and unit words are not shown.
    if (format.uPartial == 0) {
        return text + ", fixed";
    }
    // Position, maximum size and unit size are each split into their horizontal (high) and
    // vertical (low) halves.
    return text + ", partial: scan area at (" + std::to_string(high16(format.uPosition)) + ", " +
           std::to_string(low16(format.uPosition)) + ") within " +
           sizeText(high16(format.uMaxSize), low16(format.uMaxSize)) + " in units of " +
           sizeText(high16(format.uUnitSize), low16(format.uUnitSize));
}

std::vector<std::string> describeCamera(const CameraDataRecord& record, std::string_view name,
                                        const std::optional<Identity>& identity,
                                        const std::map<std::uint32_t, std::uint32_t>& values) {
    std::vector<std::string> lines;
    lines.push_back(std::string(name));
    std::string bus = "  bus: " + std::string(busName(name));
    if (identity) {
        bus += ", model code " + modelCodeText(*identity) + ", serial number " + serialText(*identity);
    }
    lines.push_back(bus);
    char firmware[32];
    std::snprintf(firmware, sizeof firmware, "0x%x", record.uFirmwareVersion);
    lines.push_back("  firmware version: " + std::string(firmware));

    const std::uint32_t formats = formatCount(record);
    std::string current = "current " + std::to_string(record.uCurrentFormat);
    // The record's current index may lie outside the listed formats; then no entry gets the '*'
    // marker, and the summary says so.
    if (record.uCurrentFormat >= formats) {
        current += ", not among them";
    }
    lines.push_back("  formats: " + std::to_string(formats) + " (" + current + ")");
    for (std::uint32_t i = 0; i < formats; ++i) {
        lines.push_back(std::string(i == record.uCurrentFormat ? "  * " : "    ") + std::to_string(i) + " " +
                        describeFormat(record.Formats[i]));
    }

    // featureRange takes the bus and the firmware version along with each feature, so both loops
    // below pass this kind.
    const CameraKind kind{isUsbName(name), record.uFirmwareVersion};
    lines.push_back("  features:");
    // Remembers where the feature lines start, so that an empty section can be detected after both
    // loops.
    const std::size_t featureLines = lines.size();
    for (const auto& feature : knownFeatures()) {
        const auto slot = inquirySlot(feature.id);
        const bool described = slot && featureRange(feature, record, kind).range;
        // A known feature appears when its inquiry slot yields a range, or, when it has no slot at
        // all, when its value could be read.
        if (described || (!slot && values.contains(feature.id))) {
            lines.push_back(featureLine(feature, record, kind, values));
        }
    }
    // An inquiry word of a feature the tool has no name for.
    for (std::size_t slot = 0; slot < std::size(record.uFeatureInquiry); ++slot) {
        // Every inquiry slot is visited, but only entries that findFeature returns without a name
        // are taken, so no named feature from the first pass repeats. The slot's word must also
        // report the feature present.
        const std::uint32_t id = inquiryFeature(slot);
        const std::optional<Feature> feature = findFeature(featureLabel(id));
        if (feature && feature->name.empty() && decodeInquiry(record.uFeatureInquiry[slot]).present) {
            lines.push_back(featureLine(*feature, record, kind, values));
        }
    }
    // No feature line was added, so lines.back() is still the "  features:" header, which becomes
    // "  features: none".
    if (lines.size() == featureLines) {
        lines.back() += " none";
    }

    const std::uint32_t highest = highestPreset(record);
    lines.push_back(
        "  presets: " + (highest == 0 ? std::string("0 only") : "0 to " + std::to_string(highest)) +
        ", current " + std::to_string(record.uCurrentPreset));
    return lines;
}

std::string checkScanArea(const FormatEntry& format, std::uint32_t left, std::uint32_t top,
                          std::uint32_t width, std::uint32_t height) {
    // Fixed formats are refused first; the checks below read the maximum and unit words only for
    // partial formats.
    if (format.uPartial == 0) {
        return "the current format \"" + formatName(format) + "\" is fixed: its scan area cannot be set";
    }
    const std::uint32_t maxWidth = high16(format.uMaxSize);
    const std::uint32_t maxHeight = low16(format.uMaxSize);
    const std::uint32_t unitX = high16(format.uUnitSize);
    const std::uint32_t unitY = low16(format.uUnitSize);
    // In 64 bits, so that a sum past 32 bits is refused rather than wrapped round.
    if (width == 0 || height == 0 || std::uint64_t{left} + width > maxWidth ||
        std::uint64_t{top} + height > maxHeight) {
        // With a maximum of 1280 x 1024, left 8 and width 1272 end at 1280 and pass; left 16 with
        // the same width ends at 1288 and is refused. A zero width or height is refused too.
        return "the area " + sizeText(width, height) + " at (" + std::to_string(left) + ", " +
               std::to_string(top) + ") does not lie within the format's " + sizeText(maxWidth, maxHeight) +
               " pixels";
    }
    // Zero units are refused here, which also keeps the modulo operations from dividing by zero;
    // with units of 8 x 2, left 4 fails while top 4 passes.
    if (unitX == 0 || unitY == 0 || left % unitX != 0 || width % unitX != 0 || top % unitY != 0 ||
        height % unitY != 0) {
        return "left and width must be multiples of " + std::to_string(unitX) + ", top and height of " +
               std::to_string(unitY);
    }
    return {};
}

}  // namespace cameratool
