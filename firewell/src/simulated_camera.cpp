/*
 * Puts a CameraRegisters block behind one mutex and delivers pictures in one of two ways: a
 * FrameStream on its own thread, or capture on the caller's thread. The capturing_ flag and the
 * stream's stop request decide which may start, and each sets the registers' transmission bit
 * while it runs. A stream asked to end from its own callback stays in stream_ until a later
 * startStream, or a stopStream from another thread, takes it and destroys it outside the lock.
 */
#include "simulated_camera.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "description.h"
#include "platform/memory_check.h"

namespace firewell {

SimulatedCamera::SimulatedCamera(Model model, const std::string& name, std::uint16_t nodeAddress,
                                 std::uint8_t position)
    : nodeAddress_(nodeAddress), registers_(std::move(model)) {
    // descriptor_ starts all zero, so copying at most 251 bytes always leaves a zero at byte 251
    // or earlier to end the name text.
    std::memcpy(descriptor_.data(), name.data(), std::min(name.size(), kDescriptorNameSize - 1));
    descriptor_[kDescriptorNameSize] = static_cast<std::uint8_t>(nodeAddress);
    descriptor_[kDescriptorNameSize + 1] = static_cast<std::uint8_t>(nodeAddress >> 8);
    descriptor_[kDescriptorNameSize + 2] = position;
}

SimulatedCamera::~SimulatedCamera() {
    stopStream();
}

std::uint32_t SimulatedCamera::readRegister(std::uint32_t address) const {
    std::lock_guard guard(lock_);
    return registers_.read(address);
}

bool SimulatedCamera::writeRegister(std::uint32_t address, std::uint32_t value) {
    std::lock_guard guard(lock_);
    return registers_.write(address, value);
}

std::vector<std::uint8_t> SimulatedCamera::tableBytes(iidc::TableArea area) const {
    std::lock_guard guard(lock_);
    return registers_.tableBytes(area);
}

void SimulatedCamera::describe(std::uint8_t* block) const {
    std::lock_guard guard(lock_);
    description::fill(registers_, descriptor_.data(), block);
}

void SimulatedCamera::identify(std::uint8_t* block) const {
    std::lock_guard guard(lock_);
    const Model& model = registers_.model();
    std::memset(block, 0, kIdentificationSize);
    block[3] = static_cast<std::uint8_t>(model.modelCode >> 8);
    block[4] = static_cast<std::uint8_t>(model.modelCode);
    block[5] = static_cast<std::uint8_t>(model.serial >> 16);
    block[6] = static_cast<std::uint8_t>(model.serial >> 8);
    block[7] = static_cast<std::uint8_t>(model.serial);
}

bool SimulatedCamera::reset() {
    // Called before lock_ is taken, because stopStream takes lock_ itself and may destroy the
    // stream; a running capture still refuses the register reset.
    stopStream();
    std::lock_guard guard(lock_);
    if (capturing_) {
        return false;
    }
    registers_.reset();
    return true;
}

std::unique_ptr<FrameStream> SimulatedCamera::takeEndedStream() {
    std::lock_guard guard(lock_);
    if (stream_ == nullptr || !stream_->stopRequested() || stream_->onStreamThread()) {
        return nullptr;
    }
    return std::move(stream_);
}

bool SimulatedCamera::startStream(const StreamTarget& target) {
    // The taken stream is destroyed here, before lock_ is held, so a stream that ended from its
    // own callback is gone before a new one is made.
    takeEndedStream().reset();
    std::lock_guard guard(lock_);
    if (stream_ != nullptr) {
        // Running already; or asked to end from inside its own callback, which cannot wait for itself.
        return !stream_->stopRequested();
    }
    if (capturing_) {
        return false;
    }
    const auto geometry = registers_.imageGeometry();
    if (!geometry || !platform::isWritableRange(target.destination, geometry->bytes())) {
        return false;
    }
    // frameCounter_ also numbers capture frames, so the bars' position carries on across streams
    // and captures.
    stream_ = FrameStream::start(*geometry, target, frameCounter_);
    if (stream_ == nullptr) {
        return false;
    }
    registers_.setTransmitting(true);
    return true;
}

void SimulatedCamera::stopStream() {
    std::unique_ptr<FrameStream> ending;
    {
        std::lock_guard guard(lock_);
        if (stream_ == nullptr) {
            return;
        }
        stream_->requestStop();
        registers_.setTransmitting(false);
        if (stream_->onStreamThread()) {
            return;  // the thread ends when the callback returns; the next start or the camera's end joins it
        }
        // ending is declared outside the locked block, so the stream is destroyed only after guard
        // has released lock_.
        ending = std::move(stream_);
    }
    // Joined outside the lock: the thread may be inside a callback that uses this camera.
}

bool SimulatedCamera::capture(std::span<std::uint8_t* const> destinations, const Saturation& saturation) {
    ImageGeometry geometry;
    {
        std::lock_guard guard(lock_);
        const auto current = registers_.imageGeometry();
        // A stream asked to stop but not yet taken does not block a capture; every destination is
        // checked before any is written.
        if (capturing_ || (stream_ != nullptr && !stream_->stopRequested()) || !current ||
            destinations.empty() ||
            !std::all_of(destinations.begin(), destinations.end(), [&current](std::uint8_t* destination) {
                return platform::isWritableRange(destination, current->bytes());
            })) {
            return false;
        }
        geometry = *current;
        capturing_ = true;
        registers_.setTransmitting(true);
    }
    // At 30 frames a second each frame waits about 33.3 ms before it is rendered, so N
    // destinations take about N × 33.3 ms.
    const auto period = std::chrono::duration<double>(1.0 / geometry.framesPerSecond);
    for (std::uint8_t* destination : destinations) {
        std::this_thread::sleep_for(period);
        // tableNow is asked for each frame, so a saturation change made during the capture applies
        // from the next frame on.
        renderFrame(geometry, frameCounter_++, saturation.tableNow(), destination);
    }
    std::lock_guard guard(lock_);
    capturing_ = false;
    registers_.setTransmitting(false);
    return true;
}

}  // namespace firewell
