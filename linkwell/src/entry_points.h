// The library's calls behind its exports (exports.cpp), one for each export that does more than answer a
// constant. They take and answer what the exports do; exports.cpp adds only the guard against anything
// thrown.
#pragma once

#include <cstdint>

#include "linkwell/linkwell.h"
#include "linkwell/streaming.h"

namespace linkwell {

// Captures of a number of frames on the caller's thread (capture.cpp).
std::int32_t captureFrame(const char* szCameraName, const CaptureParam* pParam);
std::int32_t captureFrameEx(const char* szCameraName, CaptureParamEx* pParam);

// Live video: the starts and the stop (live_video.cpp).
std::int32_t liveVideoStart(const char* szCameraName, const LiveVideoParam* pParam);
std::int32_t liveVideoStop(const char* szCameraName);
std::int32_t liveVideoStartEx(const char* szCameraName, const LiveVideoParamEx* pParam);
std::int32_t videoOnCallbackStart(const char* szCameraName, const LiveVideoParamEx* pParam,
                                  LinkwellFrameCallback pCallback, uintptr_t uUserValue);

// Camera initialisation (camera_init.cpp).
std::uint32_t initDevice(const char* szCameraName);

// Client windows and the device-change function (client_registration.cpp).
std::int32_t registerClient(LinkwellWindow hWnd);
std::int32_t deRegisterClient(LinkwellWindow hWnd);
std::int32_t registerPnpFunction(LinkwellChangeFunction pFunction, uintptr_t uUserValue);
std::int32_t stopPnpFunctionThread();

// The device list and the camera data record (device_list.cpp).
void getSupportedDeviceList(LinkwellDeviceList* pList);
std::int32_t getUrgentInfo(const char* szCameraName, uint32_t* puFirmwareVersion);
std::int32_t readDeviceParams(const CameraDescriptor* pDescriptor, CameraDataRecord* pRecord);

// The command channel: commands, status, I2C, identification, link and reset (exports_channel.cpp).
std::int32_t controlLink(const CameraDescriptor* pDescriptor);
std::int32_t sendCommand(int8_t BusIndex, uint32_t uCommand, uint32_t uWord1, uint32_t uWord2,
                         uint32_t uWord3);
std::int32_t receiveStatus(int8_t BusIndex, uint32_t uCommand, uint32_t uWord, uint32_t* puFirst,
                           uint32_t* puSecond);
std::int32_t getCameraStatus(int8_t BusIndex, uint32_t* puStatus);
std::int32_t sendI2c(int8_t BusIndex, uint8_t uDevAddr, uint8_t uRegAddr, uint8_t uDataHigh,
                     uint8_t uDataLow);
std::int32_t receiveI2c(int8_t BusIndex, uint8_t uDevAddr, uint8_t uRegAddr, uint8_t* puDataHigh,
                        uint8_t* puDataLow);
std::int32_t sendI2cOneDataByte(int8_t BusIndex, uint8_t uDevAddr, uint8_t uRegAddr, uint8_t uData);
std::int32_t setRegister(const CameraDescriptor* pDescriptor, uint8_t uRegAddr, uint16_t uValue);
std::int32_t getCameraId(const CameraDescriptor* pDescriptor, uint8_t* pBuffer);
std::int32_t resetDevice(const CameraDescriptor* pDescriptor);

// Camera features (feature_rules.cpp).
std::int32_t setCameraFeature(const char* szCameraName, uint32_t uFeature, uint32_t uValue);
std::int32_t getCameraFeature(const char* szCameraName, uint32_t uFeature, uint32_t* puValue);
std::int32_t setOnOffFeature(const char* szCameraName, uint32_t uFeature, uint32_t uValue);
std::int32_t getOnOffFeature(const char* szCameraName, uint32_t uFeature, uint32_t* puValue);
std::int32_t setAutoFeature(const char* szCameraName, uint32_t uFeature, uint32_t uValue);

// The helper process's thread (helper_window.cpp).
std::int32_t runHelperThread();

// Presets saved to and loaded from flash (presets.cpp).
std::int32_t saveParams(const char* szCameraName, uint32_t uPreset);
std::int32_t loadParams(const char* szCameraName, uint32_t uPreset);

// Tables sent to the camera (table_transfer.cpp).
std::int32_t sendTable(const char* szCameraName, uint32_t uTable, uint32_t uSize, const uint8_t* pTable);

// Formats, scan area and camera window (video_format.cpp).
std::uint32_t setScanArea(const char* szCameraName, uint32_t uLeft, uint32_t uTop, uint32_t uWidth,
                          uint32_t uHeight);
std::int32_t setFormat(const char* szCameraName, uint32_t uFormat);
std::int32_t setCameraWindow(int8_t BusIndex, int32_t nLeft, int32_t nTop, int32_t nWidth, int32_t nHeight,
                             uint8_t bSetLeft, uint8_t bSetTop, uint8_t bSetWidth, uint8_t bSetHeight);

}  // namespace linkwell
