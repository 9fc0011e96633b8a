// Which library serves the camera a descriptor names.
#pragma once

#include "firewell/firewell.h"

namespace optiport {

enum class Bus { None, Usb, Firewire };

// Which bus to try first: every call tries USB first, camera initialisation tries IEEE 1394 first.
enum class BusOrder { UsbFirst, FirewireFirst };

// USB when 255 bytes can be read at `descriptor` and its name begins with "USB" in any case; IEEE 1394
// when they can be read and the name equals the name of an entry of `firewireList`; otherwise none.
// The descriptor is not touched unless the whole of it can be read.
Bus busOf(const void* descriptor, const FirewellDeviceList& firewireList,
          BusOrder order = BusOrder::UsbFirst);

}  // namespace optiport
