// One camera opened through the camera API for live video: choosing and initialising it, its video
// modes, its features and its stream into a frame ring (framering/frame_ring.h), whose frames the
// stream's consumer holds without a copy. Knows nothing of GStreamer.
// Thread-safe: the calls into the camera API are made one at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "camera_formats.h"
#include "framering/frame_ring.h"
#include "optiport/optiport.h"

namespace optiportgst {

class CameraSession {
public:
    // Called on the stream's thread for every frame: `delivered` false when the camera API could not
    // deliver it. A delivered frame comes held in `frame` (bottom row first, as the camera API writes
    // pictures), or empty when every slot of the ring was held (the frame is dropped).
    using FrameFunction = void (*)(void* context, bool delivered, framering::HeldFrame frame);

    CameraSession() = default;
    ~CameraSession();
    CameraSession(const CameraSession&) = delete;
    CameraSession& operator=(const CameraSession&) = delete;

    // Lists the cameras, chooses one (camera_choice.h), initialises it and reads its formats. False with
    // the reason in `error` when no camera matches, another session of the process has it open, or it
    // cannot be initialised.
    bool open(std::string_view wantedName, std::size_t index, std::string& error);
    bool isOpen() const;
    std::string name() const;
    std::vector<VideoMode> modes() const;

    // SetCameraFeature's success.
    bool setFeature(std::uint32_t identifier, std::uint32_t value);

    // Makes the mode's format current if it is not and starts the stream into a ring of `slots` frames;
    // frames go to `function`. False with the reason in `error` when the camera refuses, or delivers
    // another picture than the mode after the format change.
    bool startStream(const VideoMode& mode, std::size_t slots, FrameFunction function, void* context,
                     std::string& error);
    // Stops the stream, if one runs: no frame function is called after it returns. Frames still held
    // stay valid.
    void stopStream();

    // Whether the camera still answers: its identification block can be read.
    bool answers();

    // Stops the stream and forgets the camera.
    void close();

private:
    static int32_t onStreamEvent(const void* camera, uint32_t* eventCode, uint32_t* zero, uint32_t unused,
                                 uintptr_t session);
    void stopStreamLocked();
    void closeLocked();

    mutable std::mutex lock_;
    std::unique_ptr<CameraList> list_;
    const CameraDescriptor* camera_ = nullptr;  // in list_
    std::string claimedName_;                   // its name, while it is open
    std::vector<VideoMode> modes_;
    bool streaming_ = false;
    std::shared_ptr<framering::FrameRing> ring_;  // the stream's destination
    FrameFunction function_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace optiportgst
