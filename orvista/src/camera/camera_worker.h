// The viewer's camera worker: a QObject living on a thread of its own that makes every camera call and
// runs the message window the camera library talks to, so the user-interface thread never waits on a
// camera. The user interface calls its slots through queued connections (in the order of the
// operator's actions, which is the order the requests reach the camera) and hears back through its
// signals. Live frames go through frames() (see frame_exchange.h); frameReady() announces them.
//
// CameraService owns the thread and the worker and ends them in the safe order: live video stops
// before the picture memory it writes into is freed, and the window is unregistered before it goes.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QThread>

#include <memory>
#include <mutex>
#include <vector>

#include "camera_controller.h"
#include "camera_page_requests.h"
#include "colour_features.h"
#include "mechanics_features.h"
#include "sync_features.h"

namespace orvista {

class CameraWorker : public QObject {
    Q_OBJECT

public:
    explicit CameraWorker(std::unique_ptr<CameraSdk> sdk);
    ~CameraWorker() override;

    // Safe from any thread.
    FrameExchange& frames() { return frames_; }

public slots:
    // Creates the message window on the worker's thread and registers it for device changes; the first
    // camera opens on the first device change (at once when a camera is attached).
    void start();
    // Live video stops, the window is unregistered and destroyed.
    void stop();
    void startStop();
    void captureOnCommand();
    void loadProfile(quint32 preset);
    void prepareFrameSet();
    void captureFrameSet(quint32 count);
    void cameraChosen(const QString& name);
    void stopAndForget();
    void stopLiveVideo();
    void setSettingsShown(bool shown);
    void refreshSignalPage();
    void setFeature(quint32 id, quint32 value);
    void setAutoFeature(quint32 id, bool on);

    // The colour, mechanics and synchronisation pages' refreshes, on the current camera.
    void refreshColourPage();
    void refreshMechanicsPage();
    void refreshSyncPage();
    // The camera page's requests, on the camera the page names.
    void readCameraPage(const QString& camera, bool listCameras);
    void probeCameraPageStream(const QString& camera, int entry);
    void initCameraPageCamera(const QString& camera);
    void setCameraPageFormat(const QString& camera, quint32 format);
    void setCameraPageScanArea(const QString& camera, quint32 left, quint32 top, quint32 width,
                               quint32 height);
    void setCameraPageBits(const QString& camera, quint32 bits);
    void loadCameraPagePreset(const QString& camera, quint32 preset);
    void saveCameraPagePreset(const QString& camera, quint32 preset);

signals:
    // Signals carry no records of ours: what they announce is read with the getters below, which take
    // it under the worker's lock. (Qt's queued calls synchronise inside Qt, out of sight of the thread
    // checker; the lock makes the hand-over of each record explicit.)
    void started(bool registered);
    void deviceChangeStarted();
    void stateChanged();  // state()
    void titleChanged(const QString& title);
    void cameraDamaged();         // the view shows kCameraDamagedText
    void pictureFormatChanged();  // pictureFormat(): live video starts with this format
    void firstStart();
    void settingsCameraChanged(const QString& camera);
    void signalPageRead(const QString& camera);  // signalPage()
    // The frame-set capture stopped live video; when `ready`, the view asks for the count
    // (frameSetFormat()) and calls captureFrameSet.
    void frameSetPrepared(bool ready);
    void frameSetCaptured();  // takeFrameSet()
    // A new picture is in frames(); emitted on the library's read thread, so connect it queued.
    void frameReady();

    void colourPageRead(const QString& camera);     // colourPage()
    void mechanicsPageRead(const QString& camera);  // mechanicsPage()
    void syncPageRead(const QString& camera);       // syncPage()
    // The camera page: its refresh was read (cameraPage()); the look at the stream before a change, with
    // the camera chosen at the entry asked for (empty when the choice changes nothing); the chosen
    // camera's initialisation.
    void cameraPageRead(const QString& camera);
    void cameraPageStreamProbed(const QString& chosen, bool streaming);
    void cameraPageCameraInitialised(const QString& camera, bool initialised);

public:
    CameraState state() const;
    PictureFormat pictureFormat() const;
    std::vector<FeatureReading> signalPage() const;
    PictureFormat frameSetFormat() const;
    std::shared_ptr<const CapturedFrames> takeFrameSet();
    CameraPageReading cameraPage() const;

    std::optional<ColourReading> colourPage() const;
    std::vector<FeatureReading> mechanicsPage() const;
    std::optional<SyncReading> syncPage() const;

private:
    static intptr_t windowProcedure(OptiportWindow window, uint32_t message, uintptr_t wParam,
                                    intptr_t lParam, void* context);
    void handleDeviceChange();

    friend class WorkerEvents;

    // What the signals announce, handed over under the lock.
    struct Mailbox {
        CameraState state;
        PictureFormat pictureFormat;
        std::vector<FeatureReading> signalPage;
        PictureFormat frameSetFormat;
        std::shared_ptr<const CapturedFrames> frameSet;

        std::optional<ColourReading> colourPage;
        std::vector<FeatureReading> mechanicsPage;
        std::optional<SyncReading> syncPage;
        CameraPageReading cameraPage;
    };
    template <typename Change>
    void post(Change change) {
        std::lock_guard guard(mailboxLock_);
        change(mailbox_);
    }

    // A settings page's refresh: `read` on the current camera into the mailbox's `slot`, then `announce`
    // with the camera's name. Nothing without a current camera.
    template <typename Reading>
    void readPage(Reading (*read)(CameraSdk&, const CameraDescriptor*), Reading Mailbox::*slot,
                  void (CameraWorker::*announce)(const QString&));

    mutable std::mutex mailboxLock_;
    Mailbox mailbox_;
    std::unique_ptr<CameraSdk> sdk_;
    std::unique_ptr<ControllerEvents> events_;  // emits this worker's signals
    FrameExchange frames_;
    CameraController controller_;
    OptiportWindow window_ = 0;
    QSocketNotifier* messages_ = nullptr;
    bool deviceChangeQueued_ = false;
};

// Owns the worker and its thread. Construct and destroy it on the user-interface thread; connect to
// worker() before start().
class CameraService {
public:
    explicit CameraService(std::unique_ptr<CameraSdk> sdk);
    ~CameraService();
    CameraService(const CameraService&) = delete;
    CameraService& operator=(const CameraService&) = delete;

    CameraWorker* worker() { return worker_; }
    void start();

private:
    QThread thread_;
    CameraWorker* worker_;
};

}  // namespace orvista
