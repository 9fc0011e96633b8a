// One simulated IIDC camera: its descriptor and node address, its register space, its live stream and
// its frame captures. Safe to use from several threads.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "camera_registers.h"
#include "frame_stream.h"
#include "model.h"

namespace firewell {

inline constexpr std::size_t kDescriptorSize = 255;
inline constexpr std::size_t kDescriptorNameSize = 252;
inline constexpr std::size_t kIdentificationSize = 128;

using Descriptor = std::array<std::uint8_t, kDescriptorSize>;

class SimulatedCamera {
public:
    // `name` (at most 251 characters) becomes the descriptor's name text; the descriptor carries
    // `nodeAddress` (little-endian) in bytes 252 and 253 and `position` in byte 254.
    SimulatedCamera(Model model, const std::string& name, std::uint16_t nodeAddress, std::uint8_t position);
    ~SimulatedCamera();
    SimulatedCamera(const SimulatedCamera&) = delete;
    SimulatedCamera& operator=(const SimulatedCamera&) = delete;

    const Descriptor& descriptor() const { return descriptor_; }
    std::uint16_t nodeAddress() const { return nodeAddress_; }

    // Register access in host byte order (rules in camera_registers.h).
    std::uint32_t readRegister(std::uint32_t address) const;
    bool writeRegister(std::uint32_t address, std::uint32_t value);
    std::vector<std::uint8_t> tableBytes(iidc::TableArea area) const;

    // Fills the description block (description::kSize bytes).
    void describe(std::uint8_t* block) const;
    // Fills the identification block (kIdentificationSize bytes): model code in bytes 3 and 4, serial
    // in bytes 5 to 7, both big-endian, the rest 0.
    void identify(std::uint8_t* block) const;

    // Stops the stream and returns the registers to the factory settings; false while a capture runs.
    bool reset();

    // Starts live video into target.destination; true when it runs (already running included), false
    // when a capture runs, the registers name no picture, the destination cannot take a frame or no
    // thread can be had. Sets the transmission bit.
    bool startStream(const StreamTarget& target);
    // Stops live video and waits for its thread (from inside a frame callback it only asks the thread
    // to end). Clears the transmission bit.
    void stopStream();
    // Renders one frame per destination at the camera's frame rate, on the calling thread. False, with
    // nothing written, while a stream or another capture runs, when the registers name no picture or a
    // destination cannot take a frame.
    bool capture(std::span<std::uint8_t* const> destinations, const Saturation& saturation);

private:
    // Takes a stream whose thread was asked to end from inside its callback, to be joined outside the lock.
    std::unique_ptr<FrameStream> takeEndedStream();

    Descriptor descriptor_{};
    const std::uint16_t nodeAddress_;
    mutable std::mutex lock_;
    CameraRegisters registers_;                   // guarded by lock_
    bool capturing_ = false;                      // guarded by lock_
    std::atomic<std::uint32_t> frameCounter_{0};  // numbers the frames of streams and captures
    std::unique_ptr<FrameStream> stream_;         // guarded by lock_; ends before the members above
};

}  // namespace firewell
