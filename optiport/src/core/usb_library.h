// The USB camera library as the front calls it: one typed entry per export it binds by ordinal, and the
// binding itself, which resolves every ordinal of the library's table by its export name.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "linkwell/linkwell.h"
#include "linkwell/records.h"
#include "linkwell/streaming.h"

namespace optiport {

struct UsbLibrary {
    decltype(&::USBControlLink) controlLink = nullptr;                    // 1
    decltype(&::USBReadDeviceParams) readDeviceParams = nullptr;          // 2
    decltype(&::USBGetSuppDeviceList) getSuppDeviceList = nullptr;        // 3
    decltype(&::USBInitDevice) initDevice = nullptr;                      // 4
    decltype(&::USBRegisterClient) registerClient = nullptr;              // 5
    decltype(&::USBDeRegisterClient) deRegisterClient = nullptr;          // 6
    decltype(&::USBSetFormat) setFormat = nullptr;                        // 7
    decltype(&::USBSetCameraFeature) setCameraFeature = nullptr;          // 8
    decltype(&::USBGetCameraFeature) getCameraFeature = nullptr;          // 9
    decltype(&::USBSetOnOffFeature) setOnOffFeature = nullptr;            // 10
    decltype(&::USBGetOnOffFeature) getOnOffFeature = nullptr;            // 11
    decltype(&::USBSetAutoFeature) setAutoFeature = nullptr;              // 12
    decltype(&::USBGetAutoFeature) getAutoFeature = nullptr;              // 13
    decltype(&::USBSaveParams) saveParams = nullptr;                      // 14
    decltype(&::USBLoadParams) loadParams = nullptr;                      // 15
    decltype(&::USBDeviceSWReset) deviceSwReset = nullptr;                // 16
    decltype(&::USBSendTable) sendTable = nullptr;                        // 17
    decltype(&::USBLiveVideoStart) liveVideoStart = nullptr;              // 18
    decltype(&::USBLiveVideoStop) liveVideoStop = nullptr;                // 19
    decltype(&::USBSetScanArea) setScanArea = nullptr;                    // 20
    decltype(&::USBCaptureFrame) captureFrame = nullptr;                  // 21
    decltype(&::USBLiveVideoStartEx) liveVideoStartEx = nullptr;          // 23
    decltype(&::USBRegisterPNPFunction) registerPnpFunction = nullptr;    // 24
    decltype(&::USBVideoOnCallbackStart) videoOnCallbackStart = nullptr;  // 25
    decltype(&::USBGetCameraID) getCameraId = nullptr;                    // 26
    decltype(&::USBGetUrgentInfo) getUrgentInfo = nullptr;                // 27
    decltype(&::USBGetData) getData = nullptr;                            // 28
    decltype(&::USBCaptureFrameEx) captureFrameEx = nullptr;              // 29
    decltype(&::USBReset) reset = nullptr;                                // 30
};

// Finds an export of the USB camera library by name; null when it has none of that name.
using SymbolLookup = std::function<void*(const char* name)>;

// Resolves ordinals 1 to 30 of the library's ordinal table through `lookup`. Nothing when an ordinal
// has no export; `missing` then names the first such export.
std::optional<UsbLibrary> bindUsbLibrary(const SymbolLookup& lookup, std::string* missing);

}  // namespace optiport
