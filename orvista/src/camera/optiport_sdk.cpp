/*
 * Adapts the CameraSdk interface to the Optiport library's C functions, one library call per
 * method. Calls that report a result have their nonzero return turned into true. The remaining
 * calls (registering, the camera list and stopping video) pass their arguments through and return
 * nothing.
 */
#include "camera_sdk.h"

namespace orvista {

void OptiportSdk::registerApp(OptiportWindow window) {
    RegisterApp(window);
}

void OptiportSdk::deRegisterApp(OptiportWindow window) {
    DeRegisterApp(window);
}

void OptiportSdk::getCameraList(CameraList& list) {
    GetCameraList(&list);
}

bool OptiportSdk::initCamera(const CameraDescriptor* camera) {
    return InitCamera(camera) != 0;
}

const CameraDataRecord* OptiportSdk::getCameraParams(const CameraDescriptor* camera) {
    CameraDataRecord* record = nullptr;
    // The library fills `record` through the pointer. A failed call yields nullptr whatever was
    // written, so callers test only the returned pointer.
    return GetCameraParams(camera, &record) != 0 ? record : nullptr;
}

bool OptiportSdk::getCameraFeature(const CameraDescriptor* camera, std::uint32_t feature,
                                   std::uint32_t& value) {
    // The value comes back through the pointer. Callers preset `value`, because a read may leave
    // it as passed.
    return GetCameraFeature(camera, feature, &value) != 0;
}

bool OptiportSdk::setCameraFeature(const CameraDescriptor* camera, std::uint32_t feature,
                                   std::uint32_t value) {
    return SetCameraFeature(camera, feature, value) != 0;
}

bool OptiportSdk::getAutoFeature(const CameraDescriptor* camera, std::uint32_t feature,
                                 std::uint32_t& value) {
    return GetAutoFeature(camera, feature, &value) != 0;
}

bool OptiportSdk::setAutoFeature(const CameraDescriptor* camera, std::uint32_t feature, std::uint32_t value) {
    return SetAutoFeature(camera, feature, value) != 0;
}

bool OptiportSdk::getOnOffFeature(const CameraDescriptor* camera, std::uint32_t feature,
                                  std::uint32_t& value) {
    return GetOnOffFeature(camera, feature, &value) != 0;
}

bool OptiportSdk::setOnOffFeature(const CameraDescriptor* camera, std::uint32_t feature,
                                  std::uint32_t value) {
    return SetOnOffFeature(camera, feature, value) != 0;
}

bool OptiportSdk::loadParams(const CameraDescriptor* camera, std::uint32_t preset) {
    // `preset` is the profile number: the binding loads 1 for the preview profile and 2 for the
    // main one.
    return LoadParams(camera, preset) != 0;
}

bool OptiportSdk::startVideo(const CameraDescriptor* camera, std::uint8_t* destination,
                             OptiportFrameCallback callback, std::uintptr_t user) {
    // Value-initialising the request leaves every field but the destination at zero.
    StreamRequestEx request{};
    request.pDestination = destination;
    // The callback and `user` go to the library together. The frames are converted into
    // `destination`, which the caller must keep allocated while the stream runs.
    return VideoOnCallbackStart(camera, &request, callback, user) != 0;
}

void OptiportSdk::stopVideo(const CameraDescriptor* camera) {
    StopVideoStream(camera);
}

bool OptiportSdk::lockFrames(const CameraDescriptor* camera, const FrameRequest& request) {
    // The request is passed by address and must outlive the call.
    return LockFrames(camera, &request) != 0;
}

bool OptiportSdk::setFormat(const CameraDescriptor* camera, std::uint32_t format) {
    return SetFormat(camera, format) != 0;
}

bool OptiportSdk::setScanArea(const CameraDescriptor* camera, std::uint32_t left, std::uint32_t top,
                              std::uint32_t width, std::uint32_t height) {
    // The scan area is given as a left and top offset plus a width and height.
    return SetScanArea(camera, left, top, width, height) != 0;
}

bool OptiportSdk::saveParams(const CameraDescriptor* camera, std::uint32_t preset) {
    return SaveParams(camera, preset) != 0;
}

}  // namespace orvista
