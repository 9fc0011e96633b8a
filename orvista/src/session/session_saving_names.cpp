/*
 * Builds the subfolder and frame file names, and the check every name passes before anything is
 * written under it.
 */
#include "session/session_saving_names.h"

namespace orvista::session {

// Any value other than originals maps to "Готовые".
QString frameFolderName(FrameFolder folder) {
    return folder == FrameFolder::originals ? QStringLiteral("Исходные") : QStringLiteral("Готовые");
}

// Empty is refused too, since it would leave only the folder's own path.
bool isSafeFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

QString frameFileName(const QString& sessionName, int frameNumber, const QString& comment,
                      const ElapsedTime& elapsed) {
    // One pass over the pattern, so a "%1" in the operator's texts stays as typed.
    return QStringLiteral("%1_%2_%3_%4_%5_%6.bmp")
        .arg(sessionName, QString::number(frameNumber), comment, QString::number(elapsed.hours),
             QString::number(elapsed.minutes), QString::number(elapsed.seconds));
}

}  // namespace orvista::session
