// What the view knows about its camera, as the camera worker reports it to the user-interface thread.
#pragma once

#include <cstdint>
#include <string>

namespace orvista {

// A picture's size and pixel depth: 8 (grey) or 24 (B, G, R); rows bottom-up without padding.
struct PictureFormat {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bits = 0;

    std::size_t bytes() const { return std::size_t{width} * height * bits / 8; }
    bool operator==(const PictureFormat&) const = default;
};

struct CameraState {
    std::string cameraName;           // the current camera's name; empty when there is none
    bool cameraPresent = false;       // a camera was found at the last device change
    bool triggerAvailable = false;    // the camera offers capture on command
    bool streaming = false;           // live video started and not stopped
    bool liveMode = false;            // the operator's live-video state
    bool triggerMode = false;         // capture on command is on
    std::uint32_t currentPreset = 0;  // the record's current preset, read at every live start

    bool operator==(const CameraState&) const = default;
};

}  // namespace orvista
