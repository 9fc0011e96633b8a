/*
 * A Qt window that owns its own copy of a picture and draws it through a PopupView. adoptFormat
 * creates the picture, sizes the window by popupWindowRect less the frame, and re-places the
 * layout. showPicture copies pixels in, adopting the new format first when the headers differ.
 * Painting stretches the whole picture over the client area at zoom 1; at other zooms it draws the
 * layout's source part over the visible area, then the overlay hook, then black bands around it.
 * Mouse and key events feed dragging and zooming into the layout, and the destructor posts the
 * closing message with the role to the owner view.
 */
#include "popup_window.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cstring>

#include "message_window.h"
#include "messages.h"
#include "picture_painting.h"

namespace orvista {

namespace {

QRect rectOf(const Edges& edges) {
    return QRect(edges.left, edges.top, edges.width(), edges.height());
}

}  // namespace

PopupWindow::PopupWindow(PopupRole role, const QString& title, platform::WindowHandle ownerView,
                         QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint),
      role_(role),
      ownerView_(ownerView) {
    setAttribute(Qt::WA_OpaquePaintEvent);  // the picture and its bands cover everything
    setWindowTitle(title);
    setGeometry(0, 0, 10, 10);
    ready_ = true;
}

PopupWindow::~PopupWindow() {
    ready_ = false;
    // The role travels in the message's last parameter, so the owner can tell which popup closed.
    postWindowMessage(ownerView_, kPopupClosedMessage, 0, static_cast<std::intptr_t>(role_));
}

bool PopupWindow::setPictureSize(int width, int height, int bits) {
    std::optional<PictureHeader> header = pictureHeaderFor(width, height, bits);
    // pictureHeaderFor may refuse the size or bits; the window then stays as it was and false is
    // returned.
    return header && adoptFormat(*header);
}

bool PopupWindow::adoptFormat(const PictureHeader& header) {
    // If creation fails, picture_ ends up empty and paintEvent fills the window black.
    picture_ = Picture::create(header);
    if (!picture_) {
        return false;
    }
    layout_.setPictureSize({header.width(), header.height()});
    Edges window = popupWindowRect(header.width(), header.height(), role_);
    // The rule gives the window's size with its frame; the frame is the window system's.
    QSize frame = frameGeometry().size() - geometry().size();
    setFixedSize(window.width() - frame.width(), window.height() - frame.height());
    move(window.left, window.top);
    // This runs after setFixedSize, so the layout sees the new client size.
    layout_.place({width(), height()});
    update();
    return true;
}

void PopupWindow::showPicture(const Picture& picture) {
    // The existing picture is reused when the headers match. If adopting the new format fails, the
    // frame is dropped without a copy.
    if ((!picture_ || picture_->header() != picture.header()) && !adoptFormat(picture.header())) {
        return;
    }
    // The copy length comes from picture_, whose header now equals the source's header.
    std::memcpy(picture_->pixels(), picture.pixels(), picture_->pixelBytes());
    // repaint draws at once instead of queueing a paint as update would.
    repaint();
}

void PopupWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!picture_) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    QRect visible = rectOf(layout_.visible());
    // At zoom 1 the picture is stretched over the whole client area whatever layout_.visible()
    // says. Widening visible to match leaves no bands.
    if (layout_.zoom() == kMinPopupZoom) {
        visible = rect();
        drawPicture(painter, visible, *picture_, QRect(0, 0, picture_->width(), picture_->height()));
    } else {
        drawPicture(painter, visible, *picture_, rectOf(layout_.source()));
    }
    paintOverlay(painter, visible);
    // The bands are the client area less the picture's rectangle; at zoom 1 there are none.
    QRegion bands = QRegion(rect()) - QRegion(visible);
    for (const QRect& band : bands) {
        painter.fillRect(band, Qt::black);
    }
}

void PopupWindow::resizeEvent(QResizeEvent*) {
    layout_.place({width(), height()});
    update();
}

void PopupWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        // Records the start point, so the first dragTo measures from the press.
        layout_.setLastPoint(event->position().toPoint().x(), event->position().toPoint().y());
        update();
    }
}

void PopupWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging_ = false;
    }
}

void PopupWindow::mouseMoveEvent(QMouseEvent* event) {
    QPoint point = event->position().toPoint();
    if (dragging_) {
        layout_.dragTo(point.x(), point.y());
        update();
    } else {
        layout_.setLastPoint(point.x(), point.y());
    }
}

void PopupWindow::keyPressEvent(QKeyEvent* event) {
    // Keys are ignored while dragging.
    if (dragging_) {
        return;
    }
    bool keypad = event->modifiers() & Qt::KeypadModifier;
    if (keypad && event->key() == Qt::Key_Plus) {
        layout_.zoomIn();
    } else if (keypad && event->key() == Qt::Key_Minus) {
        layout_.zoomOut();
    }
    // Every key that gets this far, zoom key or not, returns the pan to the top left and re-places
    // the picture for the new zoomed size.
    layout_.resetPan();
    layout_.place({width(), height()});
    update();
}

void PopupWindow::paintOverlay(QPainter&, const QRect&) {}

void PopupWindow::stepZoom(bool in) {
    if (in) {
        layout_.zoomIn();
    } else {
        layout_.zoomOut();
    }
    layout_.resetPan();
    // place has to follow the zoom because rezoom changes the zoomed size but not visible_ or the
    // scroll flags.
    layout_.place({width(), height()});
    update();
}

}  // namespace orvista
