/*
 * Firewell: the IEEE 1394 backend of the camera API front, serving simulated cameras that follow the
 * IIDC register model.
 *
 * Plain C interface. A camera is named by a pointer to its 255-byte camera descriptor (name text of 252
 * bytes, a 16-bit value, a byte) as GetSuppDeviceList lists it; only the name text identifies the
 * camera. Results: 1 (or another non-zero value) for success, 0 for failure, unless a call says
 * otherwise. Nothing throws across this interface: a call that runs out of memory answers 0 (and
 * GetSuppDeviceList writes nothing), whatever it answers otherwise.
 *
 * Cameras. The cameras are described by model files (JSON). The environment variable FIREWELL_CAMERAS,
 * when set, lists the model files separated by ':' (set but empty: no cameras); otherwise the file
 * "firewell-cameras" in the runtime directory lists them, one path a line (relative paths are taken
 * from that file's folder; empty lines and lines beginning with '#' are skipped). With neither the
 * list is empty. The configuration is read once per process, at the first call that needs the cameras.
 * A camera's name is the model name followed by " #" and its position in the list (from 1); its
 * descriptor carries the camera's node address in the 16-bit value and its list position (from 0) in
 * the byte.
 *
 * Registers. Every camera has the IIDC command registers at FIREWELL_REGISTER_BASE (low 32 bits of the
 * 48-bit register offset; the high 16 bits are 0xFFFF). Register contents cross this interface in bus
 * byte order (big-endian): callers pass them through InvertQuadlet.
 */
#ifndef FIREWELL_FIREWELL_H
#define FIREWELL_FIREWELL_H

#include <stdint.h>

#include "linkwell/linkwell.h"
#include "linkwell/streaming.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define FIREWELL_API __attribute__((visibility("default")))
#else
#define FIREWELL_API
#endif

/* Base address (low 32 bits) of every camera's IIDC command registers, as InitDevice returns it. */
#define FIREWELL_REGISTER_BASE 0xF0F00000u

/* At most 62 cameras: the nodes an IEEE 1394 bus leaves beside the host adapter. */
#define FIREWELL_MAX_CAMERAS 62

#define FIREWELL_DESCRIPTOR_SIZE 255
#define FIREWELL_DESCRIPTION_SIZE 2964
#define FIREWELL_IDENTIFICATION_SIZE 128

/* The camera list: a count and that many packed 255-byte camera descriptors. */
#pragma pack(push, 1)
typedef struct FirewellDeviceList {
    uint32_t uCount;
    uint8_t Devices[FIREWELL_MAX_CAMERAS][FIREWELL_DESCRIPTOR_SIZE];
} FirewellDeviceList;
#pragma pack(pop)

/* A change function, called like Linkwell's with a pointer to the event code, 0, 0 and the user value. */
typedef LinkwellChangeFunction FirewellChangeFunction;

/* A streaming callback, called like Linkwell's: the descriptor given to the start, a pointer to the
 * event code (100 = a frame is in the destination, 101 = the destination had no room for a frame), a
 * pointer to 0, the value 0 and the caller's value. Its result is ignored. */
typedef LinkwellFrameCallback FirewellFrameCallback;

/* ---- Clients and device changes ---------------------------------------------------------------- */

/* Keeps the window among the client windows (0 is accepted and not kept). A window newly kept while
 * cameras are attached gets LINKWELL_WM_DEVICE_CHANGE (wParam 0, lParam 0) posted at once, as a client
 * learns of cameras that arrive, unless one is already waiting for it. 1. */
FIREWELL_API int32_t RegisterClient(uint32_t hWnd);

/* Forgets the window. 1. */
FIREWELL_API int32_t DeRegisterClient(uint32_t hWnd);

/* Accepts a change function and its user value (or a null function). The cameras do not change while
 * the process runs, so it is never called. 1. */
FIREWELL_API int32_t i1394_RegisterPNPFunction(FirewellChangeFunction pFunction, uintptr_t uUserValue);

/* ---- Cameras ------------------------------------------------------------------------------------ */

/* Writes the count and the descriptors of the cameras. Nothing is written when the list cannot be
 * written. */
FIREWELL_API void GetSuppDeviceList(FirewellDeviceList* pList);

/* 1 for a listed camera, 0 otherwise. */
FIREWELL_API int32_t ControlLink(const void* pDescriptor);

/* Stops the camera's stream and returns its registers to the factory settings (saved memory channels
 * and table areas stay). 1, or 0 for an unknown camera. */
FIREWELL_API int32_t DeviceSWReset(const void* pDescriptor);

/* FIREWELL_REGISTER_BASE for a listed camera, 0 otherwise. */
FIREWELL_API uint32_t InitDevice(const void* pDescriptor);

/* Fills the zeroed 2964-byte description of the camera, whose word at byte 2352 must hold the register
 * base that InitDevice returned. 1; 0 (block untouched) for an unknown camera, a block that cannot be
 * written or another base. */
FIREWELL_API int32_t ReadDeviceParams(const void* pDescriptor, uint8_t* pDescription);

/* The camera's 16-bit node address; 0 for an unknown camera. */
FIREWELL_API uint16_t Get1394NodeAddress(const void* pDescriptor);

/* Fills the 128-byte identification block: bytes 3 and 4 the model code, bytes 5 to 7 the serial
 * number, both big-endian; the rest zero. 1; 0 for an unknown camera or a buffer that cannot be
 * written. */
FIREWELL_API int32_t i1394_GetCameraID(const void* pDescriptor, uint8_t* pBuffer);

/* ---- Registers ---------------------------------------------------------------------------------- */

/* The content of the register at uAddress in bus byte order; 0 for an unknown camera or an address
 * the camera does not answer. The node address and the high offset are taken as given. */
FIREWELL_API uint32_t ReadQuadletFromDevice(uint16_t uNodeAddress, uint16_t uOffsetHigh, uint32_t uAddress,
                                            const void* pDescriptor);

/* Writes uValue (bus byte order) to the register at uAddress. 1; 0 when the camera refuses the write
 * (unknown camera, address not answered, read-only register, value out of the register's rules, or a
 * register that cannot change while the camera transmits). */
FIREWELL_API int32_t WriteQuadletToDevice(uint32_t uValue, uint16_t uNodeAddress, uint16_t uOffsetHigh,
                                          uint32_t uAddress, const void* pDescriptor);

/* The value with its byte order reversed (bus order to host order and back). */
FIREWELL_API uint32_t InvertQuadlet(uint32_t uValue);

/* ---- Streaming ---------------------------------------------------------------------------------- */

/* Starts live video: frames of the camera's current format, at its frame rate, into pDestination
 * (bottom row first, B, G, R or grey), each announced by posting LINKWELL_WM_FRAME_READY (wParam 0,
 * lParam 0) to hNotifyWnd; a frame the destination can no longer take is dropped and announced with
 * LINKWELL_WM_FRAME_ERROR (wParam 0, lParam 4). Colour frames go through the saturation table while
 * the value at pSaturationValue, read for every frame, is not 100. The transmission bit (register
 * 0x614, bit 31) is set while the stream runs. 1 when started or already running; 0 for an unknown
 * camera, a record that cannot be read, a destination that cannot be written for a frame, registers
 * that name no format of the camera (or a format-7 area beyond the sensor), or a capture in progress. */
FIREWELL_API int32_t LiveVideoStart(const void* pDescriptor, const LiveVideoParam* pParam);

/* Stops live video of the camera and waits for its stream thread. 1, or 0 for an unknown camera. */
FIREWELL_API int32_t LiveVideoStop(const void* pDescriptor, const LiveVideoParam* pParam);

/* As LiveVideoStart, each frame announced by writing the 8-byte value 1 to the eventfd hFrameEvent
 * instead (a dropped frame is not announced); 0 also for an empty or closed event. pDirectBuffers and
 * pFramePointerSlot are not used. */
FIREWELL_API int32_t LiveVideoStartEx(const void* pDescriptor, const LiveVideoParamEx* pParam);

/* As LiveVideoStart, each frame announced by calling pCallback on the stream thread instead, with the
 * descriptor given here and LINKWELL_FRAME_DELIVERED (LINKWELL_FRAME_NO_ROOM for a dropped frame); 0
 * also for an empty callback. The callback may stop the stream. */
FIREWELL_API int32_t i1394_VideoOnCallbackStart(const void* pDescriptor, const LiveVideoParamEx* pParam,
                                                FirewellFrameCallback pCallback, uintptr_t uUserValue);

/* Captures uFrames successive frames synchronously, frame i into pDestinations[i]. 1; 0 for an unknown
 * camera, no frames, a destination that cannot be written, registers that name no format of the camera,
 * or a stream or capture in progress. */
FIREWELL_API int32_t i1394_CaptureFrame(const void* pDescriptor, const CaptureParam* pParam);

#ifdef __cplusplus
}
#endif

#endif /* FIREWELL_FIREWELL_H */
