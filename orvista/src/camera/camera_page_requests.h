// What the camera page asks of the camera library, as sequences of calls on the camera worker's
// thread: its refresh (the camera list, the camera data record and the bit window) and the look at the
// stream that decides whether a change is bracketed by a stop and a restart. The page names its camera
// by name; the calls get a descriptor of that name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "camera_sdk.h"

namespace orvista {

inline constexpr std::uint32_t kBitsFeature = 0x3840;
inline constexpr std::uint32_t kTransmissionFeature = OPTIPORT_FEATURE_TRANSMISSION;

// A descriptor carrying `name` (cut to the descriptor's text field).
CameraDescriptor descriptorNamed(const std::string& name);

// The listed cameras' names, in list order.
std::vector<std::string> listCameraNames(CameraSdk& sdk);

// What a refresh of the camera page read. The record is a copy: the library's is overwritten by the
// next parameter read.
struct CameraPageReading {
    std::string camera;                               // the camera it was read for
    std::optional<std::vector<std::string>> cameras;  // the listed names, when the refresh listed them
    std::optional<CameraDataRecord> record;           // none when the parameters could not be had
    std::uint32_t bits = 0;                           // the bit window (0x3840), read with the record
};

// A refresh: when `listCameras`, the camera list first; then, for a named camera (and with a camera
// listed, when listing), the camera's parameters and, when they came, the bit window.
CameraPageReading readCameraPage(CameraSdk& sdk, const std::string& camera, bool listCameras);

// Whether the camera's live video runs (0x614 above 0): a change is then bracketed by a stop and a
// restart. A failed read counts as not running.
bool streamRuns(CameraSdk& sdk, const std::string& camera);

// The camera choice's look at a listed entry: a fresh list, and the name at `entry` when it names a
// camera other than `current`; nothing otherwise (then nothing is done).
std::optional<std::string> otherCameraAt(CameraSdk& sdk, const std::string& current, std::size_t entry);

}  // namespace orvista
