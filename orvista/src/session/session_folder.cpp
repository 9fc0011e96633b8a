// The session folder chosen in the folder dialog, made with its description file (see session_saving.h).
#include <QDir>

#include "session/description_file.h"
#include "session/session_saving.h"
#include "session/session_saving_io.h"
#include "session/session_saving_names.h"

namespace orvista::session {

SessionFolderResult createSessionFolder(const QString& chosenPath, const SessionInformation& information) {
    QString path = chosenPath;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    SessionFolderResult result;
    if (!isSafeFileName(name)) {
        // "." or ".." would make the session's folder the chosen folder itself or its parent.
        result.error = QDir::toNativeSeparators(chosenPath) + QStringLiteral(": недопустимое имя папки");
        return result;
    }
    result.folder = path + QLatin1Char('/');
    if (!makeFolder(path)) {
        result.error = QDir::toNativeSeparators(path) + QStringLiteral(": не удалось создать папку");
        return result;
    }
    QByteArray text = descriptionText(information);
    WriteResult written = writeWholeFile(result.folder + name + QStringLiteral(".txt"), text.constData(),
                                         std::size_t(text.size()));
    result.descriptionWritten = written.ok;
    result.error = written.error;
    return result;
}

}  // namespace orvista::session
