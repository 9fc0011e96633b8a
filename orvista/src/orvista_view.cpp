/*
 * Implements the image view: a scroll area that draws the document's current picture at the zoom
 * state's size, with black bands around it. It also hosts the pop-up windows (full view, histogram
 * and session) and a message window through which they report back. Messages arrive in onMessage,
 * which handles pop-up closing itself and passes everything else to the table filled by
 * setMessageHandler. The main frame's commands call the public operations, and most of them end in
 * redraw, which recomputes the scroll range before asking for a repaint. Each paint also updates
 * the full view and offers the picture to the histogram feed, so both follow live video at the
 * view's pace.
 */
#include "orvista_view.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <cstring>

#include "app_icon.h"
#include "messages.h"
#include "picture_painting.h"

namespace orvista {

namespace {

// Arrow keys scroll by this many pixels; the scroll bars' own single step is a tenth of it, 20
// pixels.
constexpr int kScrollStep = 200;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QRect rectOf(const Edges& edges) {
    return QRect(edges.left, edges.top, edges.width(), edges.height());
}

// Message boxes are owned by the main window and carry the application's title.
QMessageBox::StandardButton tell(QWidget* view, const QString& message,
                                 QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                 QMessageBox::Icon icon = QMessageBox::NoIcon) {
    // The box is parented to the top-level window and runs modally; the clicked button comes back
    // as the result.
    QMessageBox box(icon, text(kApplicationTitle), message, buttons, view->window());
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

QString DialogFileChooser::openPath(QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, text(kOpenDialogTitle), {},
                                        QStringLiteral("BMP files (*.bmp);;BMP (*.bmp);;All Files (*)"));
}

QString DialogFileChooser::savePath(QWidget* parent, const QString& title) {
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("Bitmap Files (*.bmp)"), QStringLiteral("Any Files (*)")});
    // A name typed without a suffix gets .bmp, so "shot" becomes "shot.bmp"; cancelling, or
    // choosing nothing, returns an empty string.
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().first();
}

OrvistaView::OrvistaView(Document& document, FileChooser& files, QWidget* parent)
    : QAbstractScrollArea(parent), document_(document), files_(files) {
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);  // the picture and the bands cover the view
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    horizontalScrollBar()->setSingleStep(kScrollStep / 10);
    verticalScrollBar()->setSingleStep(kScrollStep / 10);
    // The handle of this message window is passed to each pop-up, which posts its messages back
    // here; onMessage handles them on the GUI thread.
    messages_ = std::make_unique<MessageWindow>(
        "COrvistaView", [this](std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
            return onMessage(message, wParam, lParam);
        });
    // The histogram window closed itself: it goes.
    setMessageHandler(kHistogramClosedMessage, [this](std::uintptr_t, std::intptr_t) {
        side_.histogramShown = false;
        // The window is deleted; the feed is kept for the next time the histogram is opened.
        delete histogram_.data();
        return std::intptr_t{0};
    });
    setMessageHandler(kSessionCaptureMessage, [this](std::uintptr_t, std::intptr_t) {
        captureIntoSession();
        return std::intptr_t{0};
    });
}

OrvistaView::~OrvistaView() {
    delete fullView_.data();
    delete sessionWindow_.data();
}

void OrvistaView::setMessageHandler(std::uint32_t message, MessageHandler handler) {
    messageHandlers_[message] = std::move(handler);
}

std::intptr_t OrvistaView::onMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (message == kPopupClosedMessage) {
        // The full view deletes itself on close (WA_DeleteOnClose is set when it opens), so only
        // the flag and the pointer are dropped; for the session window only the flag is cleared
        // here.
        if (lParam == static_cast<std::intptr_t>(PopupRole::FullView)) {
            fullViewOpen_ = false;
            fullView_ = nullptr;
        } else if (lParam == static_cast<std::intptr_t>(PopupRole::Session)) {
            side_.sessionOpen = false;
        }
        return 0;
    }
    // Other messages go to their registered handler; a message with no handler is answered with 0.
    auto handler = messageHandlers_.find(message);
    if (handler != messageHandlers_.end()) {
        return handler->second(wParam, lParam);
    }
    return 0;
}

void OrvistaView::fillState(ViewerState& state) const {
    state.picturePresent = document_.picture() != nullptr;
    state.zoomStep = zoom_.step();
    state.fullViewOpen = fullViewOpen_;
    state.framesCaptured = document_.frames().captured();
    state.camera = camera_;
    state.side = side_;
}

void OrvistaView::redraw() {
    updateScrollRange();
    viewport()->update();
}

void OrvistaView::updateScrollRange() {
    const Picture* picture = document_.picture();
    // Without a picture the header's size is used, and 0 × 0 when there is neither.
    Size pictureSize = picture ? Size{picture->width(), picture->height()}
                               : Size{document_.header() ? document_.header()->width() : 0,
                                      document_.header() ? document_.header()->height() : 0};
    ViewDrawing drawing = viewDrawing(pictureSize, {viewport()->width(), viewport()->height()}, zoom_.step(),
                                      zoom_.fit(), camera_.streaming);
    // The range is how far the drawing exceeds the viewport, never below 0: a scroll width of 1600
    // in a 1000-pixel viewport scrolls from 0 to 600, and a narrower drawing does not scroll.
    horizontalScrollBar()->setRange(0, std::max(0, drawing.scrollSize.width - viewport()->width()));
    verticalScrollBar()->setRange(0, std::max(0, drawing.scrollSize.height - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
}

void OrvistaView::paintEvent(QPaintEvent*) {
    const Picture* picture = document_.picture();
    // The full view gets the picture on every paint once it reports ready, and the histogram is
    // offered it too; the feed does not queue offers that arrive while a count is running.
    if (picture && fullView_ && fullView_->isReady()) {
        fullView_->showPicture(*picture);
    }
    offerPictureToHistogram();
    QPainter painter(viewport());
    QRect client = viewport()->rect();
    if (!picture) {
        painter.fillRect(client, Qt::black);
        return;
    }
    // While streaming, the zoom step is reset on every paint, so live video is always drawn at
    // that step.
    if (camera_.streaming) {
        zoom_.resetStep();
    }
    ViewDrawing drawing =
        viewDrawing({picture->width(), picture->height()}, {client.width(), client.height()}, zoom_.step(),
                    zoom_.fit(), camera_.streaming);
    // The target is shifted by the scroll positions, so scrolling moves the picture within the
    // viewport.
    QRect target =
        rectOf(drawing.target).translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    drawPicture(painter, target, *picture, QRect(0, 0, picture->width(), picture->height()));
    // The bands around the picture in the background colour; around an enlarged picture too, where the
    // area it leaves would otherwise show what was drawn before.
    for (const QRect& band : QRegion(client) - QRegion(target)) {
        painter.fillRect(band, Qt::black);
    }
}

void OrvistaView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The scroll range depends on the viewport size, so it is recomputed after the base class has
    // resized the viewport.
    updateScrollRange();
}

void OrvistaView::scrollContentsBy(int, int) {
    // Painting reads the scroll bar values itself, so a scroll only asks for a repaint instead of
    // moving viewport pixels.
    viewport()->update();
}

void OrvistaView::scrollTo(int x, int y) {
    // QScrollBar clamps values to its range, so a step past an edge stops at the edge: Left at x =
    // 100 gives −100, which ends at 0.
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
}

void OrvistaView::keyPressEvent(QKeyEvent* event) {
    bool keypad = event->modifiers() & Qt::KeypadModifier;
    int x = horizontalScrollBar()->value();
    int y = verticalScrollBar()->value();
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            // backToNormal is told whether the frame is in full screen; when it returns true, the
            // frame is asked to leave full-screen mode.
            if (zoom_.backToNormal(frameFullScreen_)) {
                emit leaveFullScreenRequested();
            }
            redraw();
            break;
        case Qt::Key_PageUp:
            nextFrame();
            break;
        case Qt::Key_PageDown:
            previousFrame();
            break;
        case Qt::Key_End: {
            int height = document_.header() ? document_.header()->height() : 0;
            // The bottom of the picture at this zoom step: step 1 and a height of 480 give 960,
            // and the scroll bar clamps that to its maximum.
            scrollTo(x, (zoom_.step() + 1) * height);
            break;
        }
        case Qt::Key_Home:
            scrollTo(x, 0);
            break;
        case Qt::Key_Left:
            scrollTo(x - kScrollStep, y);
            break;
        case Qt::Key_Right:
            scrollTo(x + kScrollStep, y);
            break;
        case Qt::Key_Up:
            scrollTo(x, y - kScrollStep);
            break;
        case Qt::Key_Down:
            scrollTo(x, y + kScrollStep);
            break;
        case Qt::Key_Delete:
            deleteFrame();
            break;
        case Qt::Key_Asterisk:
            // The *, + and − keys act only on the numeric keypad.
            if (keypad) {
                zoom_.toggleFit();
                redraw();
            }
            break;
        case Qt::Key_Plus:
            if (keypad) {
                zoomIn();
            }
            break;
        case Qt::Key_Minus:
            if (keypad) {
                zoomOut();
            }
            break;
        default:
            break;
    }
    // The default handling of a window, not the scroll area's own keys (they would scroll twice).
    QWidget::keyPressEvent(event);
}

void OrvistaView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Only the left button asks the main frame to switch full-screen mode.
    if (event->button() == Qt::LeftButton) {
        emit fullScreenToggleRequested();
    }
}

void OrvistaView::applyZoom(ZoomState::Result result) {
    // A zoom refused in fit mode is explained in a message box; a changed zoom redraws; any other
    // result does nothing.
    if (result == ZoomState::Result::RefusedInFitMode) {
        QMessageBox box(QMessageBox::Information, text(kFitModeCaption), text(kFitModeText), QMessageBox::Ok,
                        window());
        box.exec();
    } else if (result == ZoomState::Result::Changed) {
        redraw();
    }
}

void OrvistaView::zoomIn() {
    applyZoom(zoom_.zoomIn());
}

void OrvistaView::zoomOut() {
    applyZoom(zoom_.zoomOut());
}

void OrvistaView::toggleFullView() {
    // The frame-arrival step: the camera side's part, then the view is drawn again (which gives a new
    // full-view window its picture).
    if (frameArrival) {
        frameArrival();
    }
    redraw();
    // Without a picture the full view neither opens nor closes.
    if (!document_.picture()) {
        return;
    }
    if (fullView_) {
        fullViewOpen_ = false;
        delete fullView_.data();
    } else if (document_.header()) {
        fullViewOpen_ = true;
        fullView_ = new PopupWindow(PopupRole::FullView, text(kFullViewTitle), messages_->handle(), this);
        fullView_->setAttribute(Qt::WA_DeleteOnClose);
        fullView_->setWindowIcon(applicationIcon());
        fullView_->show();
        const PictureHeader& header = *document_.header();
        fullView_->setPictureSize(header.width(), header.height(), header.bits());
    }
    // Focus returns to the view so its keys keep working after the pop-up appears.
    setFocus();
}

void OrvistaView::toggleHistogram() {
    if (side_.histogramShown) {
        side_.histogramShown = false;
        delete histogram_.data();
        return;
    }
    // The feed is made once and reused: its receiver forwards a result only while a window exists,
    // and the feed's request for the current picture goes through the same checks as any other
    // offer.
    if (!histogramFeed_) {
        histogramFeed_ = std::make_unique<HistogramFeed>(
            [this](const PictureHistogram& result) {
                if (histogram_) {
                    histogram_->showHistogram(result);
                }
            },
            [this] { offerPictureToHistogram(); });
    }
    if (!histogram_) {
        histogram_ = new HistogramDialog(messages_->handle(), this);
        // A change of channels is counted straight away from the current picture.
        connect(histogram_, &HistogramDialog::channelsChanged, this, &OrvistaView::offerPictureToHistogram);
        histogram_->show();
    }
    side_.histogramShown = true;
    // A still picture is not drawn again by itself: the window gets its histogram at once.
    offerPictureToHistogram();
}

void OrvistaView::offerPictureToHistogram() {
    const Picture* picture = document_.picture();
    if (picture && histogram_ && side_.histogramShown) {
        histogramFeed_->offer(*picture, histogram_->channels());
    }
}

void OrvistaView::nextFrame() {
    if (document_.frames().next()) {
        document_.showCurrentFrame();
        redraw();
    }
}

void OrvistaView::previousFrame() {
    if (document_.frames().previous()) {
        document_.showCurrentFrame();
        redraw();
    }
}

void OrvistaView::deleteFrame() {
    FrameSet& frames = document_.frames();
    // A frame is deleted only after the user confirms; when every frame is already gone, the user
    // is told so and nothing is asked.
    if (frames.allDeleted()) {
        tell(this, text(kNothingToDeleteText));
        return;
    }
    if (tell(this, text(kConfirmDeleteText), QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
        return;
    }
    // Deleting the last frame drops the document's picture, so the view paints black; otherwise
    // the new current frame is shown.
    switch (frames.deleteCurrent()) {
        case FrameSet::Deletion::LastDeleted:
            tell(this, text(kAllDeletedText));
            document_.dropPicture();
            redraw();
            break;
        case FrameSet::Deletion::Deleted:
            document_.showCurrentFrame();
            redraw();
            break;
        case FrameSet::Deletion::NothingToDelete:
        case FrameSet::Deletion::SlotEmpty:
            break;
    }
}

void OrvistaView::openFile() {
    // Live video stops before the dialog opens, even if the dialog is then cancelled.
    if (stopLiveVideo) {
        stopLiveVideo();
    }
    QString path = files_.openPath(window());
    if (!path.isEmpty()) {
        openPath(path);
    }
}

void OrvistaView::openPath(const QString& path) {
    // A file that opens goes onto the recent list through fileOpened; a failure is reported in a
    // warning. Either way the view is redrawn.
    if (document_.openBmp(path)) {
        emit fileOpened(path);
    } else {
        tell(this,
             QStringLiteral("Не удаётся открыть файл как рисунок BMP:\n%1")
                 .arg(QDir::toNativeSeparators(path)),
             QMessageBox::Ok, QMessageBox::Warning);
    }
    redraw();
}

void OrvistaView::savePictureAs() {
    if (!document_.picture()) {
        return;
    }
    // The picture is written to the chosen path; a write error is shown with its text.
    QString path = files_.savePath(nullptr, {});
    if (path.isEmpty()) {
        return;
    }
    WriteResult result = document_.savePicture(path);
    if (!result.ok) {
        tell(this, QStringLiteral("Файл не сохранён.\n%1").arg(result.error), QMessageBox::Ok,
             QMessageBox::Warning);
    }
    redraw();
}

void OrvistaView::saveAllFrames() {
    // Nothing is saved when no frame has been captured; frames that fail to write are listed one
    // per line in a single message.
    if (document_.frames().captured() == 0) {
        return;
    }
    QString path = files_.savePath(nullptr, text(kSeriesDialogTitle));
    if (path.isEmpty()) {
        return;
    }
    SeriesResult result = writeFrameSeries(document_.frames(), path);
    if (!result.failed.isEmpty()) {
        tell(this, QStringLiteral("Не все кадры сохранены.\n%1").arg(result.failed.join(QLatin1Char('\n'))),
             QMessageBox::Ok, QMessageBox::Warning);
    }
}

void OrvistaView::toggleSessionWindow() {
    if (sessionWindow_) {
        // An open session window is asked to close rather than being deleted; when there is none,
        // a capture opens it.
        sessionWindow_->requestClose();
    } else {
        captureIntoSession();
    }
}

void OrvistaView::captureIntoSession() {
    const Picture* shown = document_.picture();
    if (shown == nullptr) {
        return;
    }
    // The window is created on the first capture and sized for the picture shown at that moment.
    if (!sessionWindow_) {
        sessionWindow_ =
            new SessionWindow(messages_->handle(), this, sessionTimer ? sessionTimer() : nullptr);
        sessionWindow_->setWindowIcon(applicationIcon());
        sessionWindow_->show();
        sessionWindow_->setPictureSize(shown->width(), shown->height(), shown->bits());
    }
    // Open while the window exists: the closing message of a window closed just before may still be on
    // its way and would have cleared the flag.
    side_.sessionOpen = true;
    Picture* frame = sessionWindow_->picture();
    // A frame is added only when a session is set and the window's buffer matches the shown
    // picture in width, height and bits, so the pixelBytes() copy fits both buffers; on a mismatch
    // the window is only repainted.
    if (sessionWindow_->session().isSet() && frame != nullptr && frame->width() == shown->width() &&
        frame->height() == shown->height() && frame->bits() == shown->bits()) {
        std::memcpy(frame->pixels(), shown->pixels(), frame->pixelBytes());
        sessionWindow_->setCaptureTime(sessionClock());
        sessionWindow_->addFrame();
    }
    // Repainted at once rather than scheduled, after which focus goes back to the view.
    sessionWindow_->repaint();
    setFocus();
}

}  // namespace orvista
