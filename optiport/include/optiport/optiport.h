/*
 * Optiport: the camera API.
 *
 * One interface for the maker's USB cameras and for IEEE 1394 cameras that follow the IIDC register
 * model. Applications include only this header and link liboptiport.so.
 *
 * Cameras. GetCameraList fills a camera list; every other call names its camera by a pointer to one of
 * the listed 255-byte camera descriptors. A descriptor whose name begins with "USB" (in any case) is a
 * USB camera; any other descriptor is a 1394 camera when its name equals a name of the last
 * GetCameraList, so call GetCameraList again after the cameras changed (message
 * OPTIPORT_WM_DEVICE_CHANGE). A descriptor pointer that cannot be read for 255 bytes, or that names no
 * camera, makes a call fail (result 0) without reaching any camera.
 *
 * Results. Every call returns a 32-bit integer: non-zero for success, 0 for failure, unless the call
 * says otherwise. Nothing throws. The calls are meant to be made from one thread of the application.
 *
 * Records with pointers keep their field order on every target; on a 32-bit target their byte offsets
 * are the fixed ones given beside the fields, on a 64-bit target the pointer fields widen.
 */
#ifndef OPTIPORT_OPTIPORT_H
#define OPTIPORT_OPTIPORT_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define OPTIPORT_STATIC_ASSERT(condition, text) static_assert(condition, text)
extern "C" {
#else
#define OPTIPORT_STATIC_ASSERT(condition, text) _Static_assert(condition, text)
#endif

#if defined(__GNUC__)
#define OPTIPORT_API __attribute__((visibility("default")))
#else
#define OPTIPORT_API
#endif

/* ---- Cameras -------------------------------------------------------------------------------------
 * The descriptor and the camera data record are the same records the USB camera library uses; when its
 * headers were included first, their definitions serve and these are skipped. */

#ifndef LINKWELL_LINKWELL_H
/* The camera descriptor, 255 bytes without padding. */
#pragma pack(push, 1)
typedef struct CameraDescriptor {
    char szName[252]; /* zero-terminated name; a USB camera's begins with "USB" and ends in "-N" */
    uint16_t wValue;  /* supplied by the library that listed the camera; carried along unread */
    uint8_t bValue;   /* likewise */
} CameraDescriptor;
#pragma pack(pop)
#endif

/* The camera list that GetCameraList fills: a count and that many packed descriptors, the IEEE 1394
 * cameras first, then the USB cameras. Provide room for OPTIPORT_MAX_CAMERAS entries. */
#define OPTIPORT_MAX_CAMERAS 124
#pragma pack(push, 1)
typedef struct CameraList {
    uint32_t uCount;
    CameraDescriptor Cameras[OPTIPORT_MAX_CAMERAS];
} CameraList;
#pragma pack(pop)

#ifndef LINKWELL_RECORDS_H
#pragma pack(push, 1)
/* One video format of a camera (88 bytes). */
typedef struct FormatEntry {
    char szName[52];        /* the format's name */
    uint32_t uHeight;       /* lines per frame (a partial format's current height) */
    uint32_t uWidth;        /* pixels per line (likewise) */
    uint32_t uTransferBits; /* bits per pixel as the camera sends them: 8 or 16 */
    uint32_t uOutputBits;   /* bits per pixel delivered: 8 monochrome, 24 colour (B, G, R) */
    uint32_t uPixelCode;    /* how the stream is converted into the delivered image */
    uint32_t uPartial;      /* 0 fixed format; non-zero: the scan area can be set */
    uint32_t uMaxSize;      /* MaxWidth in bits 16-31, MaxHeight in bits 0-15 */
    uint32_t uUnitSize;     /* horizontal unit in bits 16-31, vertical unit in bits 0-15 */
    uint32_t uPosition;     /* left in bits 16-31, top in bits 0-15 */
} FormatEntry;

/* The camera data record (2016 bytes) that GetCameraParams hands out. */
typedef struct CameraDataRecord {
    uint32_t uFormatCount;   /* valid format entries, 0 to 16 */
    uint32_t uCurrentFormat; /* index of the format in use */
    FormatEntry Formats[16];
    uint32_t uCurrentPreset; /* parameter preset in use */
    uint32_t uFirmwareVersion;
    CameraDescriptor Descriptor; /* the camera's name */
    char szSecondName[255];
    uint8_t Reserved[2];
    uint32_t uBasicFunctionInquiry; /* bits 0-3: highest preset number the camera offers */
    uint32_t uFeaturePresenceHigh;
    uint32_t uFeaturePresenceLow;
    /* Inquiry words: [k] for k = 0..12 belongs to feature 0x800 + 4k, k = 13..16 to 0x880 + 4(k - 13).
     * Bit 31 present, bit 26 on/off available, bit 25 automatic mode available, bits 12-23 minimum,
     * bits 0-11 maximum. */
    uint32_t uFeatureInquiry[17];
} CameraDataRecord;
#pragma pack(pop)
#endif

OPTIPORT_STATIC_ASSERT(sizeof(CameraDescriptor) == 255, "a camera descriptor is 255 bytes");
OPTIPORT_STATIC_ASSERT(sizeof(CameraDataRecord) == 2016, "the camera data record is 2016 bytes");

/* ---- Window messages to the application's windows (wParam and lParam as given) ------------------- */

/* The attached cameras have changed (0, 0): call GetCameraList again. */
#define OPTIPORT_WM_DEVICE_CHANGE 1325
/* A live frame is in the stream's image buffer. */
#define OPTIPORT_WM_FRAME_READY 1327
/* The live stream could not deliver a frame. */
#define OPTIPORT_WM_FRAME_ERROR 1337

/* A window that receives messages: a non-zero 32-bit handle of the platform's message windows. */
typedef uint32_t OptiportWindow;

/* ---- Feature identifiers ---------------------------------------------------------------------------
 * Values are unsigned 32-bit; the identifiers from 0x600 to 0x88C follow the IIDC register offsets. */
#define OPTIPORT_FEATURE_TRANSMISSION 0x614u   /* video transmission active */
#define OPTIPORT_FEATURE_SAVE_CHANNEL 0x620u   /* memory save channel */
#define OPTIPORT_FEATURE_MEMORY_CHANNEL 0x624u /* current memory channel (preset) */
#define OPTIPORT_FEATURE_BRIGHTNESS 0x800u
#define OPTIPORT_FEATURE_AUTO_EXPOSURE 0x804u
#define OPTIPORT_FEATURE_SHARPNESS 0x808u
#define OPTIPORT_FEATURE_WHITE_BALANCE 0x80Cu
#define OPTIPORT_FEATURE_RED 0x80Du /* colour gain, 0 to 255 */
#define OPTIPORT_FEATURE_GREEN 0x80Eu
#define OPTIPORT_FEATURE_BLUE 0x80Fu
#define OPTIPORT_FEATURE_FRAME_EXPOSURE 0x810u
#define OPTIPORT_FEATURE_SATURATION 0x814u /* 100 = colours unchanged */
#define OPTIPORT_FEATURE_GAMMA 0x818u      /* curve exponent in twentieths */
#define OPTIPORT_FEATURE_SHUTTER 0x81Cu
#define OPTIPORT_FEATURE_GAIN 0x820u
#define OPTIPORT_FEATURE_IRIS 0x824u
#define OPTIPORT_FEATURE_FOCUS 0x828u
#define OPTIPORT_FEATURE_TRIGGER_MODE 0x830u /* on/off: capture on command */
#define OPTIPORT_FEATURE_ZOOM 0x880u
#define OPTIPORT_FEATURE_PAN 0x884u
#define OPTIPORT_FEATURE_TILT 0x888u
#define OPTIPORT_FEATURE_OPTICAL_FILTER 0x88Cu
#define OPTIPORT_FEATURE_SIGNAL_INFO 0x1C14u
#define OPTIPORT_FEATURE_OUT0_SIGNAL 0x1E00u /* output signals 0 to 3: 0x1E00 + k */
#define OPTIPORT_FEATURE_OUT1_SIGNAL 0x1E01u
#define OPTIPORT_FEATURE_OUT2_SIGNAL 0x1E02u
#define OPTIPORT_FEATURE_OUT3_SIGNAL 0x1E03u
#define OPTIPORT_FEATURE_IN0_SIGNAL 0x1E08u /* input signals 0 to 3: 0x1E08 + k */
#define OPTIPORT_FEATURE_OUTPUT_STATES 0x1E14u
#define OPTIPORT_FEATURE_COMMAND_DELAY 0x1E50u    /* milliseconds */
#define OPTIPORT_FEATURE_COMMAND_EXPOSURE 0x1E54u /* milliseconds */
#define OPTIPORT_FEATURE_SIGNAL_LEVEL 0x3820u
#define OPTIPORT_FEATURE_BITS 0x3840u /* which 8 of the sensor's bits are transferred, 0 to 3 */

/* ---- Streaming records ----------------------------------------------------------------------------
 * Image buffers: rows bottom-up without padding, 8-bit grey or 24-bit B, G, R. Buffers handed to a
 * stream or a capture belong to the application and must outlive it. */

#ifndef LINKWELL_STREAMING_H
/* An event the library sets once per frame: a descriptor that becomes readable when written to, such
 * as an eventfd (the 8-byte value 1 is written). 0 means none. */
typedef intptr_t LinkwellEvent;

/* The application's ring of up to 32 buffers that receive raw transfers. */
typedef struct DirectBufferRing {
    uint8_t* pLastFrame;        /*  0: buffer of the last delivered frame */
    uint8_t nBuffers;           /*  4: number of buffers, 1 to 32 */
    uint8_t Unused[19];         /*  5 */
    uint8_t* pDirectBuffer[32]; /* 24 */
} DirectBufferRing;

/* A camera command sent before an extended capture, and the information blocks it copies out. */
typedef struct CaptureCommand {
    uint32_t bSendCommand;        /*  0: send the capture command and drop the first frames */
    uint32_t uValue;              /*  4: value sent with the command */
    uint32_t uCount;              /*  8: second value; also gives the frames dropped */
    uint32_t bCopyInformation;    /* 12: copy each frame's information block */
    uint32_t Reserved16;          /* 16 */
    uint8_t** pInformationBlocks; /* 20: one address per counted frame */
    uint32_t Reserved24[16];      /* 24 */
} CaptureCommand;
#endif

/* StartVideoStream's request (52 bytes on 32-bit). */
typedef struct StreamRequest {
    uint32_t Reserved0;        /*  0: not read */
    uint32_t uMode;            /*  4: pass 1 */
    OptiportWindow hNotifyWnd; /*  8: receives OPTIPORT_WM_FRAME_READY / _ERROR */
    uint8_t* pDestination;     /* 12: image buffer of the converted frames */
    uint32_t uRequest1[4];     /* 16: pass 0, 0, 0, 20000 */
    uint32_t uRequest2[4];     /* 32: pass 0, image height, image width, 0 */
    void* pRequestData;        /* 48: passed on */
} StreamRequest;

/* StartVideoStreamEx's and VideoOnCallbackStart's request (32 bytes on 32-bit). */
typedef struct StreamRequestEx {
    uint8_t* pDestination;            /*  0: image buffer of the converted frames */
    LinkwellEvent hFrameEvent;        /*  4: set for every frame (StartVideoStreamEx only) */
    DirectBufferRing* pDirectBuffers; /*  8: the application's ring, or empty for internal buffers */
    uint8_t** pFramePointerSlot;      /* 12: receives the address of every raw frame; may be empty */
    uint32_t uRequest[4];             /* 16: passed on */
} StreamRequestEx;

/* LockFrames' request (28 bytes on 32-bit). */
typedef struct FrameRequest {
    uint32_t Reserved0[3];   /*  0: not read */
    uint32_t uFrames;        /* 12: number N of frames */
    uint32_t uRequest;       /* 16: passed on */
    uint32_t Reserved20;     /* 20: not read */
    uint8_t** pDestinations; /* 24: N image buffers, one per frame */
} FrameRequest;

/* LockFramesEx's request (92 bytes on 32-bit). */
typedef struct FrameRequestEx {
    uint32_t uTransfers;             /*  0: number N of transfers, at most 32 */
    uint32_t bRawTransfers;          /*  4: non-zero: raw transfers into the ring, no conversion */
    uint32_t uLineWidth;             /*  8: out: width of the raw lines in pixels */
    uint32_t uLinesPerFrame;         /* 12: out: image height + 4 */
    uint32_t uTransferBits;          /* 16: out: transferred bits per pixel */
    uint32_t uPixelCode;             /* 20: out */
    DirectBufferRing* pRing;         /* 24 */
    CaptureCommand* pCaptureCommand; /* 28: or empty */
    uint32_t uRequest[15];           /* 32: passed on */
} FrameRequestEx;

#if UINTPTR_MAX == 0xFFFFFFFFu
OPTIPORT_STATIC_ASSERT(sizeof(StreamRequest) == 52, "StreamRequest is 52 bytes");
OPTIPORT_STATIC_ASSERT(offsetof(StreamRequest, hNotifyWnd) == 8, "window at 8");
OPTIPORT_STATIC_ASSERT(offsetof(StreamRequest, pDestination) == 12, "destination at 12");
OPTIPORT_STATIC_ASSERT(offsetof(StreamRequest, uRequest2) == 32, "second request words at 32");
OPTIPORT_STATIC_ASSERT(offsetof(StreamRequest, pRequestData) == 48, "request data at 48");
OPTIPORT_STATIC_ASSERT(sizeof(StreamRequestEx) == 32, "StreamRequestEx is 32 bytes");
OPTIPORT_STATIC_ASSERT(offsetof(StreamRequestEx, pDirectBuffers) == 8, "ring at 8");
OPTIPORT_STATIC_ASSERT(offsetof(StreamRequestEx, pFramePointerSlot) == 12, "frame pointer slot at 12");
OPTIPORT_STATIC_ASSERT(offsetof(StreamRequestEx, uRequest) == 16, "request words at 16");
OPTIPORT_STATIC_ASSERT(sizeof(FrameRequest) == 28, "FrameRequest is 28 bytes");
OPTIPORT_STATIC_ASSERT(offsetof(FrameRequest, uFrames) == 12, "frames at 12");
OPTIPORT_STATIC_ASSERT(offsetof(FrameRequest, uRequest) == 16, "request word at 16");
OPTIPORT_STATIC_ASSERT(offsetof(FrameRequest, pDestinations) == 24, "destinations at 24");
OPTIPORT_STATIC_ASSERT(sizeof(FrameRequestEx) == 92, "FrameRequestEx is 92 bytes");
OPTIPORT_STATIC_ASSERT(offsetof(FrameRequestEx, uLineWidth) == 8, "output words at 8");
OPTIPORT_STATIC_ASSERT(offsetof(FrameRequestEx, pRing) == 24, "ring at 24");
OPTIPORT_STATIC_ASSERT(offsetof(FrameRequestEx, pCaptureCommand) == 28, "capture command at 28");
OPTIPORT_STATIC_ASSERT(sizeof(DirectBufferRing) == 152, "DirectBufferRing is 152 bytes");
OPTIPORT_STATIC_ASSERT(sizeof(CaptureCommand) == 88, "CaptureCommand is 88 bytes");
#endif

/* A change function: called on a thread of the library when cameras come or go, with a pointer to the
 * event code (OPTIPORT_EVENT_DEVICE_CHANGE), 0, 0 and the value given at registration. Its result is
 * ignored. */
#define OPTIPORT_EVENT_DEVICE_CHANGE 3
typedef int32_t (*OptiportChangeFunction)(uint32_t* puEventCode, uint32_t uReserved1, uint32_t uReserved2,
                                          uintptr_t uUserValue);

/* A streaming callback, called on the stream's thread: the descriptor given to the start, a pointer to
 * the event code (OPTIPORT_FRAME_DELIVERED or OPTIPORT_FRAME_NO_ROOM), a pointer to 0, 0 and the value
 * given to the start. Its result is ignored. */
#define OPTIPORT_FRAME_DELIVERED 100 /* a frame is in the destination */
#define OPTIPORT_FRAME_NO_ROOM 101   /* the destination had no room for a frame */
typedef int32_t (*OptiportFrameCallback)(const void* pContext, uint32_t* puEventCode, uint32_t* puZero,
                                         uint32_t uZero, uintptr_t uUserValue);

/* ---- The calls, by ordinal ----------------------------------------------------------------------- */

/*  1 Software reset of the camera. The library's result. */
OPTIPORT_API int32_t CameraSWReset(const CameraDescriptor* pCamera);
/*  2 Not provided: 0. */
OPTIPORT_API int32_t CaptureStreamFrame(const CameraDescriptor* pCamera);
/*  3 Non-zero when the camera can be reached. */
OPTIPORT_API int32_t ControlCameraLink(const CameraDescriptor* pCamera);
/*  4 Stops sending OPTIPORT_WM_DEVICE_CHANGE to the window. */
OPTIPORT_API int32_t DeRegisterApp(OptiportWindow hWnd);
/*  5 The automatic mode of a feature (0 or 1) into *puValue. */
OPTIPORT_API int32_t GetAutoFeature(const CameraDescriptor* pCamera, uint32_t uFeature, uint32_t* puValue);
/*  6 A feature's value into *puValue. */
OPTIPORT_API int32_t GetCameraFeature(const CameraDescriptor* pCamera, uint32_t uFeature, uint32_t* puValue);
/*  7 The camera's 128-byte identification block (bytes 3-4 model code, 5-7 serial number, big-endian). 1
 *    on success, else 0. */
OPTIPORT_API int32_t GetCameraID(const CameraDescriptor* pCamera, uint8_t* pBuffer);
/*  8 Fills the camera list: 1394 cameras first, then USB cameras. */
OPTIPORT_API void GetCameraList(CameraList* pList);
/*  9 Stores in *ppRecord the address of the library's copy of the camera's data record; it stays valid
 *    (and is overwritten) until the next GetCameraParams. Do not free it. */
OPTIPORT_API int32_t GetCameraParams(const CameraDescriptor* pCamera, CameraDataRecord** ppRecord);
/* 10 Not provided: 0. */
OPTIPORT_API int32_t GetData(const CameraDescriptor* pCamera, uint32_t uWord1, uint32_t uWord2);
/* 11 A feature's on/off state (0 or 1) into *puValue. */
OPTIPORT_API int32_t GetOnOffFeature(const CameraDescriptor* pCamera, uint32_t uFeature, uint32_t* puValue);
/* 12 Opens the camera for use and applies its colour settings. For USB: OPTIPORT_INIT_DONE when done,
 *    OPTIPORT_INIT_CAMERA_NOT_READY when the camera reported a non-zero status; for 1394 the base of its
 *    registers; 0 on failure. */
#define OPTIPORT_INIT_DONE 2048
#define OPTIPORT_INIT_CAMERA_NOT_READY 3
OPTIPORT_API uint32_t InitCamera(const CameraDescriptor* pCamera);
/* 13 Makes preset n current and applies it. */
OPTIPORT_API int32_t LoadParams(const CameraDescriptor* pCamera, uint32_t uPreset);
/* 14 Captures the requested frames synchronously. The capture's result. */
OPTIPORT_API int32_t LockFrames(const CameraDescriptor* pCamera, const FrameRequest* pRequest);
/* 15 Extended capture, USB cameras only: OPTIPORT_CAPTURE_DONE (0) on success, else one of the error codes
 *    below; OPTIPORT_CAPTURE_UNKNOWN_CAMERA for a camera that is not USB. */
#define OPTIPORT_CAPTURE_DONE 0
#define OPTIPORT_CAPTURE_UNKNOWN_CAMERA 1
#define OPTIPORT_CAPTURE_DEVICE_BUSY 3 /* live video or another capture runs */
#define OPTIPORT_CAPTURE_WINDOW_REFUSED 4
#define OPTIPORT_CAPTURE_NO_SATURATION_TABLE 5
#define OPTIPORT_CAPTURE_NO_DEVICE 6
#define OPTIPORT_CAPTURE_NO_BUFFER 7     /* also an unwritable request or no memory for it */
#define OPTIPORT_CAPTURE_START_REFUSED 8 /* the capture command, the FIFO reset or the stream start */
#define OPTIPORT_CAPTURE_READ_FAILED 9
OPTIPORT_API int32_t LockFramesEx(const CameraDescriptor* pCamera, FrameRequestEx* pRequest);
/* 16-20 Not provided: 0. */
OPTIPORT_API int32_t MemGetAlarmBuffer(const CameraDescriptor* pCamera);
OPTIPORT_API int32_t MemGetContainer(const CameraDescriptor* pCamera);
OPTIPORT_API int32_t MemGetContainerInfo(const CameraDescriptor* pCamera);
OPTIPORT_API int32_t MemGetInternalMemInfo(const CameraDescriptor* pCamera);
OPTIPORT_API int32_t MemRecordContainer(const CameraDescriptor* pCamera);
/* 21 Sends OPTIPORT_WM_DEVICE_CHANGE to the window whenever cameras come or go. A window of this process
 *    registered while cameras of either bus are attached gets one such message posted at once. */
OPTIPORT_API int32_t RegisterApp(OptiportWindow hWnd);
/* 22 Calls the function whenever cameras of either bus come or go (a null function removes it). */
OPTIPORT_API int32_t RegisterPNPFunction(OptiportChangeFunction pFunction, uintptr_t uUserValue);
/* 23 Not provided: 0. */
OPTIPORT_API int32_t ResetCamera(const CameraDescriptor* pCamera);
/* 24 Saves the current settings as preset n. */
OPTIPORT_API int32_t SaveParams(const CameraDescriptor* pCamera, uint32_t uPreset);
/* 25 Switches a feature's automatic mode. */
OPTIPORT_API int32_t SetAutoFeature(const CameraDescriptor* pCamera, uint32_t uFeature, uint32_t uValue);
/* 26 Sets a feature's value. */
OPTIPORT_API int32_t SetCameraFeature(const CameraDescriptor* pCamera, uint32_t uFeature, uint32_t uValue);
/* 27 Makes format n current. 1 also for a descriptor that names no camera. */
OPTIPORT_API int32_t SetFormat(const CameraDescriptor* pCamera, uint32_t uFormat);
/* 28 Switches a feature on or off. */
OPTIPORT_API int32_t SetOnOffFeature(const CameraDescriptor* pCamera, uint32_t uFeature, uint32_t uValue);
/* 29 Sets the scan area of the current (partial) format. */
OPTIPORT_API int32_t SetScanArea(const CameraDescriptor* pCamera, uint32_t uLeft, uint32_t uTop,
                                 uint32_t uWidth, uint32_t uHeight);
/* 30 Starts live video announced by window messages. */
OPTIPORT_API int32_t StartVideoStream(const CameraDescriptor* pCamera, const StreamRequest* pRequest);
/* 31 Starts live video announced by the request's event. */
OPTIPORT_API int32_t StartVideoStreamEx(const CameraDescriptor* pCamera, const StreamRequestEx* pRequest);
/* 32 Stops the live video started last. */
OPTIPORT_API int32_t StopVideoStream(const CameraDescriptor* pCamera);
/* 33 Loads a DAC table of uSize bytes into the camera. */
OPTIPORT_API int32_t UpdateDACTable(const CameraDescriptor* pCamera, const uint8_t* pTable, uint32_t uSize);
/* 34 Starts live video announced by calling pCallback. */
OPTIPORT_API int32_t VideoOnCallbackStart(const CameraDescriptor* pCamera, const StreamRequestEx* pRequest,
                                          OptiportFrameCallback pCallback, uintptr_t uUserValue);

/* ---- Message windows for applications -----------------------------------------------------------
 * The window messages above reach an application through a message window: an invisible receiver of
 * messages owned by the thread that created it. The thread runs its windows by waiting until
 * OptiportMessageFd() is readable (poll, select, or its own event loop) and then calling
 * OptiportPumpMessages(), which calls the procedures of the messages that arrived. Windows can be reached
 * from any process of the same user and no other. */

/* A window procedure: the window, the message number, wParam, lParam and the context given at creation.
 * Its result answers a message that was sent (rather than posted). */
typedef intptr_t (*OptiportWindowProcedure)(OptiportWindow hWnd, uint32_t uMessage, uintptr_t wParam,
                                            intptr_t lParam, void* pContext);

/* Creates a window of the calling thread whose messages go to pProcedure. 0 when it cannot be made (no
 * procedure, the runtime directory cannot be used, or the procedure answered the creation message 1 with
 * -1). A window closed by another process (message 0x10) is destroyed after its procedure has seen it. */
OPTIPORT_API OptiportWindow OptiportCreateWindow(OptiportWindowProcedure pProcedure, void* pContext);
/* Destroys a window of the calling thread: non-zero when it did. */
OPTIPORT_API int32_t OptiportDestroyWindow(OptiportWindow hWnd);
/* A descriptor of the calling thread that becomes readable when messages wait; -1 when the thread cannot
 * run windows. Do not close it. */
OPTIPORT_API int OptiportMessageFd(void);
/* Handles, without blocking, every message waiting for the calling thread's windows. */
OPTIPORT_API void OptiportPumpMessages(void);

#ifdef __cplusplus
}
#endif

#endif /* OPTIPORT_OPTIPORT_H */
