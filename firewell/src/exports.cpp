// The exports of libfirewell.so: each forwards to the process's one backend, which is made at the first
// call and, with the cameras and their streams, ends when the library is unloaded. Every export runs its
// work through platform::guarded(), so that nothing thrown beneath it reaches a C caller.
#include <mutex>

#include "backend.h"
#include "byte_order.h"
#include "firewell/firewell.h"
#include "platform/export_guard.h"

namespace {

// Plain objects, not an owner: at exit the destructors of static objects run before the libraries'
// unload handlers, among them the camera API front's, which still stops its 1394 streams through these
// exports. The backend ends in this library's own unload handler, after the front's.
std::once_flag g_backendMade;
firewell::Backend* g_backend = nullptr;

firewell::Backend& backend() {
    std::call_once(g_backendMade, [] { g_backend = new firewell::Backend; });
    return *g_backend;
}

// Stops the streams (their threads write into the caller's buffers) and frees the cameras.
__attribute__((destructor)) void processDetach() {
    platform::guarded([] { delete g_backend; });
    g_backend = nullptr;
}

}  // namespace

extern "C" {

int32_t RegisterClient(uint32_t hWnd) {
    return platform::guarded(0, [&] { return backend().registerClient(hWnd); });
}

int32_t DeRegisterClient(uint32_t hWnd) {
    return platform::guarded(0, [&] { return backend().deregisterClient(hWnd); });
}

int32_t i1394_RegisterPNPFunction(FirewellChangeFunction pFunction, uintptr_t uUserValue) {
    return platform::guarded(0, [&] { return backend().registerChangeFunction(pFunction, uUserValue); });
}

void GetSuppDeviceList(FirewellDeviceList* pList) {
    platform::guarded([&] { backend().listCameras(pList); });
}

int32_t ControlLink(const void* pDescriptor) {
    return platform::guarded(0, [&] { return backend().controlLink(pDescriptor); });
}

int32_t DeviceSWReset(const void* pDescriptor) {
    return platform::guarded(0, [&] { return backend().resetCamera(pDescriptor); });
}

uint32_t InitDevice(const void* pDescriptor) {
    return platform::guarded(0u, [&] { return backend().initDevice(pDescriptor); });
}

int32_t ReadDeviceParams(const void* pDescriptor, uint8_t* pDescription) {
    return platform::guarded(0, [&] { return backend().readDeviceParams(pDescriptor, pDescription); });
}

uint16_t Get1394NodeAddress(const void* pDescriptor) {
    return platform::guarded(uint16_t{0}, [&] { return backend().nodeAddress(pDescriptor); });
}

int32_t i1394_GetCameraID(const void* pDescriptor, uint8_t* pBuffer) {
    return platform::guarded(0, [&] { return backend().cameraId(pDescriptor, pBuffer); });
}

uint32_t ReadQuadletFromDevice(uint16_t, uint16_t, uint32_t uAddress, const void* pDescriptor) {
    return platform::guarded(0u, [&] { return backend().readQuadlet(uAddress, pDescriptor); });
}

int32_t WriteQuadletToDevice(uint32_t uValue, uint16_t, uint16_t, uint32_t uAddress,
                             const void* pDescriptor) {
    return platform::guarded(0, [&] { return backend().writeQuadlet(uValue, uAddress, pDescriptor); });
}

uint32_t InvertQuadlet(uint32_t uValue) {
    return platform::guarded(0u, [&] { return firewell::invertQuadlet(uValue); });
}

int32_t LiveVideoStart(const void* pDescriptor, const LiveVideoParam* pParam) {
    return platform::guarded(0, [&] { return backend().liveVideoStart(pDescriptor, pParam); });
}

int32_t LiveVideoStop(const void* pDescriptor, const LiveVideoParam*) {
    return platform::guarded(0, [&] { return backend().liveVideoStop(pDescriptor); });
}

int32_t LiveVideoStartEx(const void* pDescriptor, const LiveVideoParamEx* pParam) {
    return platform::guarded(0, [&] { return backend().liveVideoStartEx(pDescriptor, pParam); });
}

int32_t i1394_VideoOnCallbackStart(const void* pDescriptor, const LiveVideoParamEx* pParam,
                                   FirewellFrameCallback pCallback, uintptr_t uUserValue) {
    return platform::guarded(
        0, [&] { return backend().videoOnCallbackStart(pDescriptor, pParam, pCallback, uUserValue); });
}

int32_t i1394_CaptureFrame(const void* pDescriptor, const CaptureParam* pParam) {
    return platform::guarded(0, [&] { return backend().captureFrame(pDescriptor, pParam); });
}

}  // extern "C"
