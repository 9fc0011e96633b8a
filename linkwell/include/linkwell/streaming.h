/*
 * Linkwell's streaming records and calls: live video announced by window messages, by an event or by a
 * callback, and synchronous frame captures.
 *
 * The records carry pointers of the caller. On a 32-bit target their fields sit at the byte offsets
 * noted beside them; on a 64-bit target pointers widen to 8 bytes and the records follow the natural
 * layout of the same fields in the same order.
 */
#ifndef LINKWELL_STREAMING_H
#define LINKWELL_STREAMING_H

#include <stddef.h>
#include <stdint.h>

#include "linkwell/linkwell.h"
#include "linkwell/records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* An event of the caller that the library sets once per frame: a descriptor that becomes readable
 * when written to, such as an eventfd (the library writes the 8-byte value 1). 0 means none. */
typedef intptr_t LinkwellEvent;

/* The caller's ring of up to 32 buffers that receive raw transfers (152 bytes on 32-bit). */
#define LINKWELL_MAX_DIRECT_BUFFERS 32
typedef struct DirectBufferRing {
    uint8_t* pLastFrame;                                 /*  0: buffer of the last delivered frame */
    uint8_t nBuffers;                                    /*  4: number of buffers, 1 to 32 */
    uint8_t Unused[19];                                  /*  5 */
    uint8_t* pDirectBuffer[LINKWELL_MAX_DIRECT_BUFFERS]; /* 24 */
} DirectBufferRing;

/* Parameters of the plain live start (116 bytes on 32-bit). The library reads hNotifyWnd,
 * pDestination and pSaturationTable; the other words belong to the camera API front. */
typedef struct LiveVideoParam {
    uint32_t Reserved0[9];           /*   0 */
    uint32_t uMode;                  /*  36 */
    LinkwellWindow hNotifyWnd;       /*  40: receives the frame messages */
    uint8_t* pDestination;           /*  44: image buffer of the converted frames */
    uint32_t uRequest1[4];           /*  48 */
    uint32_t uReserved64;            /*  64 */
    uint32_t uReserved68;            /*  68 */
    uint32_t Reserved72[2];          /*  72 */
    const void* pCameraDescriptor;   /*  80 */
    uint32_t uReserved84;            /*  84 */
    uint32_t uRequest2[4];           /*  88 */
    uint32_t* pSaturationValue;      /* 104 */
    const uint8_t* pSaturationTable; /* 108: 16,777,216 entries of B, G, R */
    void* pRequestData;              /* 112 */
} LiveVideoParam;

/* Parameters of the event and callback live starts (40 bytes on 32-bit). */
typedef struct LiveVideoParamEx {
    uint8_t* pDestination;            /*  0: image buffer of the converted frames */
    uint32_t* pSaturationValue;       /*  4 */
    const uint8_t* pSaturationTable;  /*  8 */
    LinkwellEvent hFrameEvent;        /* 12: set for every frame (event start only) */
    DirectBufferRing* pDirectBuffers; /* 16: the caller's ring, or anything else for internal buffers */
    uint8_t** pFramePointerSlot;      /* 20: receives the address of every raw frame; may be empty */
    uint32_t uRequest[4];             /* 24 */
} LiveVideoParamEx;

/* Parameters of a frame capture (80 bytes on 32-bit). */
typedef struct CaptureParam {
    uint32_t Reserved0[9];           /*  0 */
    uint32_t uRequest;               /* 36 */
    uint32_t Reserved40;             /* 40 */
    uint32_t uFrames;                /* 44: number N of frames */
    uint32_t Reserved48[5];          /* 48 */
    uint32_t* pSaturationValue;      /* 68: 100 = colours unchanged */
    const uint8_t* pSaturationTable; /* 72 */
    uint8_t** pDestinations;         /* 76: N image buffers, one per frame */
} CaptureParam;

/* A camera command sent before an extended capture, and the information blocks it copies out (88
 * bytes on 32-bit). */
typedef struct CaptureCommand {
    uint32_t bSendCommand;        /*  0: send the capture command and drop the first frames */
    uint32_t uValue;              /*  4: value sent with the command */
    uint32_t uCount;              /*  8: second value; also gives the frames dropped */
    uint32_t bCopyInformation;    /* 12: copy each frame's information block */
    uint32_t Reserved16;          /* 16 */
    uint8_t** pInformationBlocks; /* 20: one address per counted frame */
    uint32_t Reserved24[16];      /* 24 */
} CaptureCommand;

/* Parameters of an extended capture (100 bytes on 32-bit). */
typedef struct CaptureParamEx {
    uint32_t uTransfers;             /*  0: number N of transfers to count, at most 32 */
    uint32_t bRawTransfers;          /*  4: non-zero: raw transfers into the ring, no conversion */
    uint32_t uLineWidth;             /*  8: out: width of the raw lines in pixels */
    uint32_t uLinesPerFrame;         /* 12: out: image height + 4 */
    uint32_t uTransferBits;          /* 16: out: transferred bits per pixel */
    uint32_t uPixelCode;             /* 20: out */
    DirectBufferRing* pRing;         /* 24 */
    uint32_t* pSaturationValue;      /* 28 */
    const uint8_t* pSaturationTable; /* 32 */
    CaptureCommand* pCaptureCommand; /* 36: or empty */
    uint32_t uRequest[15];           /* 40 */
} CaptureParamEx;

#if UINTPTR_MAX == 0xFFFFFFFFu
LINKWELL_STATIC_ASSERT(sizeof(DirectBufferRing) == 152, "DirectBufferRing is 152 bytes");
LINKWELL_STATIC_ASSERT(offsetof(DirectBufferRing, pDirectBuffer) == 24, "ring buffers at 24");
LINKWELL_STATIC_ASSERT(sizeof(LiveVideoParam) == 116, "LiveVideoParam is 116 bytes");
LINKWELL_STATIC_ASSERT(offsetof(LiveVideoParam, hNotifyWnd) == 40, "window at 40");
LINKWELL_STATIC_ASSERT(offsetof(LiveVideoParam, pDestination) == 44, "destination at 44");
LINKWELL_STATIC_ASSERT(offsetof(LiveVideoParam, pCameraDescriptor) == 80, "descriptor at 80");
LINKWELL_STATIC_ASSERT(offsetof(LiveVideoParam, pSaturationValue) == 104, "saturation value at 104");
LINKWELL_STATIC_ASSERT(offsetof(LiveVideoParam, pSaturationTable) == 108, "saturation table at 108");
LINKWELL_STATIC_ASSERT(offsetof(LiveVideoParam, pRequestData) == 112, "request data at 112");
LINKWELL_STATIC_ASSERT(sizeof(LiveVideoParamEx) == 40, "LiveVideoParamEx is 40 bytes");
LINKWELL_STATIC_ASSERT(offsetof(LiveVideoParamEx, hFrameEvent) == 12, "frame event at 12");
LINKWELL_STATIC_ASSERT(offsetof(LiveVideoParamEx, pFramePointerSlot) == 20, "frame pointer slot at 20");
LINKWELL_STATIC_ASSERT(sizeof(CaptureParam) == 80, "CaptureParam is 80 bytes");
LINKWELL_STATIC_ASSERT(offsetof(CaptureParam, uFrames) == 44, "frames at 44");
LINKWELL_STATIC_ASSERT(offsetof(CaptureParam, pSaturationValue) == 68, "saturation value at 68");
LINKWELL_STATIC_ASSERT(offsetof(CaptureParam, pDestinations) == 76, "destinations at 76");
LINKWELL_STATIC_ASSERT(sizeof(CaptureCommand) == 88, "CaptureCommand is 88 bytes");
LINKWELL_STATIC_ASSERT(offsetof(CaptureCommand, pInformationBlocks) == 20, "information blocks at 20");
LINKWELL_STATIC_ASSERT(sizeof(CaptureParamEx) == 100, "CaptureParamEx is 100 bytes");
LINKWELL_STATIC_ASSERT(offsetof(CaptureParamEx, pRing) == 24, "ring at 24");
LINKWELL_STATIC_ASSERT(offsetof(CaptureParamEx, pCaptureCommand) == 36, "capture command at 36");
#endif

/* A streaming callback: the camera descriptor given to the start, the event code (100 = a frame is in
 * the destination, 101 = the destination had no room for a frame), a pointer to 0, 0, and the caller's
 * value. Its result is ignored. */
typedef int32_t (*LinkwellFrameCallback)(const void* pContext, uint32_t* puEventCode, uint32_t* puZero,
                                         uint32_t uZero, uintptr_t uUserValue);

#define LINKWELL_FRAME_DELIVERED 100
#define LINKWELL_FRAME_NO_ROOM 101

/* Results of the live starts (LINKWELL_CAMERA_NOT_READY, 3, when the camera reports a non-zero status). */
#define LINKWELL_START_FAILED 0
#define LINKWELL_STARTED 1 /* or already running */
#define LINKWELL_START_INVALID 2

/* Starts live video of the camera in message mode: every frame converted into pDestination is
 * announced with LINKWELL_WM_FRAME_READY to hNotifyWnd. LINKWELL_START_INVALID for an unknown camera or
 * no saturation table. */
LINKWELL_API int32_t USBLiveVideoStart(const char* szCameraName, const LiveVideoParam* pParam);

/* Stops live video of the camera and waits (at most 6 s) for its read thread. 1, or 0 for an unknown
 * camera. */
LINKWELL_API int32_t USBLiveVideoStop(const char* szCameraName);

/* Starts live video announced by setting hFrameEvent, into the caller's ring of buffers when it
 * describes 1 to 32 buffers with room for a transfer. Results as USBLiveVideoStart; 2 also for an
 * empty event. */
LINKWELL_API int32_t USBLiveVideoStartEx(const char* szCameraName, const LiveVideoParamEx* pParam);

/* Starts live video announced by calling pCallback on the read thread. Results as
 * USBLiveVideoStartEx; 2 for an empty callback. */
LINKWELL_API int32_t USBVideoOnCallbackStart(const char* szCameraName, const LiveVideoParamEx* pParam,
                                             LinkwellFrameCallback pCallback, uintptr_t uUserValue);

/* Captures N frames synchronously into the caller's buffers. 1 when the capture ended normally. */
LINKWELL_API int32_t USBCaptureFrame(const char* szCameraName, const CaptureParam* pParam);

/* Results of USBCaptureFrameEx. */
#define LINKWELL_CAPTURE_DONE 0
#define LINKWELL_CAPTURE_UNKNOWN_CAMERA 1
#define LINKWELL_CAPTURE_DEVICE_BUSY 3 /* live video or another capture runs */
#define LINKWELL_CAPTURE_WINDOW_REFUSED 4
#define LINKWELL_CAPTURE_NO_SATURATION_TABLE 5
#define LINKWELL_CAPTURE_NO_DEVICE 6
#define LINKWELL_CAPTURE_NO_BUFFER 7
#define LINKWELL_CAPTURE_START_REFUSED 8 /* the capture command, the FIFO reset or the stream start */
#define LINKWELL_CAPTURE_READ_FAILED 9

/* Extended capture; its results are the LINKWELL_CAPTURE_ values above. */
LINKWELL_API int32_t USBCaptureFrameEx(const char* szCameraName, CaptureParamEx* pParam);

#ifdef __cplusplus
}
#endif

#endif /* LINKWELL_STREAMING_H */
