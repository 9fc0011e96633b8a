// The five lines the session window paints over its picture: the current frame's capture date and
// time, the time since the session's first frame, its comment, its number and the number of frames.
// Dates and times read as in the information band of saved frames (session_saving.h).
#pragma once

#include <QStringList>

namespace orvista {

class SessionModel;

// The lines for the current frame of a session with at least one frame, top to bottom.
QStringList overlayLines(const SessionModel& session);

// Where the lines go: 10 pixels right of the visible rectangle's left edge, the first 10 pixels below
// its top and each next one 15 pixels lower.
inline constexpr int kOverlayLeft = 10;
inline constexpr int kOverlayTop = 10;
inline constexpr int kOverlayLineStep = 15;

}  // namespace orvista
