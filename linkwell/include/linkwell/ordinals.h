/*
 * Linkwell's ordinal table: the exports that the camera API front binds by number. Ordinals 1 to 30;
 * every other export of the library is bound by name only.
 */
#ifndef LINKWELL_ORDINALS_H
#define LINKWELL_ORDINALS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Pairs an export's ordinal number with its exported symbol name. */
typedef struct LinkwellOrdinal {
    /* Number the front binds by, 1 to 30. */
    int nOrdinal;
    /* Exact symbol name, matching a declaration in linkwell.h or streaming.h. */
    const char* szExport;
} LinkwellOrdinal;

/* Must equal the number of entries below; they run 1 to 30 without gaps, so index k holds ordinal
   k + 1. */
#define LINKWELL_ORDINAL_COUNT 30

/* Being static in a header, each translation unit that includes it gets its own copy of the table. */
static const LinkwellOrdinal g_LinkwellOrdinals[LINKWELL_ORDINAL_COUNT] = {
    {1, "USBControlLink"},
    {2, "USBReadDeviceParams"},
    {3, "USBGetSuppDeviceList"},
    {4, "USBInitDevice"},
    {5, "USBRegisterClient"},
    {6, "USBDeRegisterClient"},
    {7, "USBSetFormat"},
    {8, "USBSetCameraFeature"},
    {9, "USBGetCameraFeature"},
    {10, "USBSetOnOffFeature"},
    {11, "USBGetOnOffFeature"},
    {12, "USBSetAutoFeature"},
    {13, "USBGetAutoFeature"},
    {14, "USBSaveParams"},
    {15, "USBLoadParams"},
    {16, "USBDeviceSWReset"},
    {17, "USBSendTable"},
    {18, "USBLiveVideoStart"},
    {19, "USBLiveVideoStop"},
    {20, "USBSetScanArea"},
    {21, "USBCaptureFrame"},
    {22, "SendI2C"},
    {23, "USBLiveVideoStartEx"},
    {24, "USBRegisterPNPFunction"},
    {25, "USBVideoOnCallbackStart"},
    {26, "USBGetCameraID"},
    {27, "USBGetUrgentInfo"},
    {28, "USBGetData"},
    {29, "USBCaptureFrameEx"},
    {30, "USBReset"},
};

/* Exports bound by name only. */
#define LINKWELL_NAMED_EXPORT_COUNT 11

/* None of these eleven names appears in g_LinkwellOrdinals, so they are bound only by name. */
static const char* const g_LinkwellNamedExports[LINKWELL_NAMED_EXPORT_COUNT] = {
    "DLL_Thread",      "GetCameraStatus", "PNPFunctionThreadStop", "ReadDataFromFlash",
    "ReceiveI2C",      "ReceiveStatus",   "SendCommand",           "SendI2C_OneDataByte",
    "SetCameraWindow", "SetRegister",     "WriteDataToFlash",
};

#ifdef __cplusplus
}
#endif

#endif /* LINKWELL_ORDINALS_H */
