// The front's state, its load, the applications and the camera list, camera initialisation, and the
// IEEE 1394 register access shared by the other calls.
#include "front.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "feature_ids.h"
#include "platform/memory_check.h"
#include "platform/pause.h"
#include "platform/saturation_declaration.h"
#include "tables/table_builders.h"

namespace optiport {
namespace {

// The high 16 bits of every quadlet address; with the 32-bit address as low part, the table areas
// at 0xF000xxxx lie at 0xFFFFF000xxxx in the 48-bit space.
constexpr std::uint32_t kFullOffsetHigh = 0xFFFF;
// Pause after a 1394 initialisation, before the feature reapply reads the camera's registers.
constexpr unsigned kRegisterSettleMs = 1000;

// A USB camera's initialisation result reaches the application unchanged.
static_assert(OPTIPORT_INIT_DONE == LINKWELL_INIT_DONE);
// If the USB library's codes ever differed from the API's, the build breaks instead of initCamera
// passing a wrong code through.
static_assert(OPTIPORT_INIT_CAMERA_NOT_READY == LINKWELL_CAMERA_NOT_READY);

}  // namespace

Front::Front(const UsbLibrary& usb, const FirewireLibrary& firewire) : usb_(usb), firewire_(firewire) {}

// Both registrations use window 0 and run even when an allocation fails. The result is false if
// either the record or the table could not be had.
bool Front::attach() {
    usb_.registerClient(0);
    firewire_.registerClient(0);
    parameterRecord_.reset(new (std::nothrow) CameraDataRecord{});
    saturationTable_ = tables::allocateTableMemory(tables::kSaturationTableBytes);
    // Only the value is stored, not built: tableSaturation_ stays empty, so the first
    // useSaturation with any value rebuilds the zeroed table.
    setSaturationValue(kSaturationUnchanged);
    logTableFlag_ = 0;
    return parameterRecord_ != nullptr && saturationTable_ != nullptr;
}

Bus Front::busOf(const CameraDescriptor* camera, BusOrder order) const {
    return optiport::busOf(camera, firewireList_, order);
}

std::uint32_t Front::saturationValue() const {
    return std::atomic_ref<const std::uint32_t>(saturationValue_).load(std::memory_order_relaxed);
}

void Front::setSaturationValue(std::uint32_t value) {
    std::atomic_ref<std::uint32_t>(saturationValue_).store(value, std::memory_order_relaxed);
}

// Without a table this does nothing and tableSaturation_ stays empty, so each useSaturation call
// comes back here.
void Front::rebuildSaturationTable(std::uint32_t value) {
    if (saturationTable_ != nullptr) {
        // Undeclared while it is rewritten: a stream reads the table as it is meanwhile, and computes its
        // entries again once the table is declared with the new value.
        platform::withdrawSaturationTable(saturationTable_.get());
        tables::buildSaturationTable(
            value, tables::SaturationTable(saturationTable_.get(), tables::kSaturationTableBytes));
        tableSaturation_ = value;
        platform::declareSaturationTable(saturationTable_.get(), value);
    }
}

void Front::useSaturation(std::uint32_t value) {
    // The table is rebuilt only when it holds another value. The value is published after it, so
    // the read thread never pairs the new value with the old table.
    if (tableSaturation_ != value) {
        rebuildSaturationTable(value);
    }
    setSaturationValue(value);
}

// result starts at 1, so an empty list gives 1. Example: write results 1, 0, 1 give 0.
std::int32_t Front::reapply(const CameraDescriptor* camera, std::initializer_list<std::uint32_t> features) {
    std::int32_t result = 1;
    bool failed = false;
    for (std::uint32_t feature : features) {
        std::uint32_t value = 0;
        // The read's return is not checked; value starts at 0 and is written back as the read left
        // it.
        getCameraFeature(camera, feature, &value);
        result = setCameraFeature(camera, feature, value);
        failed = failed || result == 0;
    }
    return failed ? 0 : result;
}

std::uint32_t Front::readRegister(const CameraDescriptor* camera, std::uint32_t address) const {
    const std::uint16_t node = firewire_.nodeAddress(camera);
    // Callers get content in host order, since invertQuadlet is applied after the read and before
    // the write.
    return firewire_.invertQuadlet(firewire_.readQuadlet(node, kFullOffsetHigh, address, camera));
}

void Front::writeRegister(const CameraDescriptor* camera, std::uint32_t address,
                          std::uint32_t content) const {
    const std::uint16_t node = firewire_.nodeAddress(camera);
    firewire_.writeQuadlet(firewire_.invertQuadlet(content), node, kFullOffsetHigh, address, camera);
}

void Front::writeTable(const CameraDescriptor* camera, std::uint32_t area, const std::uint8_t* table,
                       std::size_t words) const {
    const std::uint16_t node = firewire_.nodeAddress(camera);
    // Table words go out as they lie in memory, without invertQuadlet, one per 4-byte address.
    // Example: word 3 goes to area+12. The table must hold 4*words bytes.
    for (std::size_t i = 0; i < words; ++i) {
        std::uint32_t word = 0;
        std::memcpy(&word, table + 4 * i, sizeof(word));
        firewire_.writeQuadlet(word, node, kFullOffsetHigh, area + static_cast<std::uint32_t>(4 * i), camera);
    }
}

std::int32_t Front::registerApp(std::uint32_t window) {
    // If the USB registration fails, the result is 0 and 1394 is not tried. Otherwise the result
    // is the 1394 one.
    if (usb_.registerClient(window) == 0) {
        return 0;
    }
    return firewire_.registerClient(window);
}

std::int32_t Front::deRegisterApp(std::uint32_t window) {
    // Both libraries deregister; only the 1394 result is returned.
    usb_.deRegisterClient(window);
    return firewire_.deRegisterClient(window);
}

void Front::getCameraList(CameraList* list) {
    // Both internal lists are refreshed on each call, even when the caller's list is then
    // rejected. Their counts are clamped to the capacity of their arrays.
    firewire_.getSuppDeviceList(&firewireList_);
    usb_.getSuppDeviceList(&usbList_);
    const std::uint32_t firewireCount = std::min<std::uint32_t>(firewireList_.uCount, FIREWELL_MAX_CAMERAS);
    const std::uint32_t usbCount = std::min<std::uint32_t>(usbList_.uCount, LINKWELL_MAX_DEVICES);
    const std::uint32_t count = firewireCount + usbCount;
    // The caller's list must take every entry; a list that cannot is left untouched.
    if (list == nullptr || !platform::isWritableRange(
                               list, sizeof(list->uCount) + std::size_t{count} * sizeof(CameraDescriptor))) {
        return;
    }
    list->uCount = count;
    for (std::uint32_t i = 0; i < firewireCount; ++i) {
        // 1394 entries come first; the 1394 list holds pointers to descriptors, copied here byte
        // by byte, while USB descriptors are assigned.
        std::memcpy(&list->Cameras[i], firewireList_.Devices[i], sizeof(CameraDescriptor));
    }
    for (std::uint32_t i = 0; i < usbCount; ++i) {
        list->Cameras[firewireCount + i] = usbList_.Devices[i];
    }
}

std::int32_t Front::getCameraId(const CameraDescriptor* camera, std::uint8_t* buffer) {
    // Any nonzero library result becomes 1. A camera on neither bus gives 0.
    switch (busOf(camera)) {
        case Bus::Usb:
            return usb_.getCameraId(camera, buffer) != 0 ? 1 : 0;
        case Bus::Firewire:
            return firewire_.getCameraId(camera, buffer) != 0 ? 1 : 0;
        case Bus::None:
            break;
    }
    return 0;
}

std::int32_t Front::controlCameraLink(const CameraDescriptor* camera) {
    switch (busOf(camera)) {
        case Bus::Usb:
            return usb_.controlLink(camera);
        case Bus::Firewire:
            return firewire_.controlLink(camera);
        case Bus::None:
            break;
    }
    return 0;
}

std::int32_t Front::cameraSwReset(const CameraDescriptor* camera) {
    switch (busOf(camera)) {
        case Bus::Usb:
            return usb_.deviceSwReset(camera);
        case Bus::Firewire:
            return firewire_.deviceSwReset(camera);
        case Bus::None:
            break;
    }
    return 0;
}

std::uint32_t Front::initCamera(const CameraDescriptor* camera) {
    // Here the 1394 list is searched first, unlike the other calls, which take the USB-first
    // default.
    const Bus bus = busOf(camera, BusOrder::FirewireFirst);
    std::uint32_t result = 0;
    if (bus == Bus::Firewire) {
        result = firewire_.initDevice(camera);
        // The 1394 initialisation result also serves as the register base and is stored even when
        // it is 0.
        registerBase_ = result;
        platform::pauseMs(kRegisterSettleMs);
    } else if (bus == Bus::Usb) {
        result = usb_.initDevice(camera->szName);
    }
    // 0 means failure on either bus, and then no feature is reapplied.
    if (result == 0) {
        return 0;
    }
    // The camera's colour rendering follows the front's tables for its current values.
    reapply(camera, {feature::kGamma, feature::kRed, feature::kBlue, feature::kGreen});
    if (bus == Bus::Usb) {
        // Saturation is reapplied only for USB cameras.
        reapply(camera, {feature::kSaturation});
    }
    return result;
}

}  // namespace optiport
