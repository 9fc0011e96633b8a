// Binding the USB camera library through its ordinal table.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/usb_library.h"
#include "linkwell/ordinals.h"

namespace {

// Distinct fake addresses, one per export name of the ordinal table.
std::map<std::string, void*> fakeExports() {
    static char addresses[LINKWELL_ORDINAL_COUNT];
    std::map<std::string, void*> exports;
    for (const auto& ordinal : g_LinkwellOrdinals) {
        exports[ordinal.szExport] = &addresses[ordinal.nOrdinal - 1];
    }
    return exports;
}

template <typename Function>
void* addressOf(Function function) {
    return reinterpret_cast<void*>(function);
}

TEST(UsbLibraryBinding, EveryEntryComesFromItsOrdinalsExport) {
    auto exports = fakeExports();
    std::string missing;
    auto usb = optiport::bindUsbLibrary([&](const char* name) { return exports.at(name); }, &missing);
    ASSERT_TRUE(usb.has_value());
    EXPECT_EQ(addressOf(usb->controlLink), exports["USBControlLink"]);
    EXPECT_EQ(addressOf(usb->initDevice), exports["USBInitDevice"]);
    EXPECT_EQ(addressOf(usb->sendTable), exports["USBSendTable"]);
    EXPECT_EQ(addressOf(usb->captureFrame), exports["USBCaptureFrame"]);
    EXPECT_EQ(addressOf(usb->liveVideoStartEx), exports["USBLiveVideoStartEx"]);  // after the unused 22
    EXPECT_EQ(addressOf(usb->getUrgentInfo), exports["USBGetUrgentInfo"]);
    EXPECT_EQ(addressOf(usb->reset), exports["USBReset"]);
}

TEST(UsbLibraryBinding, AnyMissingOrdinalRefusesTheBinding) {
    // Every ordinal, the unused SendI2C included, must be there.
    for (const char* absent : {"USBControlLink", "SendI2C", "USBSendTable", "USBReset"}) {
        auto exports = fakeExports();
        exports[absent] = nullptr;
        std::string missing;
        auto usb = optiport::bindUsbLibrary([&](const char* name) { return exports.at(name); }, &missing);
        EXPECT_FALSE(usb.has_value()) << absent;
        EXPECT_EQ(missing, absent);
    }
}

}  // namespace
