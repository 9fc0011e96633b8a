/* A USB camera library that lacks one export of the ordinal table (USBSendTable), for the test of the
 * front's refusal to load. */
#if defined(__GNUC__)
#define STUB_EXPORT __attribute__((visibility("default")))
#else
#define STUB_EXPORT
#endif

#define STUB(name)               \
    STUB_EXPORT int name(void) { \
        return 0;                \
    }

STUB(USBControlLink)
STUB(USBReadDeviceParams)
STUB(USBGetSuppDeviceList)
STUB(USBInitDevice)
STUB(USBRegisterClient)
STUB(USBDeRegisterClient)
STUB(USBSetFormat)
STUB(USBSetCameraFeature)
STUB(USBGetCameraFeature)
STUB(USBSetOnOffFeature)
STUB(USBGetOnOffFeature)
STUB(USBSetAutoFeature)
STUB(USBGetAutoFeature)
STUB(USBSaveParams)
STUB(USBLoadParams)
STUB(USBDeviceSWReset)
STUB(USBLiveVideoStart)
STUB(USBLiveVideoStop)
STUB(USBSetScanArea)
STUB(USBCaptureFrame)
STUB(SendI2C)
STUB(USBLiveVideoStartEx)
STUB(USBRegisterPNPFunction)
STUB(USBVideoOnCallbackStart)
STUB(USBGetCameraID)
STUB(USBGetUrgentInfo)
STUB(USBGetData)
STUB(USBCaptureFrameEx)
STUB(USBReset)
