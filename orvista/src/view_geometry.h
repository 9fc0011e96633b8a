// The image view's drawing rules without pixels: where the picture lands at 1:1 and the four bands
// around it, the enlarged sizes of the zoom steps, and the zoom state with its keys.
#pragma once

#include <array>

#include "geometry.h"

namespace orvista {

// 1:1 placement in a client area: a picture narrower (lower) than the client area is centred with
// left = (client − picture) / 2 + 1; a wider one starts at 0.
Edges picturePlacement(Size picture, Size client);

// The four bands around the placed picture that are filled with the background: the full-width band
// above, the band to the left, the full-width band below and the band to the right. Empty bands have no
// area.
std::array<Edges, 4> bandsAround(const Edges& placement, Size client);

inline constexpr int kMaxZoomStep = 3;

// What the view draws: the picture at 1:1 at `target`'s top left, or stretched over `target`; and the
// scroll range it gives the scroll bars.
struct ViewDrawing {
    bool stretched = false;
    Edges target;
    Size scrollSize;
};

// The drawing for a picture in a client area at the zoom step (0 to 3) and fit flag; live video always
// draws 1:1. Zoom step n > 0 draws (n + 1) times the picture, 2 pixels short; with the fit flag the
// picture is stretched to the client area instead.
ViewDrawing viewDrawing(Size picture, Size client, int zoomStep, bool fit, bool live);

// The view's zoom step and fit flag.
class ZoomState {
public:
    enum class Result { Changed, Unchanged, RefusedInFitMode };

    int step() const { return step_; }
    bool fit() const { return fit_; }

    // One step up to 4× (down to 1:1); refused while the fit flag is set.
    Result zoomIn();
    Result zoomOut();
    void toggleFit() { fit_ = !fit_; }
    // Live video draws 1:1 and forgets the step.
    void resetStep() { step_ = 0; }
    // Enter and Esc: back to 1:1 without fit when zoomed, fitted or in full-screen mode. True when
    // the frame should leave full-screen mode.
    bool backToNormal(bool fullScreen);

private:
    int step_ = 0;
    bool fit_ = false;
};

}  // namespace orvista
