// The time since a session's first frame, counted on the clock face: hours, minutes and seconds of the
// capture time less those of the start time with borrows, a day wrapping round once. Dates are not
// counted, so a session longer than a day starts again at 0.
#pragma once

#include <QTime>

namespace orvista {

struct ElapsedTime {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    bool operator==(const ElapsedTime&) const = default;
};

ElapsedTime elapsedBetween(const QTime& start, const QTime& capture);

}  // namespace orvista
