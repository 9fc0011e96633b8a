// The camera API front of one process: its state, and every call of the API behind the exports. It
// decides from a camera descriptor which library serves the camera, forwards the call there, and adds
// what only it does: the colour tables and the saturation table, the IIDC register arithmetic of IEEE
// 1394 cameras, and the streaming records.
//
// Threads: the front takes no lock. The records it hands out by pointer (the parameter record, the
// stream records, the camera lists) are the process's single copies, as the API defines them, so the
// API's calls are made one at a time: an application serialises them (Orvista's camera worker makes them
// all on its own thread). attach() and detach() run at process load and unload. The one thing another
// thread reads is the saturation pair: the USB library's read thread reads saturationValue_ (through
// atomic references on both sides) and the table while a stream runs; useSaturation() rebuilds the table
// before it publishes the value.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>

#include "bus.h"
#include "firewire_library.h"
#include "linkwell/records.h"
#include "linkwell/streaming.h"
#include "optiport/optiport.h"
#include "tables/table_builders.h"
#include "tables/table_memory.h"
#include "usb_library.h"

namespace optiport {

using tables::kSaturationUnchanged;

// Makes the block on first use; false when there is no memory for it.
template <typename Block>
bool ensureBlock(std::unique_ptr<Block>& block) {
    if (block == nullptr) {
        block.reset(new (std::nothrow) Block{});
    }
    return block != nullptr;
}

class Front {
public:
    Front(const UsbLibrary& usb, const FirewireLibrary& firewire);
    Front(const Front&) = delete;
    Front& operator=(const Front&) = delete;

    // Process load: registers with both libraries (the USB one returns once its notification window
    // exists) and allocates the parameter record and the zeroed saturation table. False when memory
    // cannot be had: the front must not load then.
    bool attach();
    // Process unload, before the front is freed: ends the streams that still run, since they read the
    // saturation value and table the front owns.
    void detach();

    // ---- Applications and the camera list ----
    std::int32_t registerApp(std::uint32_t window);
    std::int32_t deRegisterApp(std::uint32_t window);
    void getCameraList(CameraList* list);
    std::int32_t getCameraId(const CameraDescriptor* camera, std::uint8_t* buffer);
    std::int32_t controlCameraLink(const CameraDescriptor* camera);
    std::int32_t cameraSwReset(const CameraDescriptor* camera);
    std::uint32_t initCamera(const CameraDescriptor* camera);

    // ---- Parameters and features ----
    std::int32_t getCameraParams(const CameraDescriptor* camera, CameraDataRecord** record);
    std::int32_t setFormat(const CameraDescriptor* camera, std::uint32_t format);
    std::int32_t setScanArea(const CameraDescriptor* camera, std::uint32_t left, std::uint32_t top,
                             std::uint32_t width, std::uint32_t height);
    std::int32_t setCameraFeature(const CameraDescriptor* camera, std::uint32_t feature, std::uint32_t value);
    std::int32_t getCameraFeature(const CameraDescriptor* camera, std::uint32_t feature,
                                  std::uint32_t* value);
    std::int32_t setOnOffFeature(const CameraDescriptor* camera, std::uint32_t feature, std::uint32_t value);
    std::int32_t getOnOffFeature(const CameraDescriptor* camera, std::uint32_t feature, std::uint32_t* value);
    std::int32_t setAutoFeature(const CameraDescriptor* camera, std::uint32_t feature, std::uint32_t value);
    std::int32_t getAutoFeature(const CameraDescriptor* camera, std::uint32_t feature, std::uint32_t* value);
    std::int32_t saveParams(const CameraDescriptor* camera, std::uint32_t preset);
    std::int32_t loadParams(const CameraDescriptor* camera, std::uint32_t preset);
    std::int32_t updateDacTable(const CameraDescriptor* camera, const std::uint8_t* table,
                                std::uint32_t size);

    // ---- Streaming ----
    std::int32_t startVideoStream(const CameraDescriptor* camera, const StreamRequest* request);
    std::int32_t stopVideoStream(const CameraDescriptor* camera);
    std::int32_t startVideoStreamEx(const CameraDescriptor* camera, const StreamRequestEx* request);
    std::int32_t videoOnCallbackStart(const CameraDescriptor* camera, const StreamRequestEx* request,
                                      LinkwellFrameCallback callback, std::uintptr_t userValue);
    std::int32_t lockFrames(const CameraDescriptor* camera, const FrameRequest* request);
    std::int32_t lockFramesEx(const CameraDescriptor* camera, FrameRequestEx* request);
    std::int32_t registerPnpFunction(LinkwellChangeFunction function, std::uintptr_t userValue);
    std::int32_t resetCamera(const CameraDescriptor* camera);
    std::int32_t getData(const CameraDescriptor* camera, std::uint32_t word1, std::uint32_t word2);

    // What the state holds, for diagnosis.
    std::uint32_t registerBase() const { return registerBase_; }
    std::uint32_t saturationValue() const;
    const std::uint8_t* saturationTable() const { return saturationTable_.get(); }

private:
    using Description = std::array<std::uint8_t, FIREWELL_DESCRIPTION_SIZE>;

    Bus busOf(const CameraDescriptor* camera, BusOrder order = BusOrder::UsbFirst) const;
    void setSaturationValue(std::uint32_t value);
    void rebuildSaturationTable(std::uint32_t value);
    // Publishes `value` together with a table built for it. The table comes first (rebuilt unless it
    // holds that value already), so that a running stream never pairs the value with another's table.
    void useSaturation(std::uint32_t value);
    // Reads each feature and writes the value read back, so that the front's tables follow the camera.
    // The first write that fails gives 0, otherwise the last write's result.
    std::int32_t reapply(const CameraDescriptor* camera, std::initializer_list<std::uint32_t> features);
    void refreshSaturation(const CameraDescriptor* camera);

    // IEEE 1394 registers: `address` is absolute (low 32 bits of the register offset); contents in host
    // byte order. Tables go out word by word in memory order.
    std::uint32_t readRegister(const CameraDescriptor* camera, std::uint32_t address) const;
    void writeRegister(const CameraDescriptor* camera, std::uint32_t address, std::uint32_t content) const;
    void writeTable(const CameraDescriptor* camera, std::uint32_t area, const std::uint8_t* table,
                    std::size_t words) const;

    // The on/off and automatic switches: USB through the library, 1394 as bit `bit` of the register.
    using UsbSwitchSetter = decltype(&::USBSetAutoFeature);
    using UsbSwitchGetter = decltype(&::USBGetAutoFeature);
    std::int32_t setSwitch(const CameraDescriptor* camera, std::uint32_t id, std::uint32_t value,
                           std::uint32_t bit, UsbSwitchSetter usbSetter);
    std::int32_t getSwitch(const CameraDescriptor* camera, std::uint32_t id, std::uint32_t* value,
                           std::uint32_t bit, UsbSwitchGetter usbGetter);

    std::int32_t setUsbFeature(const CameraDescriptor* camera, std::uint32_t feature, std::uint32_t value);
    std::int32_t setFirewireFeature(const CameraDescriptor* camera, std::uint32_t feature,
                                    std::uint32_t value);
    std::int32_t getFirewireParams(const CameraDescriptor* camera, CameraDataRecord** record);
    std::int32_t setFirewireScanArea(const CameraDescriptor* camera, std::uint32_t left, std::uint32_t top,
                                     std::uint32_t width, std::uint32_t height);
    std::int32_t startExStream(const CameraDescriptor* camera, const StreamRequestEx* request,
                               LinkwellFrameCallback callback, std::uintptr_t userValue);

    UsbLibrary usb_;
    FirewireLibrary firewire_;
    std::unique_ptr<CameraDataRecord> parameterRecord_;
    std::unique_ptr<Description> description_;
    std::unique_ptr<LiveVideoParam> liveParam_;
    std::unique_ptr<LiveVideoParamEx> liveParamEx_;
    tables::TableMemory saturationTable_;
    // Read by the USB library's read thread while a stream runs; written through atomic references.
    alignas(8) std::uint32_t saturationValue_ = kSaturationUnchanged;
    // The saturation the table was last built for; none while it holds only zeros.
    std::optional<std::uint32_t> tableSaturation_;
    std::uint32_t registerBase_ = 0;
    std::uint32_t logTableFlag_ = 0;
    LinkwellDeviceList usbList_{};
    FirewellDeviceList firewireList_{};
};

}  // namespace optiport
