// liboptiport.so: the exports of the camera API and what happens when a process loads the library. Every
// export runs through platform::guarded(), so nothing thrown reaches the application. The
// USB camera library is bound through its ordinal table, the IEEE 1394 backend by name; both are
// load-time dependencies, and the library refuses to load without every ordinal or without its memory.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <dlfcn.h>

#include "core/firewire_library.h"
#include "core/front.h"
#include "core/usb_library.h"
#include "platform/export_guard.h"

namespace {

// The front of this process, made at load and ended at unload. A plain pointer rather than an owning
// object: at exit the destructors of static objects run before the libraries' unload handlers, so an
// owner would free the front before processDetach() detaches through it.
optiport::Front* g_front = nullptr;

[[noreturn]] void refuseToLoad(const std::string& reason) {
    std::fprintf(stderr, "liboptiport: the library cannot be loaded: %s\n", reason.c_str());
    std::_Exit(127);
}

// The USB camera library is already loaded as a dependency, under its versioned name (LINKWELL_SONAME,
// given by the build); its exports are looked up in it alone.
std::optional<optiport::UsbLibrary> bindLinkedUsbLibrary(std::string* missing) {
    void* library = ::dlopen(LINKWELL_SONAME, RTLD_NOLOAD | RTLD_NOW);
    if (library == nullptr) {
        *missing = LINKWELL_SONAME;
        return std::nullopt;
    }
    auto usb =
        optiport::bindUsbLibrary([library](const char* name) { return ::dlsym(library, name); }, missing);
    ::dlclose(library);
    return usb;
}

__attribute__((constructor)) void processAttach() {
    std::string missing;
    auto usb = bindLinkedUsbLibrary(&missing);
    if (!usb) {
        refuseToLoad("the USB camera library has no export " + missing);
    }
    g_front = new (std::nothrow) optiport::Front(*usb, optiport::linkedFirewireLibrary());
    if (g_front == nullptr || !g_front->attach()) {
        refuseToLoad("out of memory");
    }
}

__attribute__((destructor)) void processDetach() {
    if (g_front == nullptr) {
        return;
    }
    platform::guarded([] { g_front->detach(); });
    delete g_front;
    g_front = nullptr;
}

}  // namespace

extern "C" {

int32_t CameraSWReset(const CameraDescriptor* pCamera) {
    return platform::guarded(0, [&] { return g_front->cameraSwReset(pCamera); });
}
int32_t CaptureStreamFrame(const CameraDescriptor*) {
    return 0;
}
int32_t ControlCameraLink(const CameraDescriptor* pCamera) {
    return platform::guarded(0, [&] { return g_front->controlCameraLink(pCamera); });
}
int32_t DeRegisterApp(OptiportWindow hWnd) {
    return platform::guarded(0, [&] { return g_front->deRegisterApp(hWnd); });
}
int32_t GetAutoFeature(const CameraDescriptor* pCamera, uint32_t uFeature, uint32_t* puValue) {
    return platform::guarded(0, [&] { return g_front->getAutoFeature(pCamera, uFeature, puValue); });
}
int32_t GetCameraFeature(const CameraDescriptor* pCamera, uint32_t uFeature, uint32_t* puValue) {
    return platform::guarded(0, [&] { return g_front->getCameraFeature(pCamera, uFeature, puValue); });
}
int32_t GetCameraID(const CameraDescriptor* pCamera, uint8_t* pBuffer) {
    return platform::guarded(0, [&] { return g_front->getCameraId(pCamera, pBuffer); });
}
void GetCameraList(CameraList* pList) {
    platform::guarded([&] { g_front->getCameraList(pList); });
}
int32_t GetCameraParams(const CameraDescriptor* pCamera, CameraDataRecord** ppRecord) {
    return platform::guarded(0, [&] { return g_front->getCameraParams(pCamera, ppRecord); });
}
int32_t GetData(const CameraDescriptor* pCamera, uint32_t uWord1, uint32_t uWord2) {
    return platform::guarded(0, [&] { return g_front->getData(pCamera, uWord1, uWord2); });
}
int32_t GetOnOffFeature(const CameraDescriptor* pCamera, uint32_t uFeature, uint32_t* puValue) {
    return platform::guarded(0, [&] { return g_front->getOnOffFeature(pCamera, uFeature, puValue); });
}
uint32_t InitCamera(const CameraDescriptor* pCamera) {
    return platform::guarded(0, [&] { return g_front->initCamera(pCamera); });
}
int32_t LoadParams(const CameraDescriptor* pCamera, uint32_t uPreset) {
    return platform::guarded(0, [&] { return g_front->loadParams(pCamera, uPreset); });
}
int32_t LockFrames(const CameraDescriptor* pCamera, const FrameRequest* pRequest) {
    return platform::guarded(0, [&] { return g_front->lockFrames(pCamera, pRequest); });
}
int32_t LockFramesEx(const CameraDescriptor* pCamera, FrameRequestEx* pRequest) {
    return platform::guarded(OPTIPORT_CAPTURE_NO_BUFFER,
                             [&] { return g_front->lockFramesEx(pCamera, pRequest); });
}
// The frame-memory calls are not provided by any camera of the system.
int32_t MemGetAlarmBuffer(const CameraDescriptor*) {
    return 0;
}
int32_t MemGetContainer(const CameraDescriptor*) {
    return 0;
}
int32_t MemGetContainerInfo(const CameraDescriptor*) {
    return 0;
}
int32_t MemGetInternalMemInfo(const CameraDescriptor*) {
    return 0;
}
int32_t MemRecordContainer(const CameraDescriptor*) {
    return 0;
}
int32_t RegisterApp(OptiportWindow hWnd) {
    return platform::guarded(0, [&] { return g_front->registerApp(hWnd); });
}
int32_t RegisterPNPFunction(OptiportChangeFunction pFunction, uintptr_t uUserValue) {
    return platform::guarded(0, [&] { return g_front->registerPnpFunction(pFunction, uUserValue); });
}
int32_t ResetCamera(const CameraDescriptor* pCamera) {
    return platform::guarded(0, [&] { return g_front->resetCamera(pCamera); });
}
int32_t SaveParams(const CameraDescriptor* pCamera, uint32_t uPreset) {
    return platform::guarded(0, [&] { return g_front->saveParams(pCamera, uPreset); });
}
int32_t SetAutoFeature(const CameraDescriptor* pCamera, uint32_t uFeature, uint32_t uValue) {
    return platform::guarded(0, [&] { return g_front->setAutoFeature(pCamera, uFeature, uValue); });
}
int32_t SetCameraFeature(const CameraDescriptor* pCamera, uint32_t uFeature, uint32_t uValue) {
    return platform::guarded(0, [&] { return g_front->setCameraFeature(pCamera, uFeature, uValue); });
}
int32_t SetFormat(const CameraDescriptor* pCamera, uint32_t uFormat) {
    return platform::guarded(0, [&] { return g_front->setFormat(pCamera, uFormat); });
}
int32_t SetOnOffFeature(const CameraDescriptor* pCamera, uint32_t uFeature, uint32_t uValue) {
    return platform::guarded(0, [&] { return g_front->setOnOffFeature(pCamera, uFeature, uValue); });
}
int32_t SetScanArea(const CameraDescriptor* pCamera, uint32_t uLeft, uint32_t uTop, uint32_t uWidth,
                    uint32_t uHeight) {
    return platform::guarded(0, [&] { return g_front->setScanArea(pCamera, uLeft, uTop, uWidth, uHeight); });
}
int32_t StartVideoStream(const CameraDescriptor* pCamera, const StreamRequest* pRequest) {
    return platform::guarded(0, [&] { return g_front->startVideoStream(pCamera, pRequest); });
}
int32_t StartVideoStreamEx(const CameraDescriptor* pCamera, const StreamRequestEx* pRequest) {
    return platform::guarded(0, [&] { return g_front->startVideoStreamEx(pCamera, pRequest); });
}
int32_t StopVideoStream(const CameraDescriptor* pCamera) {
    return platform::guarded(0, [&] { return g_front->stopVideoStream(pCamera); });
}
int32_t UpdateDACTable(const CameraDescriptor* pCamera, const uint8_t* pTable, uint32_t uSize) {
    return platform::guarded(0, [&] { return g_front->updateDacTable(pCamera, pTable, uSize); });
}
int32_t VideoOnCallbackStart(const CameraDescriptor* pCamera, const StreamRequestEx* pRequest,
                             OptiportFrameCallback pCallback, uintptr_t uUserValue) {
    return platform::guarded(
        0, [&] { return g_front->videoOnCallbackStart(pCamera, pRequest, pCallback, uUserValue); });
}

}  // extern "C"
