// Loading a lookup table into the camera: one header packet, then the table in 64-byte pieces.
#include <algorithm>
#include <cstdint>

#include "command_channel.h"
#include "device_state.h"
#include "device_table.h"
#include "entry_points.h"
#include "linkwell/linkwell.h"
#include "packets.h"
#include "platform/memory_check.h"
#include "platform/pause.h"
#include "platform/trace.h"

namespace linkwell {

namespace {

constexpr unsigned kTablePauseMs = 50;
constexpr std::size_t kPiece = 64;
constexpr std::uint8_t kGammaTable = 3;
constexpr std::uint8_t kLogGammaTable = 100;
constexpr std::uint32_t kWhiteBalanceId = 0x80C;
constexpr std::uint32_t kTakesRegisterValuesFlag = 1u << 29;
constexpr std::uint32_t kMonochromeBits = 8;

bool isGammaTable(std::uint8_t table) {
    return table == kGammaTable || table == kLogGammaTable;
}

// Colour tables need a colour format and a camera that takes colour tables at all.
bool colourTableRefused(DeviceState& device) {
    const CameraDataRecord& record = device.record;
    if (record.uCurrentFormat < LINKWELL_MAX_FORMATS &&
        record.Formats[record.uCurrentFormat].uOutputBits == kMonochromeBits) {
        platform::trace("Sending Colour Table Canceled - camera does not support colour mode\r\n");
        return true;
    }
    if (*featureInquiry(device.record, kWhiteBalanceId) & kTakesRegisterValuesFlag) {
        platform::trace("Sending colour table is canceled, we send the colour register's value instead \r\n");
        return true;
    }
    return false;
}

}  // namespace

std::int32_t sendTable(const char* szCameraName, uint32_t uTable, uint32_t uSize, const uint8_t* pTable) {
    auto index = deviceIndexOfName(szCameraName);
    if (!index) {
        return 0;
    }
    const auto table = static_cast<std::uint8_t>(uTable);
    const std::size_t size = uSize & 0xFFFF;
    // Every byte is sent as it is: a table the caller cannot provide in full is refused up front.
    if (size > 0 && (pTable == nullptr || !platform::isReadableRange(pTable, size))) {
        return 0;
    }
    Device device(*index);
    if (!device.valid() || (!isGammaTable(table) && colourTableRefused(deviceState(*index)))) {
        return 0;
    }
    bool last = writeCommand(device, tableHeader(table));
    if (!last) {
        return 0;
    }
    platform::pauseMs(kTablePauseMs);
    // A final piece shorter than 64 bytes carries only the table's own bytes.
    for (std::size_t offset = 0; offset < size; offset += kPiece) {
        last = writeCommand(device, makeCommandPacket({pTable + offset, std::min(kPiece, size - offset)}));
        platform::pauseMs(kTablePauseMs);
    }
    return last ? 1 : 0;
}

}  // namespace linkwell
