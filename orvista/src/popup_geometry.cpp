/*
 * Works out the popup window's rectangle for a picture and keeps a PopupView's zoom, placement and
 * pan. setPictureSize stores the picture's absolute size, and rezoom multiplies it by the zoom and
 * sets the pan back to zero. place then decides, axis by axis, whether the picture scrolls or is
 * centred, and clamps the pan. dragTo moves the pan by the pointer's travel since the last point,
 * and source divides the pan and the visible area by the zoom to get picture pixels. place must
 * follow every size or zoom change, because rezoom leaves visible_ and the scroll flags as they
 * were.
 */
#include "popup_geometry.h"

#include <algorithm>
#include <cstdlib>

namespace orvista {

namespace {

constexpr int kMaxPopupHeight = 450;
constexpr int kMaxPopupWidth = 600;
constexpr int kPopupX = 10;
constexpr int kSessionY = 550;
constexpr int kFullViewY = 80;

}  // namespace

Edges popupWindowRect(int width, int height, PopupRole role) {
    int y = role == PopupRole::Session ? kSessionY : kFullViewY;
    height = std::abs(height);
    // An empty or negative-width picture gives a zero-size rectangle at the role's corner.
    if (width <= 0 || height == 0) {
        return {kPopupX, y, kPopupX, y};
    }
    long long windowHeight = std::min(height, kMaxPopupHeight);
    // Example: 800 × 600 gives height 450 and width 800·450/600 = 600, which is within the limit.
    // 1200 × 300 gives width 1200, which is capped to 600, and the height then becomes
    // 300·600/1200 = 150. long long keeps width·height from overflowing.
    long long windowWidth = static_cast<long long>(width) * windowHeight / height;
    if (windowWidth > kMaxPopupWidth) {
        windowWidth = kMaxPopupWidth;
        windowHeight = static_cast<long long>(height) * kMaxPopupWidth / width;
    }
    return {kPopupX, y, kPopupX + static_cast<int>(windowWidth), y + static_cast<int>(windowHeight)};
}

void PopupView::setPictureSize(Size picture) {
    picture_ = {picture.width, std::abs(picture.height)};
    rezoom();
    visible_ = {};
}

void PopupView::rezoom() {
    zoomed_ = {zoom_ * picture_.width, zoom_ * picture_.height};
    panX_ = 0;
    panY_ = 0;
}

void PopupView::zoomIn() {
    zoom_ = std::min(zoom_ + 1, kMaxPopupZoom);
    rezoom();
}

void PopupView::zoomOut() {
    zoom_ = std::max(zoom_ - 1, kMinPopupZoom);
    rezoom();
}

void PopupView::place(Size client) {
    scrollsAcross_ = client.width < zoomed_.width;
    scrollsDown_ = client.height < zoomed_.height;
    // Centring example: with a client 500 wide and a zoomed picture 300 wide, left is 100 and
    // right is 400.
    int left = scrollsAcross_ ? 0 : (client.width - zoomed_.width) / 2;
    int top = scrollsDown_ ? 0 : (client.height - zoomed_.height) / 2;
    int right = scrollsAcross_ ? client.width : left + zoomed_.width;
    int bottom = scrollsDown_ ? client.height : top + zoomed_.height;
    visible_ = {left, top, right, bottom};
    // A larger window may leave less to pan.
    panX_ = std::clamp(panX_, 0, std::max(0, zoomed_.width - visible_.right));
    panY_ = std::clamp(panY_, 0, std::max(0, zoomed_.height - visible_.bottom));
}

void PopupView::setLastPoint(int x, int y) {
    lastX_ = x;
    lastY_ = y;
}

void PopupView::dragTo(int x, int y) {
    if (scrollsAcross_) {
        // The pan moves against the pointer, so dragging 20 pixels to the right lowers panX_ by
        // 20. The upper bound keeps the last visible column inside the zoomed picture.
        panX_ = std::clamp(panX_ + (lastX_ - x), 0, std::max(0, zoomed_.width - visible_.right));
    }
    if (scrollsDown_) {
        panY_ = std::clamp(panY_ + (lastY_ - y), 0, std::max(0, zoomed_.height - visible_.bottom));
    }
    setLastPoint(x, y);
}

Edges PopupView::source() const {
    // This is integer division: at zoom 3 with panX_ 10, the source starts at picture column 3 and
    // spans the visible width / 3 columns, dropping any remainder.
    int left = panX_ / zoom_;
    int top = panY_ / zoom_;
    return {left, top, left + visible_.width() / zoom_, top + visible_.height() / zoom_};
}

}  // namespace orvista
