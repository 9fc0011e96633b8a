// Binding the USB camera library through its ordinal table.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "core/usb_library.h"
#include "linkwell/ordinals.h"

namespace {

// Distinct fake addresses, one per export name of the ordinal table.
std::map<std::string, void*> fakeExports() {
    // Static so the addresses stay valid after the call returns; one char per ordinal gives every
    // export its own address, as long as the table's ordinals are distinct and lie in 1 to
    // LINKWELL_ORDINAL_COUNT.
    static char addresses[LINKWELL_ORDINAL_COUNT];
    std::map<std::string, void*> exports;
    for (const auto& ordinal : g_LinkwellOrdinals) {
        // Ordinal n maps to element n - 1: ordinal 1 to addresses[0], ordinal
        // LINKWELL_ORDINAL_COUNT to the last element.
        exports[ordinal.szExport] = &addresses[ordinal.nOrdinal - 1];
    }
    return exports;
}

template <typename Function>
void* addressOf(Function function) {
    // Function pointers do not convert to void* implicitly; the cast lets each bound entry be
    // compared with the fake address it should hold.
    return reinterpret_cast<void*>(function);
}

TEST(UsbLibraryBinding, EveryEntryComesFromItsOrdinalsExport) {
    auto exports = fakeExports();
    std::string missing;
    // The resolver answers with exports.at, which throws std::out_of_range for a name outside the
    // ordinal table, so the binder may ask only for names in that table.
    auto usb = optiport::bindUsbLibrary([&](const char* name) { return exports.at(name); }, &missing);
    // Stops here so the entries below are never read from an empty optional.
    ASSERT_TRUE(usb.has_value());
    // Every entry the front uses, by the name of the export it must be (SendI2C, 22, is not used).
    const std::pair<void*, const char*> entries[] = {
        {addressOf(usb->controlLink), "USBControlLink"},
        {addressOf(usb->readDeviceParams), "USBReadDeviceParams"},
        {addressOf(usb->getSuppDeviceList), "USBGetSuppDeviceList"},
        {addressOf(usb->initDevice), "USBInitDevice"},
        {addressOf(usb->registerClient), "USBRegisterClient"},
        {addressOf(usb->deRegisterClient), "USBDeRegisterClient"},
        {addressOf(usb->setFormat), "USBSetFormat"},
        {addressOf(usb->setCameraFeature), "USBSetCameraFeature"},
        {addressOf(usb->getCameraFeature), "USBGetCameraFeature"},
        {addressOf(usb->setOnOffFeature), "USBSetOnOffFeature"},
        {addressOf(usb->getOnOffFeature), "USBGetOnOffFeature"},
        {addressOf(usb->setAutoFeature), "USBSetAutoFeature"},
        {addressOf(usb->getAutoFeature), "USBGetAutoFeature"},
        {addressOf(usb->saveParams), "USBSaveParams"},
        {addressOf(usb->loadParams), "USBLoadParams"},
        {addressOf(usb->deviceSwReset), "USBDeviceSWReset"},
        {addressOf(usb->sendTable), "USBSendTable"},
        {addressOf(usb->liveVideoStart), "USBLiveVideoStart"},
        {addressOf(usb->liveVideoStop), "USBLiveVideoStop"},
        {addressOf(usb->setScanArea), "USBSetScanArea"},
        {addressOf(usb->captureFrame), "USBCaptureFrame"},
        {addressOf(usb->liveVideoStartEx), "USBLiveVideoStartEx"},
        {addressOf(usb->registerPnpFunction), "USBRegisterPNPFunction"},
        {addressOf(usb->videoOnCallbackStart), "USBVideoOnCallbackStart"},
        {addressOf(usb->getCameraId), "USBGetCameraID"},
        {addressOf(usb->getUrgentInfo), "USBGetUrgentInfo"},
        {addressOf(usb->getData), "USBGetData"},
        {addressOf(usb->captureFrameEx), "USBCaptureFrameEx"},
        {addressOf(usb->reset), "USBReset"},
    };
    for (const auto& [address, name] : entries) {
        // Since every fake address is distinct, this also catches two entries bound to each
        // other's exports.
        EXPECT_EQ(address, exports.at(name)) << name;
    }
}

TEST(UsbLibraryBinding, AnyMissingOrdinalRefusesTheBinding) {
    // Every ordinal, the unused SendI2C included, must be there.
    for (const char* absent : {"USBControlLink", "SendI2C", "USBSendTable", "USBReset"}) {
        auto exports = fakeExports();
        // A fresh map each round leaves exactly one export absent; it is set to null rather than
        // erased, since an erased name would make at() throw.
        exports[absent] = nullptr;
        std::string missing;
        auto usb = optiport::bindUsbLibrary([&](const char* name) { return exports.at(name); }, &missing);
        EXPECT_FALSE(usb.has_value()) << absent;
        // The binder must name the one absent export, not only refuse.
        EXPECT_EQ(missing, absent);
    }
}

}  // namespace
