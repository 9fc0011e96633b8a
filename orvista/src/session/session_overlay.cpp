#include "session/session_overlay.h"

#include <QLocale>

#include "session/session_model.h"

namespace orvista {

QString sessionDateText(const QDateTime& captureTime) {
    return QLocale().toString(captureTime.date(), QLocale::ShortFormat);
}

QString sessionTimeText(int hours, int minutes, int seconds) {
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'));
}

QStringList overlayLines(const SessionModel& session) {
    const FrameRecord& frame = session.currentFrame();
    QTime taken = frame.captureTime.time();
    return {
        QStringLiteral("Дата и время захвата: %1 - %2")
            .arg(sessionDateText(frame.captureTime),
                 sessionTimeText(taken.hour(), taken.minute(), taken.second())),
        QStringLiteral("Время от начала захвата: %1")
            .arg(sessionTimeText(frame.elapsed.hours, frame.elapsed.minutes, frame.elapsed.seconds)),
        QStringLiteral("Комментарий: %1").arg(frame.comment),
        QStringLiteral("Номер кадра: %1").arg(session.current() + 1),
        QStringLiteral("Общее число кадров: %1").arg(session.frameCount()),
    };
}

}  // namespace orvista
