/*
 * Decides which library serves the camera a descriptor names. Before the name is read, all 255
 * bytes of the descriptor must be readable. The name is then tested for a leading "USB" in any
 * case and for a match in the IEEE 1394 list, in the order the caller picks. A name that begins
 * with "USB" and is also listed as 1394 therefore goes to 1394 under FirewireFirst and to USB
 * under UsbFirst.
 */
#include "bus.h"

#include <strings.h>
#include <cstdint>
#include <cstring>

#include "linkwell/linkwell.h"
#include "platform/memory_check.h"

namespace optiport {
namespace {

constexpr std::size_t kNameBytes = sizeof(CameraDescriptor::szName);

bool isUsbName(const char* name) {
    return ::strncasecmp(name, "USB", 3) == 0;
}

// Name texts compared up to their terminating zero, or over the whole name field when it has none.
bool sameName(const char* name, const unsigned char* listed) {
    return std::strncmp(name, reinterpret_cast<const char*>(listed), kNameBytes) == 0;
}

bool isListedName(const char* name, const FirewellDeviceList& list) {
    // The count is capped at FIREWELL_MAX_CAMERAS, so a uCount larger than the Devices array can
    // never drive the loop past its end.
    const std::uint32_t count = list.uCount < FIREWELL_MAX_CAMERAS ? list.uCount : FIREWELL_MAX_CAMERAS;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (sameName(name, list.Devices[i])) {
            return true;
        }
    }
    return false;
}

}  // namespace

Bus busOf(const void* descriptor, const FirewellDeviceList& firewireList, BusOrder order) {
    if (descriptor == nullptr || !platform::isReadableRange(descriptor, sizeof(CameraDescriptor))) {
        return Bus::None;
    }
    const char* name = static_cast<const CameraDescriptor*>(descriptor)->szName;
    if (order == BusOrder::FirewireFirst && isListedName(name, firewireList)) {
        return Bus::Firewire;
    }
    if (isUsbName(name)) {
        return Bus::Usb;
    }
    if (order == BusOrder::UsbFirst && isListedName(name, firewireList)) {
        return Bus::Firewire;
    }
    return Bus::None;
}

}  // namespace optiport
