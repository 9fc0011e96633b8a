// The camera calls the viewer makes, behind an interface: the camera worker makes them through
// liboptiport.so (OptiportSdk), the tests of the viewer's camera logic through a recording fake.
#pragma once

#include <cstdint>

#include "optiport/optiport.h"

namespace orvista {

// The worker owns a CameraSdk through a pointer to this interface, so the viewer's camera logic
// can run on the library or on a test double.
class CameraSdk {
public:
    // The destructor is virtual so deleting an implementation through a std::unique_ptr<CameraSdk>
    // runs that implementation's own destructor.
    virtual ~CameraSdk() = default;

    // The worker registers its message window here once the window exists and the library's
    // message descriptor is being watched; device-change messages then reach that window.
    virtual void registerApp(OptiportWindow window) = 0;
    // Called with the registered window before that window is destroyed.
    virtual void deRegisterApp(OptiportWindow window) = 0;
    // Fills the given list in place.
    virtual void getCameraList(CameraList& list) = 0;
    virtual bool initCamera(const CameraDescriptor* camera) = 0;
    // The camera data record, owned by the library and valid until the next call; null on failure.
    virtual const CameraDataRecord* getCameraParams(const CameraDescriptor* camera) = 0;
    // Returns whether the read succeeded, with the result in `value`. Callers set `value` to 0
    // beforehand, because a library that leaves the result untouched reports whatever was passed
    // in.
    virtual bool getCameraFeature(const CameraDescriptor* camera, std::uint32_t feature,
                                  std::uint32_t& value) = 0;
    // Returns whether the camera took the value.
    virtual bool setCameraFeature(const CameraDescriptor* camera, std::uint32_t feature,
                                  std::uint32_t value) = 0;
    // Returns whether the automatic state could be read into `value`, with nonzero meaning
    // automatic.
    virtual bool getAutoFeature(const CameraDescriptor* camera, std::uint32_t feature,
                                std::uint32_t& value) = 0;
    virtual bool setAutoFeature(const CameraDescriptor* camera, std::uint32_t feature,
                                std::uint32_t value) = 0;
    // Returns whether the on/off (once) state could be read into `value`, with nonzero meaning on.
    virtual bool getOnOffFeature(const CameraDescriptor* camera, std::uint32_t feature,
                                 std::uint32_t& value) = 0;
    virtual bool setOnOffFeature(const CameraDescriptor* camera, std::uint32_t feature,
                                 std::uint32_t value) = 0;
    // Loads the stored parameters of the given preset into the camera.
    virtual bool loadParams(const CameraDescriptor* camera, std::uint32_t preset) = 0;
    // Live video converted into `destination`; `callback` runs on the library's read thread after each
    // frame and must return before the next frame is written.
    virtual bool startVideo(const CameraDescriptor* camera, std::uint8_t* destination,
                            OptiportFrameCallback callback, std::uintptr_t user) = 0;
    // Must run before the memory given to startVideo is freed, because the stream writes into that
    // memory until it stops.
    virtual void stopVideo(const CameraDescriptor* camera) = 0;
    virtual bool lockFrames(const CameraDescriptor* camera, const FrameRequest& request) = 0;

    // The camera page's calls.
    virtual bool setFormat(const CameraDescriptor* camera, std::uint32_t format) = 0;
    // The window is given in pixels: a position from the scan-area sliders times the unit of its
    // axis.
    virtual bool setScanArea(const CameraDescriptor* camera, std::uint32_t left, std::uint32_t top,
                             std::uint32_t width, std::uint32_t height) = 0;
    // Stores the camera's current parameters as the given preset.
    virtual bool saveParams(const CameraDescriptor* camera, std::uint32_t preset) = 0;
};

// The calls of liboptiport.so.
class OptiportSdk final : public CameraSdk {
public:
    // Calls liboptiport.so directly on the calling thread; the viewer makes these calls only on
    // the camera worker's thread.
    void registerApp(OptiportWindow window) override;
    void deRegisterApp(OptiportWindow window) override;
    void getCameraList(CameraList& list) override;
    bool initCamera(const CameraDescriptor* camera) override;
    const CameraDataRecord* getCameraParams(const CameraDescriptor* camera) override;
    bool getCameraFeature(const CameraDescriptor* camera, std::uint32_t feature,
                          std::uint32_t& value) override;
    bool setCameraFeature(const CameraDescriptor* camera, std::uint32_t feature,
                          std::uint32_t value) override;
    bool getAutoFeature(const CameraDescriptor* camera, std::uint32_t feature, std::uint32_t& value) override;
    bool setAutoFeature(const CameraDescriptor* camera, std::uint32_t feature, std::uint32_t value) override;
    bool getOnOffFeature(const CameraDescriptor* camera, std::uint32_t feature,
                         std::uint32_t& value) override;
    bool setOnOffFeature(const CameraDescriptor* camera, std::uint32_t feature, std::uint32_t value) override;
    bool loadParams(const CameraDescriptor* camera, std::uint32_t preset) override;
    bool startVideo(const CameraDescriptor* camera, std::uint8_t* destination, OptiportFrameCallback callback,
                    std::uintptr_t user) override;
    void stopVideo(const CameraDescriptor* camera) override;
    bool lockFrames(const CameraDescriptor* camera, const FrameRequest& request) override;

    bool setFormat(const CameraDescriptor* camera, std::uint32_t format) override;
    bool setScanArea(const CameraDescriptor* camera, std::uint32_t left, std::uint32_t top,
                     std::uint32_t width, std::uint32_t height) override;
    bool saveParams(const CameraDescriptor* camera, std::uint32_t preset) override;
};

}  // namespace orvista
