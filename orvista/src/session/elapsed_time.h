// The time since a session's first frame, counted on the clock face: hours, minutes and seconds of the
// capture time less those of the start time with borrows, a day wrapping round once. Dates are not
// counted, so a session longer than a day starts again at 0.
#pragma once

#include <QTime>

#include "session/session_saving.h"

namespace orvista {

session::ElapsedTime elapsedBetween(const QTime& start, const QTime& capture);

}  // namespace orvista
