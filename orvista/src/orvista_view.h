// The image view: draws the document's picture (1:1 centred with black bands, enlarged 2 to 4 times, or
// fitted to the window), takes the view's keys, steps through the captured frame set and deletes from
// it, opens and saves BMP files, and owns the full-view window. Its message window receives the system's
// messages for the view (messages.h); the camera side of the view (live video, frame-set capture,
// settings) is added by the camera module through cameraState(), setMessageHandler() and the hooks
// below.
#pragma once

#include <QAbstractScrollArea>
#include <QDateTime>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>

#include "commands.h"
#include "document.h"
#include "histogram_dialog.h"
#include "histogram_feed.h"
#include "message_window.h"
#include "popup_window.h"
#include "session_window.h"
#include "view_geometry.h"

namespace orvista {

inline constexpr const char* kOpenDialogTitle = "Открытие файла с изображением";
inline constexpr const char* kSeriesDialogTitle = "Введите имя первого файла для сохранения";
inline constexpr const char* kConfirmDeleteText = "Вы уверены, что хотите удалить текущий кадр?";
inline constexpr const char* kAllDeletedText = "Вы удалили все кадры";
inline constexpr const char* kNothingToDeleteText = "You already deleted all frames";
inline constexpr const char* kFitModeCaption = "Attention";
inline constexpr const char* kFitModeText =
    "You are on a\"Fit to screen\" mode\t\nPlease switch to a normal (1:1) aspect ratio\t";

// Where the file names come from: the file dialogs in the program, fixed answers in tests. An empty
// name means the operator cancelled.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    virtual QString openPath(QWidget* parent) = 0;
    // `title` empty: the dialog's own title.
    virtual QString savePath(QWidget* parent, const QString& title) = 0;
};

// The file dialogs with the view's filters.
class DialogFileChooser : public FileChooser {
public:
    QString openPath(QWidget* parent) override;
    QString savePath(QWidget* parent, const QString& title) override;
};

class OrvistaView : public QAbstractScrollArea {
    Q_OBJECT

public:
    OrvistaView(Document& document, FileChooser& files, QWidget* parent = nullptr);
    ~OrvistaView() override;

    // Commands of the view.
    void zoomIn();
    void zoomOut();
    void toggleFullView();
    void nextFrame();
    void previousFrame();
    void deleteFrame();
    void openFile();
    void openPath(const QString& path);
    void savePictureAs();
    void saveAllFrames();

    // Redraws the view (and through it the full-view window) after the picture or the zoom changed.
    void redraw();
    // The main window tells the view whether it is in full-screen mode (for Enter and Esc).
    void setFrameFullScreen(bool fullScreen) { frameFullScreen_ = fullScreen; }

    // The view's part of the state the command rules look at.
    void fillState(ViewerState& state) const;
    CameraState& cameraState() { return camera_; }
    ViewSide& side() { return side_; }
    const ZoomState& zoom() const { return zoom_; }
    PopupWindow* fullView() const { return fullView_; }

    // "Гистограмма": opens the histogram window, or closes it when it is shown.
    void toggleHistogram();
    HistogramDialog* histogramDialog() const { return histogram_; }
    platform::WindowHandle messageWindow() const { return messages_->handle(); }

    // A handler for one more of the view's messages (the camera side's); the closing message of the
    // popup windows is the view's own.
    using MessageHandler = std::function<std::intptr_t(std::uintptr_t wParam, std::intptr_t lParam)>;
    void setMessageHandler(std::uint32_t message, MessageHandler handler);

    // Hooks of the camera side: stopping live video before a file is opened, and the frame-arrival
    // step the full-view toggle runs first.
    std::function<void()> stopLiveVideo;
    std::function<void()> frameArrival;

    // The session window: command "Окно сессии" closes it (asking first when a session is set) or opens
    // it through the capture handler, which the window's capture message runs too: it opens the window
    // for the picture's format when there is none, and once the session is set adds a copy of the
    // picture as a frame. A picture whose format is no longer the window's is not taken.
    void toggleSessionWindow();
    void captureIntoSession();
    SessionWindow* sessionWindow() const { return sessionWindow_; }
    // The capture time of a session frame, and the session window's interval timer (the tests' own;
    // a Qt timer when unset).
    std::function<QDateTime()> sessionClock = [] { return QDateTime::currentDateTime(); };
    std::function<std::unique_ptr<IntervalTimer>()> sessionTimer;

signals:
    void fullScreenToggleRequested();
    void leaveFullScreenRequested();
    void fileOpened(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    std::intptr_t onMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    void updateScrollRange();
    // Redraws after a zoom step, or tells the operator why there was none.
    void applyZoom(ZoomState::Result result);
    void scrollTo(int x, int y);
    // Has the histogram of the picture counted for the histogram window while it is shown.
    void offerPictureToHistogram();

    Document& document_;
    FileChooser& files_;
    ZoomState zoom_;
    CameraState camera_;
    ViewSide side_;
    bool frameFullScreen_ = false;
    bool fullViewOpen_ = false;
    QPointer<PopupWindow> fullView_;
    std::unique_ptr<MessageWindow> messages_;
    std::map<std::uint32_t, MessageHandler> messageHandlers_;
    QPointer<HistogramDialog> histogram_;
    // Made with the first histogram window; its thread waits for pictures from then on.
    std::unique_ptr<HistogramFeed> histogramFeed_;
    QPointer<SessionWindow> sessionWindow_;
};

}  // namespace orvista
