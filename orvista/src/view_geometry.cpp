/*
 * Computes, without touching pixels, where the view draws a picture and how zoom is tracked.
 * picturePlacement centres each axis on its own, bandsAround cuts the client area around that
 * placement, and viewDrawing chooses between 1:1 placement and a stretched target from the step
 * and fit flag that ZoomState keeps.
 */
#include "view_geometry.h"

namespace orvista {

namespace {

struct Span {
    int start = 0;
    int end = 0;
};

Span placeAlong(int picture, int client) {
    if (picture < client) {
        // A 640-pixel picture in an 800-pixel client starts at 81 and ends at 721; an equal or
        // wider picture starts at 0 and may run past the client.
        int start = (client - picture) / 2 + 1;
        return {start, start + picture};
    }
    return {0, picture};
}

}  // namespace

Edges picturePlacement(Size picture, Size client) {
    Span across = placeAlong(picture.width, client.width);
    Span down = placeAlong(picture.height, client.height);
    return {across.start, down.start, across.end, down.end};
}

std::array<Edges, 4> bandsAround(const Edges& placement, Size client) {
    return {{
        {0, 0, client.width, placement.top},
        {0, placement.top, placement.left, placement.bottom},
        {0, placement.bottom, client.width, client.height},
        {placement.right, placement.top, client.width, placement.bottom},
    }};
}

ViewDrawing viewDrawing(Size picture, Size client, int zoomStep, bool fit, bool live) {
    ViewDrawing drawing;
    if (live || zoomStep <= 0) {
        drawing.target = picturePlacement(picture, client);
        // At 1:1 the scroll range is the picture two pixels short in each direction.
        drawing.scrollSize = {picture.width - 2, picture.height - 2};
        return drawing;
    }
    Size target =
        fit ? client : Size{(zoomStep + 1) * picture.width - 2, (zoomStep + 1) * picture.height - 2};
    drawing.stretched = true;
    drawing.target = {0, 0, target.width, target.height};
    drawing.scrollSize = target;
    return drawing;
}

ZoomState::Result ZoomState::zoomIn() {
    if (fit_) {
        return Result::RefusedInFitMode;
    }
    if (step_ >= kMaxZoomStep) {
        return Result::Unchanged;
    }
    ++step_;
    return Result::Changed;
}

ZoomState::Result ZoomState::zoomOut() {
    if (fit_) {
        return Result::RefusedInFitMode;
    }
    if (step_ <= 0) {
        return Result::Unchanged;
    }
    --step_;
    return Result::Changed;
}

bool ZoomState::backToNormal(bool fullScreen) {
    if (step_ == 0 && !fit_ && !fullScreen) {
        return false;
    }
    step_ = 0;
    fit_ = false;
    // Everything is reset, and true comes back only in full-screen mode.
    return fullScreen;
}

}  // namespace orvista
