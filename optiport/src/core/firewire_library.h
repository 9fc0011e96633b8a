// The IEEE 1394 backend as the front calls it: one typed entry per export it uses. The front links the
// backend by name; `linkedFirewireLibrary` gives the entries of the backend linked into the program.
#pragma once

#include "firewell/firewell.h"

namespace optiport {

// Each entry has the exact type of the backend export it names, taken by decltype, so a call
// through the table is type-checked like a direct call. A default-built table holds only null
// pointers, so an entry must be filled before the front calls through it.
struct FirewireLibrary {
    decltype(&::RegisterClient) registerClient = nullptr;
    decltype(&::DeRegisterClient) deRegisterClient = nullptr;
    decltype(&::GetSuppDeviceList) getSuppDeviceList = nullptr;
    decltype(&::ControlLink) controlLink = nullptr;
    decltype(&::DeviceSWReset) deviceSwReset = nullptr;
    decltype(&::InitDevice) initDevice = nullptr;
    decltype(&::ReadDeviceParams) readDeviceParams = nullptr;
    decltype(&::Get1394NodeAddress) nodeAddress = nullptr;
    // front.cpp passes every register word through invertQuadlet, after a read and before a write,
    // and takes the node argument from nodeAddress for each access.
    decltype(&::ReadQuadletFromDevice) readQuadlet = nullptr;
    decltype(&::WriteQuadletToDevice) writeQuadlet = nullptr;
    decltype(&::InvertQuadlet) invertQuadlet = nullptr;
    decltype(&::LiveVideoStart) liveVideoStart = nullptr;
    decltype(&::LiveVideoStop) liveVideoStop = nullptr;
    decltype(&::LiveVideoStartEx) liveVideoStartEx = nullptr;
    decltype(&::i1394_VideoOnCallbackStart) videoOnCallbackStart = nullptr;
    decltype(&::i1394_CaptureFrame) captureFrame = nullptr;
    decltype(&::i1394_RegisterPNPFunction) registerPnpFunction = nullptr;
    decltype(&::i1394_GetCameraID) getCameraId = nullptr;
};

// Fills every entry with the address of the export linked into this program. The designated
// initialisers follow the declaration order, as C++ requires. A backend that lacks one of these
// exports fails at link time instead of leaving an entry null.
inline FirewireLibrary linkedFirewireLibrary() {
    return FirewireLibrary{
        .registerClient = &::RegisterClient,
        .deRegisterClient = &::DeRegisterClient,
        .getSuppDeviceList = &::GetSuppDeviceList,
        .controlLink = &::ControlLink,
        .deviceSwReset = &::DeviceSWReset,
        .initDevice = &::InitDevice,
        .readDeviceParams = &::ReadDeviceParams,
        .nodeAddress = &::Get1394NodeAddress,
        .readQuadlet = &::ReadQuadletFromDevice,
        .writeQuadlet = &::WriteQuadletToDevice,
        .invertQuadlet = &::InvertQuadlet,
        .liveVideoStart = &::LiveVideoStart,
        .liveVideoStop = &::LiveVideoStop,
        .liveVideoStartEx = &::LiveVideoStartEx,
        .videoOnCallbackStart = &::i1394_VideoOnCallbackStart,
        .captureFrame = &::i1394_CaptureFrame,
        .registerPnpFunction = &::i1394_RegisterPNPFunction,
        .getCameraId = &::i1394_GetCameraID,
    };
}

}  // namespace optiport
