/*
 * Builds the table of typed USB entry points from a symbol lookup. Every entry of
 * g_LinkwellOrdinals is resolved by export name into the slot of its ordinal; the first name with
 * no export is reported through missing and nothing is returned, so no UsbLibrary with a null
 * entry comes out. Each member is then filled from its ordinal's slot; no member reads slots 0 and
 * 22.
 */
#include "usb_library.h"

#include <array>

#include "linkwell/ordinals.h"

namespace optiport {
namespace {

using Slots = std::array<void*, LINKWELL_ORDINAL_COUNT + 1>;

// Deduces the pointer type from the member itself, so each fill names only the slot.
template <typename Function>
void take(Function& entry, void* address) {
    entry = reinterpret_cast<Function>(address);
}

}  // namespace

std::optional<UsbLibrary> bindUsbLibrary(const SymbolLookup& lookup, std::string* missing) {
    Slots slots{};
    for (const LinkwellOrdinal& ordinal : g_LinkwellOrdinals) {
        void* address = lookup(ordinal.szExport);
        if (address == nullptr) {
            *missing = ordinal.szExport;
            return std::nullopt;
        }
        slots[static_cast<std::size_t>(ordinal.nOrdinal)] = address;
    }
    UsbLibrary usb;
    take(usb.controlLink, slots[1]);
    take(usb.readDeviceParams, slots[2]);
    take(usb.getSuppDeviceList, slots[3]);
    take(usb.initDevice, slots[4]);
    take(usb.registerClient, slots[5]);
    take(usb.deRegisterClient, slots[6]);
    take(usb.setFormat, slots[7]);
    take(usb.setCameraFeature, slots[8]);
    take(usb.getCameraFeature, slots[9]);
    take(usb.setOnOffFeature, slots[10]);
    take(usb.getOnOffFeature, slots[11]);
    take(usb.setAutoFeature, slots[12]);
    take(usb.getAutoFeature, slots[13]);
    take(usb.saveParams, slots[14]);
    take(usb.loadParams, slots[15]);
    take(usb.deviceSwReset, slots[16]);
    take(usb.sendTable, slots[17]);
    take(usb.liveVideoStart, slots[18]);
    take(usb.liveVideoStop, slots[19]);
    take(usb.setScanArea, slots[20]);
    take(usb.captureFrame, slots[21]);
    take(usb.liveVideoStartEx, slots[23]);
    take(usb.registerPnpFunction, slots[24]);
    take(usb.videoOnCallbackStart, slots[25]);
    take(usb.getCameraId, slots[26]);
    take(usb.getUrgentInfo, slots[27]);
    take(usb.getData, slots[28]);
    take(usb.captureFrameEx, slots[29]);
    take(usb.reset, slots[30]);
    return usb;
}

}  // namespace optiport
