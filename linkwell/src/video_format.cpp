// Video formats, the scan area of a partial format, and the camera window programmed before frames are
// read.
#include <cstdint>

#include "camera_status.h"
#include "device_state.h"
#include "device_table.h"
#include "entry_points.h"
#include "linkwell/linkwell.h"
#include "packets.h"
#include "platform/trace.h"
#include "preset_push.h"
#include "video_format.h"

namespace linkwell {

namespace {

// Identifiers of the four window values and of the frame exposure, each sent with kCmdSetValue by
// setCameraWindow or setFormat.
constexpr std::uint32_t kWindowLeftId = 0x108;
constexpr std::uint32_t kWindowTopId = 0x109;
constexpr std::uint32_t kWindowWidthId = 0x10A;
constexpr std::uint32_t kWindowHeightId = 0x10B;
constexpr std::uint32_t kFrameExposureId = 0x810;
constexpr std::int64_t kMinWindowWidth = 32;
constexpr std::int64_t kMinWindowHeight = 16;

// A format record packs two 16-bit values into one word, the horizontal one in the high half and
// the vertical one in the low half, e.g. a uMaxSize of 0x05000400 reads as 1280 by 1024.
std::uint32_t high16(std::uint32_t word) {
    return word >> 16;
}
std::uint32_t low16(std::uint32_t word) {
    return word & 0xFFFF;
}

}  // namespace

// The tests run in order and the first failure decides. With a maximum of 1280 by 1024 and units
// 0x00080004 (8 across, 4 down), left 4 with width 640 passes the bounds test (644 ≤ 1280) and
// then gives WrongUnit, since 4 % 8 is 4.
ScanAreaCheck checkScanArea(const FormatEntry& format, std::uint32_t left, std::uint32_t top,
                            std::uint32_t width, std::uint32_t height) {
    if (format.uPartial == 0) {
        return ScanAreaCheck::FixedFormat;
    }
    // Sums in 64 bits: a left or top near the top of the range must not wrap round into an accepted area.
    if (std::uint64_t{left} + width > high16(format.uMaxSize) ||
        std::uint64_t{top} + height > low16(format.uMaxSize) || width == 0 || height == 0) {
        // An empty area (width or height 0) is reported here too, not as a unit error.
        return ScanAreaCheck::OutOfBounds;
    }
    // A unit of 0 in the record puts no constraint on the position and size.
    const std::uint32_t unitX = high16(format.uUnitSize) != 0 ? high16(format.uUnitSize) : 1;
    const std::uint32_t unitY = low16(format.uUnitSize) != 0 ? low16(format.uUnitSize) : 1;
    if (left % unitX != 0 || width % unitX != 0 || top % unitY != 0 || height % unitY != 0) {
        return ScanAreaCheck::WrongUnit;
    }
    return ScanAreaCheck::Accepted;
}

// The values are signed, so negative offsets and sizes are refused, and the sums are taken in 64
// bits. With a 1280-wide maximum, left 1260 and width 32 reach 1292 and are refused.
bool windowAcceptable(const FormatEntry& format, std::int32_t left, std::int32_t top, std::int32_t width,
                      std::int32_t height) {
    const std::int64_t maxWidth = high16(format.uMaxSize);
    const std::int64_t maxHeight = low16(format.uMaxSize);
    return left <= maxWidth && top <= maxHeight && std::int64_t{left} + width <= maxWidth &&
           std::int64_t{top} + height <= maxHeight && left >= 0 && top >= 0 && width >= kMinWindowWidth &&
           height >= kMinWindowHeight && width % 4 == 0 && height % 2 == 0;
}

// Returns 2 for an unknown camera name, the refusal code from statusRefusal, 0 for a rejected
// area, and 1 otherwise. A fixed format is not a failure: the scan area becomes the whole format
// picture and the call returns 1.
std::uint32_t setScanArea(const char* szCameraName, uint32_t uLeft, uint32_t uTop, uint32_t uWidth,
                          uint32_t uHeight) {
    auto index = deviceIndexOfName(szCameraName);
    if (!index) {
        return 2;
    }
    DeviceState& device = deviceState(*index);
    if (auto refusal = statusRefusal(*index, device.record)) {
        return *refusal;
    }
    // An index outside Formats cannot name an entry, so the call ends with 0 before the scan area
    // is touched.
    if (device.record.uCurrentFormat >= LINKWELL_MAX_FORMATS) {
        return 0;
    }
    const FormatEntry& format = device.record.Formats[device.record.uCurrentFormat];
    switch (checkScanArea(format, uLeft, uTop, uWidth, uHeight)) {
        case ScanAreaCheck::FixedFormat:
            platform::trace("%s USBSetScanArea - Current format ( %d ) is not a partial format \r\n",
                            szCameraName, device.record.uCurrentFormat);
            device.scanArea = {0, 0, format.uWidth, format.uHeight};
            break;
        case ScanAreaCheck::OutOfBounds:
            platform::trace(
                "%s USBSetScanArea - Wrong width,height or offsets : Left - %d, Top - %d, Width - %d, "
                "Height - %d \r\n",
                szCameraName, uLeft, uTop, uWidth, uHeight);
            return 0;
        case ScanAreaCheck::WrongUnit:
            platform::trace("%s USBSetScanArea - Wrong unit size \r\n", szCameraName);
            return 0;
        case ScanAreaCheck::Accepted:
            device.scanArea = {uLeft, uTop, uWidth, uHeight};
            break;
    }
    // Reached only for FixedFormat and Accepted, so the shutter limit follows the scan height just
    // stored.
    setShutterMaximum(device.record, device.scanArea.Height);
    return 1;
}

// Saves the outgoing format's window, sends the new format, then applies the new format's stored
// window, shutter and frame exposure. A 0 after the format was sent leaves record.uCurrentFormat
// on the new format with only part of that setup sent.
std::int32_t setFormat(const char* szCameraName, uint32_t uFormat) {
    auto index = deviceIndexOfName(szCameraName);
    if (!index) {
        return 0;
    }
    DeviceState& device = deviceState(*index);
    CameraDataRecord& record = device.record;
    if (auto refusal = statusRefusal(*index, record)) {
        return static_cast<int32_t>(*refusal);
    }
    if (uFormat >= usableFormatCount(record)) {
        return 0;
    }
    // The format left behind remembers its window.
    if (record.uCurrentFormat < LINKWELL_MAX_FORMATS) {
        FormatEntry& previous = record.Formats[record.uCurrentFormat];
        previous.uPosition = low16(device.scanArea.Left) << 16 | low16(device.scanArea.Top);
        previous.uWidth = device.scanArea.Width;
        previous.uHeight = device.scanArea.Height;
    }
    // The format is sent before uCurrentFormat changes, so a refused send leaves the record on the
    // old format, with its window already saved.
    if (!sendValue(*index, kCmdSetValue, kFormatId, uFormat)) {
        return 0;
    }
    record.uCurrentFormat = uFormat;
    const FormatEntry& format = record.Formats[uFormat];
    if (USBSetScanArea(szCameraName, high16(format.uPosition), low16(format.uPosition), format.uWidth,
                       format.uHeight) == 0) {
        return 0;
    }
    // The shutter maximum follows the format height unless the shutter inquiry has
    // kShutterKeepFlag set.
    if ((*featureInquiry(record, kShutterId) & kShutterKeepFlag) == 0) {
        setShutterMaximum(record, format.uHeight);
    }
    const int preset = device.currentPreset();
    // The preset and the camera both get the format height as the shutter value, but the camera
    // gets only its low 16 bits.
    writePresetField(device.working(), device.layout(), preset, PresetField::Shutter, format.uHeight);
    if (!sendValue(*index, kCmdSetValue, kShutterId, format.uHeight & 0xFFFF)) {
        return 0;
    }
    // Only the Extended layout has a frame-exposure field, and a field that cannot be read is sent
    // as 0.
    if (device.layout() == PresetLayout::Extended) {
        auto frameExposure =
            readPresetField(device.working(), device.layout(), preset, PresetField::FrameExposure);
        if (!sendValue(*index, kCmdSetValue, kFrameExposureId, frameExposure.value_or(0))) {
            return 0;
        }
    }
    return 1;
}

// Takes the bus index directly: there is no name lookup and no status check. The whole window is
// checked even when a flag is 0, so a value that is not sent must still be in range.
std::int32_t setCameraWindow(int8_t BusIndex, int32_t nLeft, int32_t nTop, int32_t nWidth, int32_t nHeight,
                             uint8_t bSetLeft, uint8_t bSetTop, uint8_t bSetWidth, uint8_t bSetHeight) {
    if (BusIndex < 0 || BusIndex >= kMaxDevices) {
        return 0;
    }
    const CameraDataRecord& record = deviceState(BusIndex).record;
    if (record.uCurrentFormat >= LINKWELL_MAX_FORMATS ||
        !windowAcceptable(record.Formats[record.uCurrentFormat], nLeft, nTop, nWidth, nHeight)) {
        return 0;
    }
    // Width and height are sent before left and top. A failed send returns 0 and leaves the values
    // already sent in place.
    const struct {
        uint8_t flag;
        std::uint32_t identifier;
        std::int32_t value;
    } order[] = {{bSetWidth, kWindowWidthId, nWidth},
                 {bSetHeight, kWindowHeightId, nHeight},
                 {bSetLeft, kWindowLeftId, nLeft},
                 {bSetTop, kWindowTopId, nTop}};
    for (const auto& item : order) {
        if (item.flag != 0 &&
            !sendValue(BusIndex, kCmdSetValue, item.identifier, static_cast<std::uint32_t>(item.value))) {
            return 0;
        }
    }
    return 1;
}

}  // namespace linkwell
