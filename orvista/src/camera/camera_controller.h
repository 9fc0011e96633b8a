// The view's camera controller without threads or widgets: the camera list and the current camera,
// the choice of camera at every device change, initialisation, live video on and off, capture on
// command, the two profiles and the frame-set capture, each as the sequence of camera calls the view
// makes. What the user interface has to show or do is reported through ControllerEvents.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "camera_sdk.h"
#include "camera_state.h"
#include "frame_exchange.h"
#include "signal_features.h"

namespace orvista {

inline constexpr const char* kTitleStreamStarted = "Поток запущен";
inline constexpr const char* kTitleStreamStopped = "Поток остановлен";
inline constexpr const char* kCameraDamagedText = "Устройство повреждено!";
inline constexpr std::uint32_t kTriggerModeFeature = OPTIPORT_FEATURE_TRIGGER_MODE;
inline constexpr std::uint32_t kMaxFrameSet = 60;

// Frames taken by one frame-set capture. `captured` is false when they could not be allocated (the set
// is then empty) or the capture failed.
struct CapturedFrames {
    bool captured = false;
    PictureFormat format;
    std::vector<std::vector<std::uint8_t>> frames;
};

class ControllerEvents {
public:
    virtual ~ControllerEvents() = default;
    // A device change begins: background subtraction ends and an open frame-count dialog ends with 0.
    virtual void deviceChangeStarted() = 0;
    virtual void titleChanged(const std::string& title) = 0;
    // Initialisation failed: the view shows kCameraDamagedText with an exclamation icon.
    virtual void cameraDamaged() = 0;
    // Live video is about to start with pictures of this format.
    virtual void pictureFormatChanged(const PictureFormat& format) = 0;
    // The first start of live video: the view opens the full-view window and the settings dialog.
    virtual void firstStart() = 0;
    // The settings dialog and its pages get this camera (empty: none; the dialog is then hidden).
    virtual void settingsCameraChanged(const std::string& camera) = 0;
    // The signal page's values were read for this camera.
    virtual void signalPageRead(const std::string& camera, const std::vector<FeatureReading>& readings) = 0;
    virtual void stateChanged(const CameraState& state) = 0;
};

class CameraController {
public:
    CameraController(CameraSdk& sdk, FrameExchange& frames, ControllerEvents& events);

    // The attached cameras changed (message 1325).
    void deviceChange();
    // "Старт/Стоп потока" (also message 1369).
    void startStop();
    // "Режим захвата по команде" (also message 1379).
    void captureOnCommand();
    // "Профиль предпросмотра" (1) and "Основной профиль" (2).
    void loadProfile(std::uint32_t preset);
    // The frame-set capture up to its frame-count dialog: live video stops. The format of the frames to
    // come; nothing without a camera.
    std::optional<PictureFormat> prepareFrameSet();
    // The frame-set capture once the dialog gave `count` (1 to 60).
    CapturedFrames captureFrameSet(std::uint32_t count);
    // The settings dialog initialised another camera (message 1370): it becomes current.
    void cameraChosen(const std::string& name);
    // Message 1326: live video stops and no camera is current.
    void stopAndForget();
    // A file is opened: live video stops and the operator's live mode ends.
    void stopLiveVideo();
    // Whether the settings dialog is shown (it then follows every camera change).
    void setSettingsShown(bool shown) { settingsShown_ = shown; }
    // The signal page's refresh and its controls' requests, on the current camera.
    void refreshSignalPage();
    void writeFeature(const FeatureWrite& write);
    // The view goes: live video stops.
    void shutdown();

    const CameraState& state() const { return state_; }
    const CameraDescriptor* currentCamera() const;

private:
    void streamToggle();
    void stopStream();
    void selectFrom(const CameraList& fresh);
    void openCurrentCamera();
    void publishState();

    CameraSdk& sdk_;
    FrameExchange& frames_;
    ControllerEvents& events_;
    std::unique_ptr<CameraList> list_;
    int current_ = -1;
    CameraState state_;
    bool firstStartDone_ = false;
    bool settingsShown_ = false;
};

}  // namespace orvista
