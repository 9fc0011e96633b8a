// The simulated cameras of the process, built from their model files, and how a descriptor finds one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "simulated_camera.h"

namespace firewell {

inline constexpr std::size_t kMaxCameras = 62;
// Node addresses on the local bus (bus 0x3FF); node 0 is the host adapter.
inline constexpr std::uint16_t kFirstNodeAddress = 0xFFC1;

class CameraSet {
public:
    // A camera for every model file that loads, in the order given, at most kMaxCameras; refused files
    // are traced and left out. Camera k (from 0) is named "<model name> #<k + 1>", has node address
    // kFirstNodeAddress + k and position k.
    explicit CameraSet(const std::vector<std::string>& modelFiles);

    std::size_t size() const { return cameras_.size(); }
    SimulatedCamera& at(std::size_t index) const { return *cameras_.at(index); }

    // The camera whose name equals the descriptor's name text (zero-terminated within its 252 bytes);
    // nullptr when there is none. `descriptor` must be readable for 255 bytes.
    SimulatedCamera* find(const std::uint8_t* descriptor) const;

private:
    std::vector<std::unique_ptr<SimulatedCamera>> cameras_;
};

}  // namespace firewell
