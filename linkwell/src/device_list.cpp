// The device list and the camera data record as the library hands them out.
#include <cstring>
#include <memory>
#include <new>

#include "device_state.h"
#include "device_table.h"
#include "entry_points.h"
#include "flash.h"
#include "linkwell/linkwell.h"
#include "linkwell/records.h"
#include "platform/trace.h"
#include "process_attach.h"
#include "shared_data.h"

namespace linkwell {

namespace {

// Appends "-N" to the name when the suffix and the terminating zero fit in the 252-byte name text;
// a longer name stays as it is (and so names no device).
void appendIndexSuffix(CameraDescriptor& descriptor, int index) {
    std::size_t length = strnlen(descriptor.szName, sizeof(descriptor.szName));
    if (length + 3 > sizeof(descriptor.szName)) {
        platform::trace("can't add the index to %.252s device \r\n", descriptor.szName);
        return;
    }
    descriptor.szName[length] = '-';
    descriptor.szName[length + 1] = static_cast<char>('0' + index);
    descriptor.szName[length + 2] = '\0';
}

}  // namespace

void getSupportedDeviceList(LinkwellDeviceList* pList) {
    if (pList == nullptr) {
        return;
    }
    int count = enumerateDevices();
    std::unique_ptr<CameraDataRecord> record(new (std::nothrow) CameraDataRecord);
    if (!record) {
        return;  // the list stays untouched
    }
    // From here the count holds the entries written so far, whatever ends the listing early.
    pList->uCount = 0;
    std::uint32_t listed = 0;
    for (int index = 0; index < count; ++index) {
        if (!readFlash(index, kRecordBlock, sizeof(CameraDataRecord),
                       reinterpret_cast<std::uint8_t*>(record.get()))) {
            continue;
        }
        if (SharedData* data = sharedData()) {
            storeShared(data->bPresence[index], 1);
        }
        appendIndexSuffix(record->Descriptor, index);
        std::memcpy(&pList->Devices[listed], &record->Descriptor, sizeof(CameraDescriptor));
        pList->uCount = ++listed;
    }
}

std::int32_t getUrgentInfo(const char* szCameraName, uint32_t* puFirmwareVersion) {
    auto index = deviceIndexOfName(szCameraName);
    if (!index) {
        return 2;
    }
    if (puFirmwareVersion == nullptr) {
        return 0;
    }
    *puFirmwareVersion = deviceState(*index).record.uFirmwareVersion;
    return 1;
}

std::int32_t readDeviceParams(const CameraDescriptor* pDescriptor, CameraDataRecord* pRecord) {
    auto index = pDescriptor != nullptr ? deviceIndexOfName(pDescriptor->szName) : std::nullopt;
    if (!index) {
        platform::trace("USBReadDeviceParams: failed get index from %.252s \r\n",
                        pDescriptor != nullptr ? pDescriptor->szName : "");
        return 0;
    }
    if (pRecord == nullptr) {
        return 0;
    }
    DeviceState& device = deviceState(*index);
    *pRecord = device.record;
    // Only the copy carries the current scan area and preset index.
    if (pRecord->uCurrentFormat < LINKWELL_MAX_FORMATS) {
        FormatEntry& current = pRecord->Formats[pRecord->uCurrentFormat];
        current.uHeight = device.scanArea.Height;
        current.uWidth = device.scanArea.Width;
        current.uPosition = device.scanArea.Left << 16 | (device.scanArea.Top & 0xFFFF);
    }
    pRecord->uCurrentPreset = device.workingCopy[0];
    return 1;
}

}  // namespace linkwell
