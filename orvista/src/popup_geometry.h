// The popup picture windows' rules without pixels: the window size for a picture, where the zoomed
// picture lands in the client area, which part of the picture a zoom shows, and panning by dragging.
#pragma once

#include "geometry.h"

namespace orvista {

// The two roles of a popup window; the number is what its closing message carries.
enum class PopupRole { Session = 1, FullView = 2 };

// The window's rectangle, frame included: height min(h, 450), width in proportion, at most 600 wide
// (then the height follows the width); at x = 10 and y = 550 (session) or 80 (full view).
Edges popupWindowRect(int width, int height, PopupRole role);

inline constexpr int kMinPopupZoom = 1;
inline constexpr int kMaxPopupZoom = 5;

// The zoom, pan and placement of the picture in a popup window.
class PopupView {
public:
    void setPictureSize(Size picture);
    // Numeric-pad + and −: zoom 1 to 5; any key resets the pan.
    void zoomIn();
    void zoomOut();
    // Back to the picture's top left corner at the current zoom.
    void resetPan() { rezoom(); }
    // Places the zoomed picture in the client area: scrolling along an axis where it is larger, centred
    // along an axis where it is smaller.
    void place(Size client);
    // Drags from the last point to `point` (only along the axes that scroll), never past the picture.
    void dragTo(int x, int y);
    void setLastPoint(int x, int y);

    int zoom() const { return zoom_; }
    Size zoomedSize() const { return zoomed_; }
    Edges visible() const { return visible_; }
    bool scrollsAcross() const { return scrollsAcross_; }
    bool scrollsDown() const { return scrollsDown_; }
    int panX() const { return panX_; }
    int panY() const { return panY_; }
    // The part of the picture drawn over visible() at zoom 2 and above, as left, top, width, height in
    // picture pixels (Edges: left, top, left + width, top + height).
    Edges source() const;

private:
    void rezoom();

    Size picture_;
    int zoom_ = kMinPopupZoom;
    Size zoomed_;
    Edges visible_;
    bool scrollsAcross_ = false;
    bool scrollsDown_ = false;
    int panX_ = 0;
    int panY_ = 0;
    int lastX_ = 0;
    int lastY_ = 0;
};

}  // namespace orvista
