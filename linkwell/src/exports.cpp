// The exports of the USB camera library: each runs one call of the library inside platform::guarded(),
// so that nothing thrown reaches the application, and holds no logic of its own.
#include "entry_points.h"
#include "flash.h"
#include "linkwell/linkwell.h"
#include "linkwell/streaming.h"
#include "platform/export_guard.h"

extern "C" {

// Calls runHelperThread on the caller's own thread, so this export returns only when that call
// does.
int32_t DLL_Thread(void) {
    return platform::guarded(0, [&] { return linkwell::runHelperThread(); });
}

// The first argument of guarded is 0 for every value-answering export here except
// USBCaptureFrameEx. The lambdas capture the arguments by reference, which is enough because they
// run within the export's own call.
int32_t GetCameraStatus(int8_t BusIndex, uint32_t* puStatus) {
    return platform::guarded(0, [&] { return linkwell::getCameraStatus(BusIndex, puStatus); });
}

int32_t PNPFunctionThreadStop(void) {
    return platform::guarded(0, [&] { return linkwell::stopPnpFunctionThread(); });
}

// readFlash answers a bool, which becomes 1 or 0 here. BusIndex is the same index that
// getSupportedDeviceList passes for each enumerated device.
int32_t ReadDataFromFlash(int8_t BusIndex, uint32_t uBlock, uint32_t uSize, uint8_t* pBuffer) {
    return platform::guarded(0,
                             [&] { return linkwell::readFlash(BusIndex, uBlock, uSize, pBuffer) ? 1 : 0; });
}

int32_t ReceiveI2C(int8_t BusIndex, uint8_t uDevAddr, uint8_t uRegAddr, uint8_t* puDataHigh,
                   uint8_t* puDataLow) {
    return platform::guarded(
        0, [&] { return linkwell::receiveI2c(BusIndex, uDevAddr, uRegAddr, puDataHigh, puDataLow); });
}

int32_t ReceiveStatus(int8_t BusIndex, uint32_t uCommand, uint32_t uWord, uint32_t* puFirst,
                      uint32_t* puSecond) {
    return platform::guarded(
        0, [&] { return linkwell::receiveStatus(BusIndex, uCommand, uWord, puFirst, puSecond); });
}

int32_t SendCommand(int8_t BusIndex, uint32_t uCommand, uint32_t uWord1, uint32_t uWord2, uint32_t uWord3) {
    return platform::guarded(
        0, [&] { return linkwell::sendCommand(BusIndex, uCommand, uWord1, uWord2, uWord3); });
}

int32_t SendI2C(int8_t BusIndex, uint8_t uDevAddr, uint8_t uRegAddr, uint8_t uDataHigh, uint8_t uDataLow) {
    return platform::guarded(
        0, [&] { return linkwell::sendI2c(BusIndex, uDevAddr, uRegAddr, uDataHigh, uDataLow); });
}

int32_t SendI2C_OneDataByte(int8_t BusIndex, uint8_t uDevAddr, uint8_t uRegAddr, uint8_t uData) {
    return platform::guarded(
        0, [&] { return linkwell::sendI2cOneDataByte(BusIndex, uDevAddr, uRegAddr, uData); });
}

int32_t SetCameraWindow(int8_t BusIndex, int32_t nLeft, int32_t nTop, int32_t nWidth, int32_t nHeight,
                        uint8_t bSetLeft, uint8_t bSetTop, uint8_t bSetWidth, uint8_t bSetHeight) {
    return platform::guarded(0, [&] {
        return linkwell::setCameraWindow(BusIndex, nLeft, nTop, nWidth, nHeight, bSetLeft, bSetTop, bSetWidth,
                                         bSetHeight);
    });
}

int32_t SetRegister(const CameraDescriptor* pDescriptor, uint8_t uRegAddr, uint16_t uValue) {
    return platform::guarded(0, [&] { return linkwell::setRegister(pDescriptor, uRegAddr, uValue); });
}

// The parameters are const here, unlike those of USBCaptureFrameEx.
int32_t USBCaptureFrame(const char* szCameraName, const CaptureParam* pParam) {
    return platform::guarded(0, [&] { return linkwell::captureFrame(szCameraName, pParam); });
}

// pParam is not const, so captureFrameEx may write into the caller's structure. The guard's first
// value is LINKWELL_CAPTURE_NO_BUFFER rather than 0.
int32_t USBCaptureFrameEx(const char* szCameraName, CaptureParamEx* pParam) {
    return platform::guarded(LINKWELL_CAPTURE_NO_BUFFER,
                             [&] { return linkwell::captureFrameEx(szCameraName, pParam); });
}

int32_t USBControlLink(const CameraDescriptor* pDescriptor) {
    return platform::guarded(0, [&] { return linkwell::controlLink(pDescriptor); });
}

int32_t USBDeRegisterClient(LinkwellWindow hWnd) {
    return platform::guarded(0, [&] { return linkwell::deRegisterClient(hWnd); });
}

// Answers 1 without any call and touches no device, so it needs no guard.
int32_t USBDeviceSWReset(const CameraDescriptor* /*pDescriptor*/) {
    return 1;
}

// Zeroes the value when a pointer is given and answers 0 for any camera and feature, so nothing
// set through USBSetAutoFeature is read back here.
int32_t USBGetAutoFeature(const char* /*szCameraName*/, uint32_t /*uFeature*/, uint32_t* puValue) {
    if (puValue != nullptr) {
        *puValue = 0;
    }
    return 0;
}

int32_t USBGetCameraFeature(const char* szCameraName, uint32_t uFeature, uint32_t* puValue) {
    return platform::guarded(0, [&] { return linkwell::getCameraFeature(szCameraName, uFeature, puValue); });
}

int32_t USBGetCameraID(const CameraDescriptor* pDescriptor, uint8_t* pBuffer) {
    return platform::guarded(0, [&] { return linkwell::getCameraId(pDescriptor, pBuffer); });
}

// Answers 0 for any arguments, without touching the descriptor.
int32_t USBGetData(uint32_t /*uWord2*/, uint32_t /*uWord1*/, const CameraDescriptor* /*pDescriptor*/) {
    return 0;
}

int32_t USBGetOnOffFeature(const char* szCameraName, uint32_t uFeature, uint32_t* puValue) {
    return platform::guarded(0, [&] { return linkwell::getOnOffFeature(szCameraName, uFeature, puValue); });
}

// There is no value to answer, so the one-argument form of guarded is used. getSupportedDeviceList
// leaves the list untouched on a null list or a failed allocation. Otherwise it sets uCount to the
// number of entries written, and each name gets its "-N" index suffix.
void USBGetSuppDeviceList(LinkwellDeviceList* pList) {
    platform::guarded([&] { linkwell::getSupportedDeviceList(pList); });
}

// Answers 2 for a name without a valid "-N" index and 0 when puFirmwareVersion is null. Otherwise
// it writes the firmware version from the device's record and answers 1.
int32_t USBGetUrgentInfo(const char* szCameraName, uint32_t* puFirmwareVersion) {
    return platform::guarded(0, [&] { return linkwell::getUrgentInfo(szCameraName, puFirmwareVersion); });
}

uint32_t USBInitDevice(const char* szCameraName) {
    return platform::guarded(0, [&] { return linkwell::initDevice(szCameraName); });
}

int32_t USBLiveVideoStart(const char* szCameraName, const LiveVideoParam* pParam) {
    return platform::guarded(0, [&] { return linkwell::liveVideoStart(szCameraName, pParam); });
}

int32_t USBLiveVideoStartEx(const char* szCameraName, const LiveVideoParamEx* pParam) {
    return platform::guarded(0, [&] { return linkwell::liveVideoStartEx(szCameraName, pParam); });
}

int32_t USBLiveVideoStop(const char* szCameraName) {
    return platform::guarded(0, [&] { return linkwell::liveVideoStop(szCameraName); });
}

int32_t USBLoadParams(const char* szCameraName, uint32_t uPreset) {
    return platform::guarded(0, [&] { return linkwell::loadParams(szCameraName, uPreset); });
}

// Answers 0 for a null or unindexed descriptor or a null record. Otherwise it copies the device's
// record, overlays its current format entry with the scan area and sets the preset index from byte
// 0 of the working copy, then answers 1. Position packs Left above Top, so Left 8 and Top 4 give
// 0x00080004.
int32_t USBReadDeviceParams(const CameraDescriptor* pDescriptor, CameraDataRecord* pRecord) {
    return platform::guarded(0, [&] { return linkwell::readDeviceParams(pDescriptor, pRecord); });
}

int32_t USBRegisterClient(LinkwellWindow hWnd) {
    return platform::guarded(0, [&] { return linkwell::registerClient(hWnd); });
}

int32_t USBRegisterPNPFunction(LinkwellChangeFunction pFunction, uintptr_t uUserValue) {
    return platform::guarded(0, [&] { return linkwell::registerPnpFunction(pFunction, uUserValue); });
}

int32_t USBReset(const CameraDescriptor* pDescriptor) {
    return platform::guarded(0, [&] { return linkwell::resetDevice(pDescriptor); });
}

int32_t USBSaveParams(const char* szCameraName, uint32_t uPreset) {
    return platform::guarded(0, [&] { return linkwell::saveParams(szCameraName, uPreset); });
}

int32_t USBSendTable(const char* szCameraName, uint32_t uTable, uint32_t uSize, const uint8_t* pTable) {
    return platform::guarded(0, [&] { return linkwell::sendTable(szCameraName, uTable, uSize, pTable); });
}

// Only the setter is forwarded; the matching getter answers a constant.
int32_t USBSetAutoFeature(const char* szCameraName, uint32_t uFeature, uint32_t uValue) {
    return platform::guarded(0, [&] { return linkwell::setAutoFeature(szCameraName, uFeature, uValue); });
}

int32_t USBSetCameraFeature(const char* szCameraName, uint32_t uFeature, uint32_t uValue) {
    return platform::guarded(0, [&] { return linkwell::setCameraFeature(szCameraName, uFeature, uValue); });
}

int32_t USBSetFormat(const char* szCameraName, uint32_t uFormat) {
    return platform::guarded(0, [&] { return linkwell::setFormat(szCameraName, uFormat); });
}

int32_t USBSetOnOffFeature(const char* szCameraName, uint32_t uFeature, uint32_t uValue) {
    return platform::guarded(0, [&] { return linkwell::setOnOffFeature(szCameraName, uFeature, uValue); });
}

uint32_t USBSetScanArea(const char* szCameraName, uint32_t uLeft, uint32_t uTop, uint32_t uWidth,
                        uint32_t uHeight) {
    return platform::guarded(
        0, [&] { return linkwell::setScanArea(szCameraName, uLeft, uTop, uWidth, uHeight); });
}

// pCallback and uUserValue reach videoOnCallbackStart unchanged; the export adds nothing to them.
int32_t USBVideoOnCallbackStart(const char* szCameraName, const LiveVideoParamEx* pParam,
                                LinkwellFrameCallback pCallback, uintptr_t uUserValue) {
    return platform::guarded(
        0, [&] { return linkwell::videoOnCallbackStart(szCameraName, pParam, pCallback, uUserValue); });
}

// As with ReadDataFromFlash, the bool from writeFlash becomes 1 or 0, and the block, size and data
// pointer pass through unchanged.
int32_t WriteDataToFlash(int8_t BusIndex, uint32_t uBlock, uint32_t uSize, const uint8_t* pData) {
    return platform::guarded(0, [&] { return linkwell::writeFlash(BusIndex, uBlock, uSize, pData) ? 1 : 0; });
}

}  // extern "C"
