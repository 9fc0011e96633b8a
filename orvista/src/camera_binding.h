// The view as camera controller: binds the camera worker (camera/camera_worker.h) to the main window,
// its image view and the document. It registers the camera commands and their handlers, answers the
// view's messages from Orvista's other windows, shows what the worker reports (title, state, the
// damaged camera, the picture format, frame sets) and takes each live frame into the document's
// picture, which the view paints.
//
// Frames: the library's read thread hands each frame to the worker's frame exchange (the callback
// copies it into the back picture and swaps back and front under a lock) and announces it; the
// announcement reaches this thread queued, and the frame arrival copies the front picture, under the
// same lock, into the document's picture. The paint, the full-view window, saving and the frame set
// read only the document's picture, which only this thread touches: no paint sees a torn frame or
// memory a stream writes into.
//
// Destroy it before the main window: the worker stops live video and unregisters its window, its
// thread ends, then the settings dialog goes.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <memory>

#include "background.h"
#include "camera/camera_worker.h"
#include "camera/frame_rate.h"
#include "settings_dialog.h"

namespace orvista {

class CaptureCountDialog;
class Document;
class MainFrame;

class CameraBinding : public QObject {
    Q_OBJECT

public:
    // Starts the worker: the first camera opens on the first device change.
    CameraBinding(MainFrame& frame, Document& document, std::unique_ptr<CameraSdk> sdk);
    ~CameraBinding() override;

    CameraWorker& worker() { return *service_->worker(); }
    SettingsDialog* settingsDialog() const { return settings_; }
    CaptureCountDialog* countDialog() const { return countDialog_; }
    // Live frames taken into the document's picture so far.
    quint64 framesShown() const { return framesShown_; }

private:
    void connectWorker();
    void registerCommands();
    void registerMessages();
    template <typename... Args>
    void ask(const char* slot, Args... arguments);

    // Commands.
    void startStop();
    void captureOnCommand();
    void captureFrameSet();
    void toggleSettings();
    // After start/stop and capture on command: a shown dialog shows the new mode.
    void showSyncPage();

    // Reports of the worker.
    void onStateChanged();
    void onDeviceChangeStarted();
    void onCameraDamaged();
    void onPictureFormatChanged();
    void onFirstStart();
    void onSettingsCameraChanged(const QString& camera);
    void onFrameSetPrepared(bool ready);
    void onFrameSetCaptured();

    // The frame arrival: the newest frame into the picture, the view drawn again.
    void frameArrival();
    void updateFrameRate();
    void setInputEvent(const char* text);

    // "Установить фон": the picture shown becomes the background.
    void takeBackground();

    MainFrame& frame_;
    Document& document_;
    std::unique_ptr<CameraService> service_;
    QPointer<SettingsDialog> settings_;
    CaptureCountDialog* countDialog_ = nullptr;
    FrameRateMeter frameRate_;
    QElapsedTimer clock_;
    // The document's picture is the live stream's: set when a stream's format arrives, cleared when
    // the view stops live video for a file or a frame set, so a late frame never lands in their picture.
    bool livePicture_ = false;
    bool cameraChosenPending_ = false;
    bool settingsAtFirstStart_ = false;
    quint64 framesShown_ = 0;
    Background background_;
};

}  // namespace orvista
