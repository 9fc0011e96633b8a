// A camera SDK of the test's own: cameras given by name and record, every call logged as a line of text,
// and failures on demand. The controller's request sequences are checked on the log.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "camera_sdk.h"

namespace orvista::test {

struct FakeCamera {
    std::string name;
    CameraDataRecord record{};
    std::map<std::uint32_t, std::uint32_t> features;  // values, on/off states and automatic modes alike
    bool initFails = false;
};

// A record with one format of the given size and depth, and the trigger feature when `trigger`.
CameraDataRecord recordWith(std::uint32_t width, std::uint32_t height, std::uint32_t bits, bool trigger,
                            std::uint32_t preset = 0);

class FakeSdk final : public CameraSdk {
public:
    std::vector<FakeCamera> cameras;
    std::vector<std::string> log;
    bool startFails = false;
    bool lockFails = false;
    std::uint32_t lastLockedFrames = 0;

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

private:
    FakeCamera* find(const CameraDescriptor* camera);
    void note(const std::string& call, const CameraDescriptor* camera, const std::string& arguments = "");
    bool readFeature(const std::string& call, const CameraDescriptor* camera, std::uint32_t key,
                     std::uint32_t& value);
    bool writeFeature(const std::string& call, const CameraDescriptor* camera, std::uint32_t key,
                      std::uint32_t value);
    CameraDataRecord handedOut_{};
};

}  // namespace orvista::test
