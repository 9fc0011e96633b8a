/*
 * Connects the main window, view and document to the camera worker held by CameraService. Menu
 * commands and view messages become queued slot calls on the worker through ask(). The worker's
 * signals come back queued to handlers that copy its state into the view, resize the document's
 * picture, run the frame-set dialog and copy captured frames into the document. Live frames reach
 * frameArrival(), which takes the newest picture from the worker's frame exchange, optionally
 * subtracts the background and redraws. The frame-rate pane is updated each time the event loop is
 * about to block.
 */
#include "camera_binding.h"

#include <QAbstractEventDispatcher>
#include <QLabel>
#include <QMessageBox>

#include "camera_page.h"
#include "capture_count_dialog.h"
#include "document.h"
#include "main_frame.h"
#include "messages.h"
#include "settings_dialog.h"
#include "settings_page.h"
#include "sync_page.h"

namespace orvista {

namespace {

// Pairs an input-line message with the text the sync page shows for it.
struct InputEvent {
    std::uint32_t message;
    const char* text;
};
constexpr InputEvent kInputEvents[] = {
    {kInput0HighMessage, "Сигнал на Входе 0 (Кнопке 0) установлен в высокое состояние"},
    {kInput0LowMessage, "Сигнал на Входе 0 (Кнопке 0) установлен в низкое состояние"},
    {kInput1HighMessage, "Сигнал на Входе 1 (Кнопке 1) установлен в высокое состояние"},
    {kInput1LowMessage, "Сигнал на Входе 1 (Кнопке 1) установлен в низкое состояние"},
};

}  // namespace

CameraBinding::CameraBinding(MainFrame& frame, Document& document, std::unique_ptr<CameraSdk> sdk)
    : frame_(frame), document_(document), service_(std::make_unique<CameraService>(std::move(sdk))) {
    // The clock runs from construction, and updateFrameRate() reads its elapsed milliseconds as
    // the meter's tick.
    clock_.start();
    // The worker's signals, the commands, the messages and the view callbacks are all hooked up
    // before the service is started.
    connectWorker();
    registerCommands();
    registerMessages();
    OrvistaView& view = frame_.view();
    view.frameArrival = [this] { frameArrival(); };
    view.stopLiveVideo = [this] {
        // Clearing livePicture_ stops frames that arrive before the worker has stopped from being
        // copied into the picture.
        livePicture_ = false;
        ask("stopLiveVideo");
    };
    // aboutToBlock fires whenever the event loop is about to wait, so the frame-rate meter is
    // polled when the loop goes idle.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &CameraBinding::updateFrameRate);
    service_->start();
}

CameraBinding::~CameraBinding() {
    OrvistaView& view = frame_.view();
    // The view's callbacks are cleared first, so the view cannot call into a binding being
    // destroyed.
    view.frameArrival = nullptr;
    view.stopLiveVideo = nullptr;
    // Live video stops and the window is unregistered before anything it reports to goes.
    service_.reset();
    // settings_ is a guarded pointer that reads null once the dialog is gone, and delete on null
    // does nothing.
    delete settings_.data();
}

template <typename... Args>
void CameraBinding::ask(const char* slot, Args... arguments) {
    // The slot is named by string and queued onto the worker's thread. A misspelt name or a wrong
    // argument type fails only at run time, when invokeMethod returns false.
    QMetaObject::invokeMethod(service_->worker(), slot, Qt::QueuedConnection, arguments...);
}

void CameraBinding::connectWorker() {
    CameraWorker* worker = service_->worker();
    const auto queued = Qt::QueuedConnection;
    connect(worker, &CameraWorker::stateChanged, this, &CameraBinding::onStateChanged, queued);
    connect(worker, &CameraWorker::deviceChangeStarted, this, &CameraBinding::onDeviceChangeStarted, queued);
    connect(
        worker, &CameraWorker::titleChanged, this,
        [this](const QString& title) { document_.setTitle(title); }, queued);
    connect(worker, &CameraWorker::cameraDamaged, this, &CameraBinding::onCameraDamaged, queued);
    connect(worker, &CameraWorker::pictureFormatChanged, this, &CameraBinding::onPictureFormatChanged,
            queued);
    connect(worker, &CameraWorker::firstStart, this, &CameraBinding::onFirstStart, queued);
    connect(worker, &CameraWorker::settingsCameraChanged, this, &CameraBinding::onSettingsCameraChanged,
            queued);
    connect(worker, &CameraWorker::frameSetPrepared, this, &CameraBinding::onFrameSetPrepared, queued);
    connect(worker, &CameraWorker::frameSetCaptured, this, &CameraBinding::onFrameSetCaptured, queued);
    // Emitted on the library's read thread.
    connect(worker, &CameraWorker::frameReady, this, &CameraBinding::frameArrival, queued);
}

void CameraBinding::registerCommands() {
    frame_.setHandler(command::kStartStopStream, [this] { startStop(); });
    frame_.setHandler(command::kCaptureOnCommand, [this] { captureOnCommand(); });
    // Presets 1 and 2 are the ones commandState() checks for the preview and main profiles.
    frame_.setHandler(command::kPreviewProfile, [this] { ask("loadProfile", Q_ARG(quint32, 1)); });
    frame_.setHandler(command::kMainProfile, [this] { ask("loadProfile", Q_ARG(quint32, 2)); });
    frame_.setHandler(command::kCaptureFrameSet, [this] { captureFrameSet(); });
    frame_.setHandler(command::kDeviceSettings, [this] { toggleSettings(); });
    frame_.setHandler(command::kSetBackground, [this] { takeBackground(); });
    frame_.setHandler(command::kSubtractBackground, [this] {
        // The flag lives only in the view's side state; frameArrival() reads it for each new
        // frame.
        bool& on = frame_.view().side().subtractionOn;
        on = !on;
    });
}

void CameraBinding::registerMessages() {
    OrvistaView& view = frame_.view();
    view.setMessageHandler(kStopStreamMessage, [this](std::uintptr_t, std::intptr_t) {
        ViewSide& side = frame_.view().side();
        // Stopping the stream forgets the background and turns subtraction off along with it.
        side.backgroundSet = side.subtractionOn = false;
        ask("stopAndForget");
        return std::intptr_t{0};
    });
    view.setMessageHandler(kSettingsClosedMessage, [this](std::uintptr_t, std::intptr_t) {
        frame_.view().side().settingsShown = false;
        // The dialog may never have been created; the worker is told it is hidden either way.
        if (settings_) {
            settings_->hide();
        }
        ask("setSettingsShown", Q_ARG(bool, false));
        return std::intptr_t{0};
    });
    view.setMessageHandler(kModesToggleStreamMessage, [this](std::uintptr_t, std::intptr_t) {
        startStop();
        return std::intptr_t{0};
    });
    view.setMessageHandler(kCameraChosenMessage, [this](std::uintptr_t, std::intptr_t) {
        if (settings_) {
            // Marks the camera change as chosen in the dialog, for onSettingsCameraChanged() to
            // read.
            cameraChosenPending_ = true;
            ask("cameraChosen", Q_ARG(QString, settings_->modesPage().camera()));
        }
        return std::intptr_t{0};
    });
    view.setMessageHandler(kSyncTriggerMessage, [this](std::uintptr_t, std::intptr_t) {
        captureOnCommand();
        return std::intptr_t{0};
    });
    for (const InputEvent& event : kInputEvents) {
        const char* text = event.text;
        // `text` points into the static table, so the captured pointer stays valid for the
        // handler's lifetime.
        view.setMessageHandler(event.message, [this, text](std::uintptr_t, std::intptr_t) {
            setInputEvent(text);
            return std::intptr_t{0};
        });
    }
}

void CameraBinding::startStop() {
    ask("startStop");
    showSyncPage();
}

void CameraBinding::captureOnCommand() {
    ask("captureOnCommand");
    showSyncPage();
}

void CameraBinding::showSyncPage() {
    // The sync page is refreshed only while the dialog exists and counts as shown.
    if (settings_ && frame_.view().side().settingsShown) {
        settings_->syncPage().refresh();
        settings_->show();
    }
}

void CameraBinding::setInputEvent(const char* text) {
    if (settings_) {
        settings_->syncPage().setInputEventText(QString::fromUtf8(text));
        settings_->syncPage().refresh();
    }
}

void CameraBinding::toggleSettings() {
    const QString camera = QString::fromStdString(frame_.view().cameraState().cameraName);
    // Without a camera name the command does nothing, and the worker is not told.
    if (camera.isEmpty()) {
        return;
    }
    bool& shown = frame_.view().side().settingsShown;
    if (shown) {
        shown = false;
        settings_->hide();
    } else if (!settings_) {
        OrvistaView& view = frame_.view();
        // The dialog is created on first use, parented to the view.
        settings_ = new SettingsDialog(camera, view.messageWindow(), worker(), &view);
        settings_->show();
        shown = true;
    } else {
        settings_->setCamera(camera);
        settings_->setPagesCamera(camera);
        settings_->refreshPages();
        settings_->show();
        shown = true;
    }
    // Every path that has a camera tells the worker the final shown state.
    ask("setSettingsShown", Q_ARG(bool, shown));
}

void CameraBinding::onStateChanged() {
    frame_.view().cameraState() = service_->worker()->state();
    // exchange() reads and clears the flag, so the first-start opening happens at most once, and
    // only if the dialog is not already shown.
    if (std::exchange(settingsAtFirstStart_, false) && !frame_.view().side().settingsShown) {
        toggleSettings();
    }
}

void CameraBinding::onDeviceChangeStarted() {
    ViewSide& side = frame_.view().side();
    side.backgroundSet = side.subtractionOn = false;
    if (countDialog_ != nullptr) {
        // Result 0 is not Accepted, so onFrameSetPrepared() asks for no capture.
        countDialog_->done(0);
    }
}

void CameraBinding::onCameraDamaged() {
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(kApplicationTitle),
                    QString::fromUtf8(kCameraDamagedText), QMessageBox::Ok, &frame_);
    // Modal: the handler returns only after the box is dismissed.
    box.exec();
}

void CameraBinding::onPictureFormatChanged() {
    const PictureFormat format = service_->worker()->pictureFormat();
    document_.setPictureFormat(static_cast<int>(format.width), static_cast<int>(format.height),
                               static_cast<int>(format.bits));
    // livePicture_ is true only when the document created a picture; frameArrival() copies frames
    // only then.
    livePicture_ = document_.createPicture();
    OrvistaView& view = frame_.view();
    // The full view, when open, takes its size from the new picture header.
    if (view.fullView() && document_.header()) {
        const PictureHeader& header = *document_.header();
        view.fullView()->setPictureSize(header.width(), header.height(), header.bits());
    }
    view.redraw();
}

void CameraBinding::onFirstStart() {
    OrvistaView& view = frame_.view();
    if (!view.fullView()) {
        view.toggleFullView();
    }
    // The settings dialog needs the camera, which the state that follows names.
    settingsAtFirstStart_ = true;
}

void CameraBinding::onSettingsCameraChanged(const QString& camera) {
    // The flag is cleared on every path, including when no dialog exists.
    const bool chosen = std::exchange(cameraChosenPending_, false);
    if (!settings_) {
        return;
    }
    settings_->setCamera(camera);
    settings_->setPagesCamera(camera);
    if (camera.isEmpty()) {
        // No camera: the dialog hides, and comes back with the next camera while it counts as shown.
        settings_->refreshPages();
        settings_->hide();
        return;
    }
    // A camera the worker opened comes with the signal page read already; a camera chosen in the
    // dialog is read by the page shown.
    if (chosen) {
        settings_->refreshCurrentPage();
    }
    if (frame_.view().side().settingsShown) {
        settings_->show();
    }
}

void CameraBinding::captureFrameSet() {
    // The old frames are dropped and live copying is stopped before the worker prepares the set.
    document_.frames().clear();
    livePicture_ = false;
    ask("prepareFrameSet");
}

void CameraBinding::onFrameSetPrepared(bool ready) {
    // exec() below runs a nested event loop, so a second preparation arriving meanwhile is ignored
    // rather than opening a second dialog.
    if (!ready || countDialog_ != nullptr) {
        return;
    }
    CaptureCountDialog dialog(&frame_);
    // The pointer refers to the stack dialog and is cleared right after exec(), so
    // onDeviceChangeStarted() can only close a running dialog.
    countDialog_ = &dialog;
    const int result = dialog.exec();
    countDialog_ = nullptr;
    if (result == QDialog::Accepted) {
        ask("captureFrameSet", Q_ARG(quint32, static_cast<quint32>(dialog.frameCount())));
    }
}

void CameraBinding::onFrameSetCaptured() {
    const std::shared_ptr<const CapturedFrames> set = service_->worker()->takeFrameSet();
    // A missing or uncaptured set only redraws.
    if (!set || !set->captured) {
        frame_.view().redraw();
        return;
    }
    const PictureFormat& format = set->format;
    const auto width = static_cast<int>(format.width);
    const auto height = static_cast<int>(format.height);
    const auto bits = static_cast<int>(format.bits);
    FrameSet& frameSlots = document_.frames();
    const auto count = static_cast<unsigned>(set->frames.size());
    // If the slots cannot be allocated, nothing is copied, but the view is still redrawn.
    if (frameSlots.allocate(count, width, height, bits)) {
        for (unsigned i = 0; i < count; ++i) {
            const std::vector<std::uint8_t>& frame = set->frames[i];
            // The copy is bounded by the slot size; a shorter frame leaves the rest of its slot
            // unchanged.
            std::copy_n(frame.begin(), std::min(frame.size(), frameSlots.frameBytes()),
                        frameSlots.slotTable()[i]);
        }
        frameSlots.setCaptured(count);
        document_.setPictureFormat(width, height, bits);
        if (document_.createPicture()) {
            document_.showCurrentFrame();
        }
    }
    frame_.view().redraw();
}

void CameraBinding::frameArrival() {
    frameRate_.markFrame();
    Picture* picture = document_.picture();
    bool copied = false;
    // Taking the frame also re-arms the announcement, so it is taken even when it is not shown.
    service_->worker()->frames().withLatest([&](const LivePicture& live) {
        // Copying requires live copying to be on, a picture to exist, a frame to have arrived
        // since the stream was prepared (sequence 0 means none) and matching width and height. Bit
        // depth is not compared.
        if (livePicture_ && picture != nullptr && live.sequence != 0 &&
            live.format.width == static_cast<std::uint32_t>(picture->width()) &&
            live.format.height == static_cast<std::uint32_t>(picture->height())) {
            copyFrameIntoPicture(live.pixels.data(), live.pixels.size(), static_cast<int>(live.format.bits),
                                 *picture);
            ++framesShown_;
            copied = true;
        }
    });
    // Only a frame just copied in: the picture shown already had the background taken off.
    if (copied && frame_.view().side().subtractionOn) {
        // Subtraction runs after withLatest() returns, outside the exchange's lock, so the read
        // thread is not held up by it.
        background_.subtractFrom(*picture);
    }
    // Redraws on every announcement, even when no frame was copied.
    frame_.view().redraw();
}

void CameraBinding::takeBackground() {
    if (const Picture* picture = document_.picture()) {
        // The background is taken from the picture currently shown.
        background_.take(*picture);
        frame_.view().side().backgroundSet = true;
    }
}

void CameraBinding::updateFrameRate() {
    if (std::optional<std::string> text =
            frameRate_.idleUpdate(static_cast<std::uint32_t>(clock_.elapsed()))) {
        frame_.pane(kFrameRatePane).setText(QString::fromStdString(*text));
    }
}

}  // namespace orvista
