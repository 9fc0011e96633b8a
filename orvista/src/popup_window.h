// The popup picture window (the full-view window; the session window is the same class in its other
// role): a window of its own with its own copy of the picture, drawn stretched over the whole client
// area at zoom 1 and enlarged 2 to 5 times with panning by dragging. When it goes it tells its owner view
// by posting the closing message with its role.
#pragma once

#include <QWidget>
#include <memory>

#include "picture.h"
#include "platform/ipc/message_window.h"
#include "popup_geometry.h"

namespace orvista {

inline constexpr const char* kFullViewTitle = "Окно полного обзора";

class PopupWindow : public QWidget {
    Q_OBJECT

public:
    // A window of the given role and title whose closing is posted to `ownerView` (0: to nobody). It
    // starts at (0, 0), 10 × 10 pixels, and is ready from then on.
    PopupWindow(PopupRole role, const QString& title, platform::WindowHandle ownerView, QWidget* parent);
    ~PopupWindow() override;

    PopupRole role() const { return role_; }
    bool isReady() const { return ready_; }

    // Makes the window's picture for width × height at `bits` (8 or 24), keeps the zoom, resets the
    // pan and sizes and places the window for the picture. False when no picture could be made.
    bool setPictureSize(int width, int height, int bits);
    Picture* picture() { return picture_.get(); }
    // Copies the picture into the window's picture and repaints at once; a picture of another format
    // (a BMP file of another size opened) first gives the window a picture of that format and resizes it.
    void showPicture(const Picture& picture);

    const PopupView& layout() const { return layout_; }

    // The session role's additions: the view the window reports to, the zoom commands of its toolbar,
    // and what it paints over the picture.
    platform::WindowHandle ownerView() const { return ownerView_; }
    // Zoom + 1 up to 5, or − 1 down to 1, as the numeric-pad keys do.
    void stepZoom(bool in);

protected:
    // Paints over the picture drawn into `visible` before the bands around it; nothing by default.
    virtual void paintOverlay(QPainter& painter, const QRect& visible);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool adoptFormat(const PictureHeader& header);

    PopupRole role_;
    platform::WindowHandle ownerView_;
    bool ready_ = false;
    bool dragging_ = false;
    std::unique_ptr<Picture> picture_;
    PopupView layout_;
};

}  // namespace orvista
