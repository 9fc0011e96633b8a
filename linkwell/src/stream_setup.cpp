/*
 * Draws what a stream start needs from a device's state. It programs the camera window, copies the
 * current format into the read parameters, reads the preset saturation and checks the caller's
 * ring for room.
 */
#include "stream_setup.h"

#include "platform/memory_check.h"

#include "linkwell/linkwell.h"

namespace linkwell {

bool programCameraWindow(int index, const DeviceState& device) {
    const ScanArea& area = device.scanArea;
    // The four trailing 1s are passed as they stand; any non-zero result counts as success.
    return SetCameraWindow(static_cast<int8_t>(index), static_cast<int32_t>(area.Left),
                           static_cast<int32_t>(area.Top), static_cast<int32_t>(area.Width),
                           static_cast<int32_t>(area.Height), 1, 1, 1, 1) != 0;
}

void takeFormat(ReadParameters& read, const DeviceState& device, int index) {
    const CameraDataRecord& record = device.record;
    // The index is reduced modulo LINKWELL_MAX_FORMATS, so an out-of-range current format still
    // selects an entry.
    const FormatEntry& format = record.Formats[record.uCurrentFormat % LINKWELL_MAX_FORMATS];
    read.OutputBits = format.uOutputBits;
    read.PixelCode = format.uPixelCode;
    // Bits to bytes: 16 gives 2, and any remainder under 8 bits is dropped.
    read.BytesPerPixel = format.uTransferBits >> 3;
    read.Width = device.scanArea.Width;
    read.Height = device.scanArea.Height;
    read.FirmwareVersion = record.uFirmwareVersion;
    read.Device = index;
    read.bStopRequest = false;
}

std::uint32_t presetSaturation(DeviceState& device) {
    // A preset without this field yields 0.
    return readPresetField(device.working(), device.layout(), device.currentPreset(), PresetField::Saturation)
        .value_or(0);
}

std::uint32_t firstRingBufferWithoutRoom(const DirectBufferRing& ring, std::uint32_t transferBytes) {
    for (std::uint32_t i = 0; i < ring.nBuffers; ++i) {
        // Checked in index order, so the lowest failing buffer is reported.
        if (!platform::isWritableRange(ring.pDirectBuffer[i], transferBytes)) {
            return i;
        }
    }
    return ring.nBuffers;
}

}  // namespace linkwell
