/*
 * Subtracts two clock times field by field with borrows, wrapping hours by 24.
 */
#include "session/elapsed_time.h"

namespace orvista {

session::ElapsedTime elapsedBetween(const QTime& start, const QTime& capture) {
    // Example: start 23:59:50, capture 0:00:10. The seconds borrow (10 < 50), then the minutes (0
    // < 59 + 1), then the hours (0 < 23 + 1), which gives 0 − 23 − 1 + 24 = 0 hours, 0 − 59 − 1 +
    // 60 = 0 minutes and 10 − 50 + 60 = 20 seconds.
    int borrowSecond = capture.second() < start.second() ? 1 : 0;
    int borrowMinute = capture.minute() < start.minute() + borrowSecond ? 1 : 0;
    int borrowHour = capture.hour() < start.hour() + borrowMinute ? 1 : 0;
    return {capture.hour() - start.hour() - borrowMinute + 24 * borrowHour,
            capture.minute() - start.minute() - borrowSecond + 60 * borrowMinute,
            capture.second() - start.second() + 60 * borrowSecond};
}

}  // namespace orvista
