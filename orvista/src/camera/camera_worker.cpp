/*
 * CameraWorker forwards its slots either to CameraController or, for the camera page, straight to
 * the SDK. It hands results to the user-interface thread through a mutex-guarded Mailbox: each
 * report is written with post first, then a signal announces it, and the receiver reads it with a
 * locking getter. WorkerEvents turns the controller's callbacks into that same write-then-announce
 * step. Device-change messages reach windowProcedure while OptiportPumpMessages runs, which
 * happens whenever a QSocketNotifier sees the library's message descriptor become readable, and
 * they are folded into one queued controller call. CameraService moves the worker to its own
 * thread, starts it with a queued start(), and on destruction waits for stop() before ending the
 * thread and deleting the worker.
 */
#include "camera_worker.h"

#include <QMetaObject>

namespace orvista {

namespace {

// Signal arguments are QStrings; the controller's strings are UTF-8.
QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

}  // namespace

// The controller's reports, as the worker's signals.
class WorkerEvents final : public ControllerEvents {
public:
    explicit WorkerEvents(CameraWorker& worker) : worker_(worker) {}

    void deviceChangeStarted() override { emit worker_.deviceChangeStarted(); }
    void titleChanged(const std::string& title) override { emit worker_.titleChanged(text(title)); }
    void cameraDamaged() override { emit worker_.cameraDamaged(); }
    void pictureFormatChanged(const PictureFormat& format) override {
        // The mailbox is written before the signal is emitted, so a getter called by the queued
        // receiver already sees the new format. Capturing by reference is sound because post runs
        // the lambda before it returns.
        worker_.post([&](CameraWorker::Mailbox& box) { box.pictureFormat = format; });
        emit worker_.pictureFormatChanged();
    }
    void firstStart() override { emit worker_.firstStart(); }
    void settingsCameraChanged(const std::string& camera) override {
        emit worker_.settingsCameraChanged(text(camera));
    }
    void signalPageRead(const std::string& camera, const std::vector<FeatureReading>& readings) override {
        // Same order as above: the readings are stored first, then the camera's name is announced.
        worker_.post([&](CameraWorker::Mailbox& box) { box.signalPage = readings; });
        emit worker_.signalPageRead(text(camera));
    }
    void stateChanged(const CameraState& state) override {
        worker_.post([&](CameraWorker::Mailbox& box) { box.state = state; });
        emit worker_.stateChanged();
    }

private:
    CameraWorker& worker_;
};

// The header declares sdk_, events_ and frames_ before controller_, so they are built before the
// controller takes references to them. The frame callback emits frameReady on whichever thread
// delivers the frame.
CameraWorker::CameraWorker(std::unique_ptr<CameraSdk> sdk)
    : sdk_(std::move(sdk)),
      events_(std::make_unique<WorkerEvents>(*this)),
      frames_([this] { emit frameReady(); }),
      controller_(*sdk_, frames_, *events_) {}

// The worker is destroyed once its thread has ended (or never ran): stop() has run by then. The lock
// pairs with the one at the end of stop(), so everything the worker's thread did happens before the
// members go.
CameraWorker::~CameraWorker() {
    // Waits for any stop() or post still holding the lock before the members are destroyed.
    std::lock_guard guard(mailboxLock_);
}

// `context` is the worker pointer given to OptiportCreateWindow in start(). Every message, handled
// or not, is answered with 0.
intptr_t CameraWorker::windowProcedure(OptiportWindow, uint32_t message, uintptr_t, intptr_t, void* context) {
    if (message == OPTIPORT_WM_DEVICE_CHANGE) {
        static_cast<CameraWorker*>(context)->handleDeviceChange();
    }
    return 0;
}

// The library sends the device change and waits for the answer: the work is queued so that the sender
// goes on at once, and changes that arrive before it runs are served by one look at the cameras.
void CameraWorker::handleDeviceChange() {
    // While a run is already queued, further changes are absorbed into it. The flag is cleared
    // before the controller looks at the cameras, so a change that arrives after that point gets a
    // run of its own.
    if (deviceChangeQueued_) {
        return;
    }
    deviceChangeQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            deviceChangeQueued_ = false;
            controller_.deviceChange();
        },
        Qt::QueuedConnection);
}

void CameraWorker::start() {
    // Only the first start creates the window; later calls just emit started again with the
    // current state.
    if (window_ == 0) {
        window_ = OptiportCreateWindow(&CameraWorker::windowProcedure, this);
        const int fd = OptiportMessageFd();
        // When the window or the descriptor is missing, no notifier is made and nothing is
        // registered, and started reports false.
        if (window_ != 0 && fd >= 0) {
            messages_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
            connect(messages_, &QSocketNotifier::activated, this, [] { OptiportPumpMessages(); });
            // Messages that came before the notifier watched the descriptor.
            OptiportPumpMessages();
            sdk_->registerApp(window_);
        }
    }
    emit started(messages_ != nullptr);
}

void CameraWorker::stop() {
    // Live video is stopped first, then the window is unregistered before its notifier and the
    // window itself go.
    controller_.shutdown();
    if (window_ != 0) {
        sdk_->deRegisterApp(window_);
        delete messages_;
        messages_ = nullptr;
        OptiportDestroyWindow(window_);
        window_ = 0;
    }
    std::lock_guard guard(mailboxLock_);  // see the destructor
}

void CameraWorker::startStop() {
    controller_.startStop();
}

void CameraWorker::captureOnCommand() {
    controller_.captureOnCommand();
}

void CameraWorker::loadProfile(quint32 preset) {
    controller_.loadProfile(preset);
}

void CameraWorker::prepareFrameSet() {
    const std::optional<PictureFormat> format = controller_.prepareFrameSet();
    // When the controller gives no format, the mailbox gets an empty format and the signal reports
    // false.
    post([&](Mailbox& box) { box.frameSetFormat = format.value_or(PictureFormat{}); });
    emit frameSetPrepared(format.has_value());
}

void CameraWorker::captureFrameSet(quint32 count) {
    // The frames are shared read-only, so the receiver can keep them after takeFrameSet without
    // copying.
    auto set = std::make_shared<const CapturedFrames>(controller_.captureFrameSet(count));
    post([&](Mailbox& box) { box.frameSet = std::move(set); });
    emit frameSetCaptured();
}

CameraState CameraWorker::state() const {
    std::lock_guard guard(mailboxLock_);
    return mailbox_.state;
}

PictureFormat CameraWorker::pictureFormat() const {
    std::lock_guard guard(mailboxLock_);
    return mailbox_.pictureFormat;
}

std::vector<FeatureReading> CameraWorker::signalPage() const {
    std::lock_guard guard(mailboxLock_);
    return mailbox_.signalPage;
}

PictureFormat CameraWorker::frameSetFormat() const {
    std::lock_guard guard(mailboxLock_);
    return mailbox_.frameSetFormat;
}

std::shared_ptr<const CapturedFrames> CameraWorker::takeFrameSet() {
    std::lock_guard guard(mailboxLock_);
    // The slot is left null, so each captured set is handed out only once and a second call
    // returns null.
    return std::exchange(mailbox_.frameSet, nullptr);
}

void CameraWorker::cameraChosen(const QString& name) {
    controller_.cameraChosen(name.toStdString());
}

void CameraWorker::stopAndForget() {
    controller_.stopAndForget();
}

void CameraWorker::stopLiveVideo() {
    controller_.stopLiveVideo();
}

void CameraWorker::setSettingsShown(bool shown) {
    controller_.setSettingsShown(shown);
}

void CameraWorker::refreshSignalPage() {
    controller_.refreshSignalPage();
}

void CameraWorker::setFeature(quint32 id, quint32 value) {
    controller_.writeFeature({FeatureWrite::Kind::Value, id, value});
}

void CameraWorker::setAutoFeature(quint32 id, bool on) {
    // The automatic state is written as 1 for on and 0 for off.
    controller_.writeFeature({FeatureWrite::Kind::Automatic, id, on ? 1u : 0u});
}

template <typename Reading>
void CameraWorker::readPage(Reading (*read)(CameraSdk&, const CameraDescriptor*), Reading Mailbox::*slot,
                            void (CameraWorker::*announce)(const QString&)) {
    // The page is read outside the lock; only the move into the mailbox holds it.
    const CameraDescriptor* camera = controller_.currentCamera();
    if (camera == nullptr) {
        return;
    }
    Reading reading = read(*sdk_, camera);
    post([&](Mailbox& box) { box.*slot = std::move(reading); });
    // The announcement names the camera with the descriptor's szName, read as UTF-8.
    emit(this->*announce)(QString::fromUtf8(camera->szName));
}

void CameraWorker::refreshColourPage() {
    readPage(&readColourPage, &Mailbox::colourPage, &CameraWorker::colourPageRead);
}

void CameraWorker::refreshMechanicsPage() {
    readPage(&readMechanicsPage, &Mailbox::mechanicsPage, &CameraWorker::mechanicsPageRead);
}

void CameraWorker::refreshSyncPage() {
    readPage(&readSyncPage, &Mailbox::syncPage, &CameraWorker::syncPageRead);
}

std::optional<ColourReading> CameraWorker::colourPage() const {
    std::lock_guard guard(mailboxLock_);
    return mailbox_.colourPage;
}

std::vector<FeatureReading> CameraWorker::mechanicsPage() const {
    std::lock_guard guard(mailboxLock_);
    return mailbox_.mechanicsPage;
}

std::optional<SyncReading> CameraWorker::syncPage() const {
    std::lock_guard guard(mailboxLock_);
    return mailbox_.syncPage;
}

CameraPageReading CameraWorker::cameraPage() const {
    std::lock_guard guard(mailboxLock_);
    return mailbox_.cameraPage;
}

void CameraWorker::readCameraPage(const QString& camera, bool listCameras) {
    // Camera-page requests work on the camera the page names, not on the controller's current
    // camera.
    CameraPageReading reading = orvista::readCameraPage(*sdk_, camera.toStdString(), listCameras);
    post([&](Mailbox& box) { box.cameraPage = std::move(reading); });
    emit cameraPageRead(camera);
}

// A choice (entry 0 or above) looks at the list first: a choice that changes nothing touches no stream.
void CameraWorker::probeCameraPageStream(const QString& camera, int entry) {
    std::optional<std::string> chosen;
    if (entry >= 0) {
        // When the entry names no camera other than the page's own, the probe ends at once with an
        // empty name and no stream.
        chosen = otherCameraAt(*sdk_, camera.toStdString(), static_cast<std::size_t>(entry));
        if (!chosen) {
            emit cameraPageStreamProbed(QString(), false);
            return;
        }
    }
    // A negative entry is a plain look at the stream, reported with an empty name.
    const bool streaming = streamRuns(*sdk_, camera.toStdString());
    emit cameraPageStreamProbed(chosen ? text(*chosen) : QString(), streaming);
}

void CameraWorker::initCameraPageCamera(const QString& camera) {
    // The descriptor is a local built from the name and is used only for the duration of this
    // call.
    const CameraDescriptor descriptor = descriptorNamed(camera.toStdString());
    emit cameraPageCameraInitialised(camera, sdk_->initCamera(&descriptor));
}

void CameraWorker::setCameraPageFormat(const QString& camera, quint32 format) {
    const CameraDescriptor descriptor = descriptorNamed(camera.toStdString());
    sdk_->setFormat(&descriptor, format);
}

void CameraWorker::setCameraPageScanArea(const QString& camera, quint32 left, quint32 top, quint32 width,
                                         quint32 height) {
    const CameraDescriptor descriptor = descriptorNamed(camera.toStdString());
    sdk_->setScanArea(&descriptor, left, top, width, height);
}

void CameraWorker::setCameraPageBits(const QString& camera, quint32 bits) {
    const CameraDescriptor descriptor = descriptorNamed(camera.toStdString());
    sdk_->setCameraFeature(&descriptor, kBitsFeature, bits);
}

void CameraWorker::loadCameraPagePreset(const QString& camera, quint32 preset) {
    const CameraDescriptor descriptor = descriptorNamed(camera.toStdString());
    sdk_->loadParams(&descriptor, preset);
}

void CameraWorker::saveCameraPagePreset(const QString& camera, quint32 preset) {
    const CameraDescriptor descriptor = descriptorNamed(camera.toStdString());
    sdk_->saveParams(&descriptor, preset);
}

CameraService::CameraService(std::unique_ptr<CameraSdk> sdk) : worker_(new CameraWorker(std::move(sdk))) {
    // The worker is moved before the thread starts, so every queued slot call runs on thread_.
    worker_->moveToThread(&thread_);
}

void CameraService::start() {
    thread_.start();
    // Invoking by name requires start to stay declared as a slot.
    QMetaObject::invokeMethod(worker_, "start", Qt::QueuedConnection);
}

CameraService::~CameraService() {
    if (thread_.isRunning()) {
        // Live video ends and the window goes on the thread that owns them, before the thread ends.
        QMetaObject::invokeMethod(worker_, "stop", Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    // The stream has stopped: the picture memory it wrote into goes with the worker.
    delete worker_;
}

}  // namespace orvista
