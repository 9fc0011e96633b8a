/*
 * Serves the Firewell entry points from simulated cameras. Each call that names a camera checks
 * that its descriptor is readable and looks it up in the camera set, which is loaded from the
 * model files on first use. Caller memory is checked as readable or writable before use, and a
 * failed check answers 0. Register values are byte-reversed between bus and host order here. The
 * three live-video starts differ only in how frames are announced, and all of them go through
 * startStream.
 */
#include "backend.h"

#include <algorithm>
#include <cstring>

#include <fcntl.h>

#include "byte_order.h"
#include "description.h"
#include "platform/ipc/message_window.h"
#include "platform/memory_check.h"

namespace firewell {

namespace {

// Reads the four bytes at offset as a little-endian word: bytes 01 02 03 04 give 0x04030201.
std::uint32_t wordAt(const std::uint8_t* bytes, std::size_t offset) {
    std::uint32_t word = 0;
    for (int i = 3; i >= 0; --i) {
        word = word << 8 | bytes[offset + static_cast<std::size_t>(i)];
    }
    return word;
}

// The caller's saturation value and table, each when it can be read.
Saturation saturationOf(const std::uint32_t* value, const std::uint8_t* table) {
    Saturation saturation;
    // A pointer that cannot be read is passed on as null instead of failing the start.
    saturation.value = platform::isReadableRecord(value) ? value : nullptr;
    saturation.table = platform::isReadableRange(table, kSaturationTableBytes) ? table : nullptr;
    return saturation;
}

// Accepts only values from 1 up to INT32_MAX that fcntl confirms are open descriptors, so 0 is
// refused.
bool isOpenDescriptor(std::intptr_t fd) {
    return fd > 0 && fd <= INT32_MAX && ::fcntl(static_cast<int>(fd), F_GETFD) != -1;
}

}  // namespace

Backend::Backend(ModelFiles modelFiles) : modelFiles_(std::move(modelFiles)) {}

Backend::~Backend() = default;

const CameraSet& Backend::cameras() {
    // call_once makes concurrent first callers wait for a single load. If the loader throws, the
    // flag stays unset and the next call tries again.
    std::call_once(loaded_, [this] { cameras_ = std::make_unique<CameraSet>(modelFiles_()); });
    return *cameras_;
}

SimulatedCamera* Backend::camera(const void* descriptor) {
    // The descriptor must be readable over its full size before find inspects it.
    if (!platform::isReadableRange(descriptor, kDescriptorSize)) {
        return nullptr;
    }
    return cameras().find(static_cast<const std::uint8_t*>(descriptor));
}

std::int32_t Backend::registerClient(std::uint32_t window) {
    if (window == 0) {
        return 1;
    }
    // The cameras are loaded before the window is kept, so that a load that throws keeps nothing.
    const bool attached = cameras().size() != 0;
    {
        std::lock_guard guard(lock_);
        // A window that is already kept is not added twice and gets no second announcement.
        if (std::find(clients_.begin(), clients_.end(), window) != clients_.end()) {
            return 1;
        }
        clients_.push_back(window);
    }
    if (attached) {
        platform::postMessageOnce(window, kDeviceChangeMessage, 0, 0);  // the USB cameras' announcement too
    }
    return 1;
}

std::int32_t Backend::deregisterClient(std::uint32_t window) {
    std::lock_guard guard(lock_);
    // Erase-remove drops every copy of the window; an unknown window changes nothing.
    clients_.erase(std::remove(clients_.begin(), clients_.end(), window), clients_.end());
    return 1;
}

std::vector<std::uint32_t> Backend::clients() const {
    std::lock_guard guard(lock_);
    // Returns a copy, so callers can walk the list without holding the lock.
    return clients_;
}

// Both arguments are ignored: the camera set never changes, so nothing is stored.
std::int32_t Backend::registerChangeFunction(FirewellChangeFunction, std::uintptr_t) {
    return 1;
}

void Backend::listCameras(FirewellDeviceList* list) {
    const CameraSet& set = cameras();
    // Only the count plus one descriptor per camera must be writable, not the whole fixed array.
    // On failure nothing is written, not even the count.
    if (!platform::isWritableRange(list, sizeof(list->uCount) + kDescriptorSize * set.size())) {
        return;
    }
    list->uCount = static_cast<std::uint32_t>(set.size());
    for (std::size_t i = 0; i < set.size(); ++i) {
        std::memcpy(list->Devices[i], set.at(i).descriptor().data(), kDescriptorSize);
    }
}

std::int32_t Backend::controlLink(const void* descriptor) {
    return camera(descriptor) != nullptr ? 1 : 0;
}

std::int32_t Backend::resetCamera(const void* descriptor) {
    SimulatedCamera* found = camera(descriptor);
    // An unknown camera and a refused reset both answer 0.
    return found != nullptr && found->reset() ? 1 : 0;
}

std::uint32_t Backend::initDevice(const void* descriptor) {
    return camera(descriptor) != nullptr ? iidc::kRegisterBase : 0;
}

std::int32_t Backend::readDeviceParams(const void* descriptor, std::uint8_t* description) {
    SimulatedCamera* found = camera(descriptor);
    // The block must be readable and writable, and its register-base word must equal the base that
    // initDevice hands out. Otherwise the block is left untouched.
    if (found == nullptr || !platform::isReadableRange(description, description::kSize) ||
        !platform::isWritableRange(description, description::kSize) ||
        wordAt(description, description::kRegisterBase) != iidc::kRegisterBase) {
        return 0;
    }
    found->describe(description);
    return 1;
}

std::uint16_t Backend::nodeAddress(const void* descriptor) {
    SimulatedCamera* found = camera(descriptor);
    return found != nullptr ? found->nodeAddress() : 0;
}

std::int32_t Backend::cameraId(const void* descriptor, std::uint8_t* buffer) {
    SimulatedCamera* found = camera(descriptor);
    if (found == nullptr || !platform::isWritableRange(buffer, kIdentificationSize)) {
        return 0;
    }
    found->identify(buffer);
    return 1;
}

std::uint32_t Backend::readQuadlet(std::uint32_t address, const void* descriptor) {
    SimulatedCamera* found = camera(descriptor);
    // The camera's value is byte-reversed into bus order.
    return found != nullptr ? invertQuadlet(found->readRegister(address)) : 0;
}

std::int32_t Backend::writeQuadlet(std::uint32_t busValue, std::uint32_t address, const void* descriptor) {
    SimulatedCamera* found = camera(descriptor);
    // The bus-order value is reversed before the camera checks and stores it.
    return found != nullptr && found->writeRegister(address, invertQuadlet(busValue)) ? 1 : 0;
}

std::int32_t Backend::startStream(const void* descriptor, std::uint8_t* destination,
                                  const std::uint32_t* saturationValue, const std::uint8_t* saturationTable,
                                  const Announcement& announcement) {
    SimulatedCamera* found = camera(descriptor);
    if (found == nullptr) {
        return 0;
    }
    StreamTarget target;
    target.destination = destination;
    target.saturation = saturationOf(saturationValue, saturationTable);
    target.announcement = announcement;
    return found->startStream(target) ? 1 : 0;
}

std::int32_t Backend::liveVideoStart(const void* descriptor, const LiveVideoParam* param) {
    // The parameter record must be readable before its fields are read.
    if (!platform::isReadableRecord(param)) {
        return 0;
    }
    Announcement announcement;
    announcement.kind = Announcement::Kind::message;
    announcement.window = param->hNotifyWnd;
    return startStream(descriptor, param->pDestination, param->pSaturationValue, param->pSaturationTable,
                       announcement);
}

std::int32_t Backend::liveVideoStop(const void* descriptor) {
    SimulatedCamera* found = camera(descriptor);
    if (found == nullptr) {
        return 0;
    }
    found->stopStream();
    return 1;
}

std::int32_t Backend::liveVideoStartEx(const void* descriptor, const LiveVideoParamEx* param) {
    // The frame event must already be an open descriptor when the stream starts.
    if (!platform::isReadableRecord(param) || !isOpenDescriptor(param->hFrameEvent)) {
        return 0;
    }
    Announcement announcement;
    announcement.kind = Announcement::Kind::event;
    announcement.eventFd = static_cast<int>(param->hFrameEvent);
    return startStream(descriptor, param->pDestination, param->pSaturationValue, param->pSaturationTable,
                       announcement);
}

std::int32_t Backend::videoOnCallbackStart(const void* descriptor, const LiveVideoParamEx* param,
                                           FirewellFrameCallback callback, std::uintptr_t userValue) {
    if (!platform::isReadableRecord(param) || callback == nullptr) {
        return 0;
    }
    Announcement announcement;
    announcement.kind = Announcement::Kind::callback;
    announcement.callback = callback;
    // The caller's descriptor pointer is kept as the callback's first argument, so it is what
    // every frame announcement passes back.
    announcement.context = descriptor;
    announcement.userValue = userValue;
    return startStream(descriptor, param->pDestination, param->pSaturationValue, param->pSaturationTable,
                       announcement);
}

std::int32_t Backend::captureFrame(const void* descriptor, const CaptureParam* param) {
    SimulatedCamera* found = camera(descriptor);
    if (found == nullptr || !platform::isReadableRecord(param) || param->uFrames == 0 ||
        !platform::isReadableRange(param->pDestinations, sizeof(std::uint8_t*) * param->uFrames)) {
        return 0;
    }
    const std::vector<std::uint8_t*> destinations(param->pDestinations,
                                                  param->pDestinations + param->uFrames);
    return found->capture(destinations, saturationOf(param->pSaturationValue, param->pSaturationTable)) ? 1
                                                                                                        : 0;
}

}  // namespace firewell
