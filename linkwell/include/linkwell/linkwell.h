/*
 * Linkwell: the USB camera library.
 *
 * Plain C interface. Every call that talks to a camera opens the device, makes its requests and closes
 * it again before it returns; no handle is kept between calls. Results: non-zero for success, 0 for
 * failure, unless a call says otherwise. Values inside command packets travel big-endian; records in
 * memory are little-endian.
 *
 * A camera is named either by its device index (0 to 7, `BusIndex`: the position of the camera in the
 * library's last enumeration) or by a camera descriptor whose name ends in "-N", N being that index.
 */
#ifndef LINKWELL_LINKWELL_H
#define LINKWELL_LINKWELL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define LINKWELL_API __attribute__((visibility("default")))
#else
#define LINKWELL_API
#endif

/* The 255-byte camera descriptor (no padding): name text, then two values carried along unread. */
#pragma pack(push, 1)
typedef struct CameraDescriptor {
    char szName[252]; /* zero-terminated name; a USB camera's ends in "-N" */
    uint16_t wValue;  /* supplied by the library that listed the camera */
    uint8_t bValue;   /* likewise */
} CameraDescriptor;
#pragma pack(pop)

/* The device list: a count and up to eight packed camera descriptors. */
#define LINKWELL_MAX_DEVICES 8
#pragma pack(push, 1)
typedef struct LinkwellDeviceList {
    uint32_t uCount;
    CameraDescriptor Devices[LINKWELL_MAX_DEVICES];
} LinkwellDeviceList;
#pragma pack(pop)

/* I2C address of the camera's own register device. */
#define LINKWELL_REGISTER_DEVICE 0x7A

/* ---- Window messages -------------------------------------------------------------------------- */

/* To application windows: the cameras attached have changed (wParam 0, lParam 0). */
#define LINKWELL_WM_DEVICE_CHANGE 1325
/* To application windows: a live frame is ready / the live stream failed. */
#define LINKWELL_WM_FRAME_READY 1327
#define LINKWELL_WM_FRAME_ERROR 1337
/* To the library's hidden helper window. */
#define WM_REGISTER_CALLBACK 1526
#define WM_REGISTER_CLIENT 1528
#define WM_DEREGISTER_CLIENT 1529

/* A message window of the platform layer: a non-zero 32-bit handle usable from any process of the
 * user. */
typedef uint32_t LinkwellWindow;

/* ---- Device-change notification and client registration --------------------------------------- */

/* Runs the helper process's hidden window and its message loop until the helper ends; returns 0.
 * Called by the runner that hosts the helper, never by applications. */
LINKWELL_API int32_t DLL_Thread(void);

/* Waits until the helper's window exists, then, for a non-zero window, registers it to receive
 * LINKWELL_WM_DEVICE_CHANGE. A window newly registered while a camera is present gets one such message
 * posted at once, unless one is already waiting for it. Returns 1; 0 when the helper's window did not
 * appear in time. */
LINKWELL_API int32_t USBRegisterClient(LinkwellWindow hWnd);

/* Removes the window from the registered windows. Returns 1. */
LINKWELL_API int32_t USBDeRegisterClient(LinkwellWindow hWnd);

/* A change function: called on the library's change-notification thread with a pointer to the event
 * code (3 = device change), 0, 0 and the user value given at registration. Its result is ignored. */
typedef int32_t (*LinkwellChangeFunction)(uint32_t* puEventCode, uint32_t uReserved1, uint32_t uReserved2,
                                          uintptr_t uUserValue);

/* Registers or replaces the process's change function, or removes it when `pFunction` is null.
 * Returns 1, or 0 when no thread can be had or the helper's window did not appear in time. */
LINKWELL_API int32_t USBRegisterPNPFunction(LinkwellChangeFunction pFunction, uintptr_t uUserValue);

/* Ends the process's change-notification thread and forgets the change function. Returns 1. */
LINKWELL_API int32_t PNPFunctionThreadStop(void);

/* ---- Command channel ---------------------------------------------------------------------------- */

/* Sends a set-value command (codes 8, 18, 28): selector 0, the command code and three 16-bit words
 * (only their low 16 bits travel). Pauses 100 ms afterwards. Returns the write's result. */
LINKWELL_API int32_t SendCommand(int8_t BusIndex, uint32_t uCommand, uint32_t uWord1, uint32_t uWord2,
                                 uint32_t uWord3);

/* Asks the camera for a value (command code 12 with the feature identifier as `uWord`). Reply bytes 0-3
 * land in *puFirst and 4-7 in *puSecond, each read little-endian. A failed reply read stores 0 in both;
 * a failed write leaves them untouched. Returns the reply read's result. */
LINKWELL_API int32_t ReceiveStatus(int8_t BusIndex, uint32_t uCommand, uint32_t uWord, uint32_t* puFirst,
                                   uint32_t* puSecond);

/* Reads the camera status word (big-endian in the reply). 0 means ready. Returns non-zero when the
 * reply was read. */
LINKWELL_API int32_t GetCameraStatus(int8_t BusIndex, uint32_t* puStatus);

/* Writes a 16-bit I2C register of the device at `uDevAddr`. Returns the write's result. */
LINKWELL_API int32_t SendI2C(int8_t BusIndex, uint8_t uDevAddr, uint8_t uRegAddr, uint8_t uDataHigh,
                             uint8_t uDataLow);

/* Reads a 16-bit I2C register into *puDataHigh and *puDataLow. Returns the reply read's result. */
LINKWELL_API int32_t ReceiveI2C(int8_t BusIndex, uint8_t uDevAddr, uint8_t uRegAddr, uint8_t* puDataHigh,
                                uint8_t* puDataLow);

/* Writes one data byte to an I2C register. Returns the write's result. */
LINKWELL_API int32_t SendI2C_OneDataByte(int8_t BusIndex, uint8_t uDevAddr, uint8_t uRegAddr, uint8_t uData);

/* Writes a 16-bit value to a register of the camera's register device (address 0x7A). */
LINKWELL_API int32_t SetRegister(const CameraDescriptor* pDescriptor, uint8_t uRegAddr, uint16_t uValue);

/* Reads the camera's 128-byte identification block into `pBuffer` (bytes 3-4: model code, bytes 5-7:
 * serial number, both big-endian). Returns 1 on success, 0 on failure. */
LINKWELL_API int32_t USBGetCameraID(const CameraDescriptor* pDescriptor, uint8_t* pBuffer);

/* Non-zero when the descriptor names a device index 0 to 7; the device is not touched. */
LINKWELL_API int32_t USBControlLink(const CameraDescriptor* pDescriptor);

/* Software reset: does nothing and returns 1. */
LINKWELL_API int32_t USBDeviceSWReset(const CameraDescriptor* pDescriptor);

/* Does nothing and returns 0. The front's GetData hands over its descriptor and two words in reverse
 * order. */
LINKWELL_API int32_t USBGetData(uint32_t uWord2, uint32_t uWord1, const CameraDescriptor* pDescriptor);

/* Opens and closes the named device without sending anything; always returns 0. */
LINKWELL_API int32_t USBReset(const CameraDescriptor* pDescriptor);

/* ---- Cameras, their records and their initialisation ------------------------------------------- */

struct CameraDataRecord;

/* Enumerates the cameras and lists those whose description (flash block 0) can be read, each named
 * with the suffix "-N" of its device index. Entries keep their enumeration index, so a camera that
 * cannot be read leaves a gap in the indexes but not in the list. */
LINKWELL_API void USBGetSuppDeviceList(LinkwellDeviceList* pList);

/* Writes the firmware version of the camera's record to *puFirmwareVersion and returns 1; 2 when the
 * name names no device index. */
LINKWELL_API int32_t USBGetUrgentInfo(const char* szCameraName, uint32_t* puFirmwareVersion);

/* Copies the camera's data record (2016 bytes) with the current scan area and preset index filled in.
 * Returns 1, or 0 when the descriptor names no device index. */
LINKWELL_API int32_t USBReadDeviceParams(const CameraDescriptor* pDescriptor,
                                         struct CameraDataRecord* pRecord);

/* Result of a successful initialisation. */
#define LINKWELL_INIT_DONE 2048
/* The camera reported a non-zero status. */
#define LINKWELL_CAMERA_NOT_READY 3

/* Makes the camera usable in this process: loads its record and presets from flash (again only when
 * another camera holds the index now, or the presets were changed by another process) and sends the
 * current preset to the camera. Returns LINKWELL_INIT_DONE, LINKWELL_CAMERA_NOT_READY, or 0 on failure. */
LINKWELL_API uint32_t USBInitDevice(const char* szCameraName);

/* ---- Video formats, scan area and camera window ------------------------------------------------ */

/* Makes format `uFormat` current: the camera switches, the format's remembered window becomes the scan
 * area and the shutter follows its height. 1 on success, 3 when the camera is not ready, 0 on failure. */
LINKWELL_API int32_t USBSetFormat(const char* szCameraName, uint32_t uFormat);

/* Sets the scan area of the current format (nothing is sent to the camera). A fixed format ignores the
 * arguments and uses its whole picture. 1 on success, 2 for a name that names no device, 3 when the
 * camera is not ready, 0 when the area is refused. */
LINKWELL_API uint32_t USBSetScanArea(const char* szCameraName, uint32_t uLeft, uint32_t uTop, uint32_t uWidth,
                                     uint32_t uHeight);

/* Programs the camera window; the flags choose which values are sent. 1 on success, 0 when the window
 * is refused or a command fails. */
LINKWELL_API int32_t SetCameraWindow(int8_t BusIndex, int32_t nLeft, int32_t nTop, int32_t nWidth,
                                     int32_t nHeight, uint8_t bSetLeft, uint8_t bSetTop, uint8_t bSetWidth,
                                     uint8_t bSetHeight);

/* ---- Features ------------------------------------------------------------------------------------- */

/* Feature identifiers of the library's own (the others follow the IIDC register offsets). */
#define OUT0_SIGNAL_REG 0x1E00
#define OUT1_SIGNAL_REG 0x1E01
#define OUT2_SIGNAL_REG 0x1E02
#define OUT3_SIGNAL_REG 0x1E03
#define TRIGGER_MODE 0x830

/* Set or read a feature value, on/off state or automatic mode. 1 on success, 0 on failure. Reads of
 * values the library keeps never ask the camera. USBGetAutoFeature always stores 0 and returns 0. */
LINKWELL_API int32_t USBSetCameraFeature(const char* szCameraName, uint32_t uFeature, uint32_t uValue);
LINKWELL_API int32_t USBGetCameraFeature(const char* szCameraName, uint32_t uFeature, uint32_t* puValue);
LINKWELL_API int32_t USBSetOnOffFeature(const char* szCameraName, uint32_t uFeature, uint32_t uValue);
LINKWELL_API int32_t USBGetOnOffFeature(const char* szCameraName, uint32_t uFeature, uint32_t* puValue);
LINKWELL_API int32_t USBSetAutoFeature(const char* szCameraName, uint32_t uFeature, uint32_t uValue);
LINKWELL_API int32_t USBGetAutoFeature(const char* szCameraName, uint32_t uFeature, uint32_t* puValue);

/* ---- Tables and presets ---------------------------------------------------------------------------- */

/* Loads a table into the camera: a header and the table in 64-byte pieces. Colour tables (all but the
 * gamma tables 3 and 100) are refused for monochrome formats and for cameras that take their colour
 * gains as values. Non-zero when the last request succeeded. */
LINKWELL_API int32_t USBSendTable(const char* szCameraName, uint32_t uTable, uint32_t uSize,
                                  const uint8_t* pTable);

/* Makes the current settings preset `uPreset` (0 to 3) and writes the presets to flash. 1 when written. */
LINKWELL_API int32_t USBSaveParams(const char* szCameraName, uint32_t uPreset);

/* Reads the presets from flash, makes preset `uPreset` current and sends it to the camera. 1 when the
 * preset was read and every command was sent. */
LINKWELL_API int32_t USBLoadParams(const char* szCameraName, uint32_t uPreset);

/* ---- Flash memory ------------------------------------------------------------------------------ */

/* Flash blocks: 0 holds the camera data record, 1 the parameter presets, 2 is spare. A transfer moves
 * 1 to 16834 bytes from the start of a block. */

/* Reads `uSize` bytes from the start of block `uBlock` into `pBuffer`. Non-zero on success. */
LINKWELL_API int32_t ReadDataFromFlash(int8_t BusIndex, uint32_t uBlock, uint32_t uSize, uint8_t* pBuffer);

/* Erases block `uBlock` and writes `uSize` bytes of `pData` to it from offset 0. Non-zero on success;
 * on failure the block may be erased or partly written. */
LINKWELL_API int32_t WriteDataToFlash(int8_t BusIndex, uint32_t uBlock, uint32_t uSize, const uint8_t* pData);

#ifdef __cplusplus
}
#endif

#endif /* LINKWELL_LINKWELL_H */
