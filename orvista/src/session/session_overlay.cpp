/*
 * Builds the overlay lines from whatever record sits in the current slot, in fixed top-to-bottom
 * order; the frame number is one-based, so slot 0 shows as 1, while the total is frameCount()
 * unchanged.
 */
#include "session/session_overlay.h"

#include "session/session_model.h"
#include "session/session_saving.h"

namespace orvista {

QStringList overlayLines(const SessionModel& session) {
    const FrameRecord& frame = session.currentFrame();
    return {
        QStringLiteral("Дата и время захвата: %1 - %2")
            .arg(session::captureDateText(frame.captureTime.date()),
                 session::captureTimeText(frame.captureTime.time())),
        QStringLiteral("Время от начала захвата: %1").arg(session::elapsedTimeText(frame.elapsed)),
        QStringLiteral("Комментарий: %1").arg(frame.comment),
        QStringLiteral("Номер кадра: %1").arg(session.current() + 1),
        QStringLiteral("Общее число кадров: %1").arg(session.frameCount()),
    };
}

}  // namespace orvista
