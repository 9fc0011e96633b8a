// The session folder chosen in the folder dialog, made with its description file (see session_saving.h).
#include <QDir>
#include <QFileInfo>

#include "session/description_file.h"
#include "session/session_saving.h"
#include "session/session_saving_io.h"
#include "session/session_saving_names.h"

namespace orvista::session {

SessionFolderResult createSessionFolder(const QString& chosenPath, const SessionInformation& information) {
    QString path = QDir::cleanPath(chosenPath);
    QString name = QFileInfo(path).fileName();
    SessionFolderResult result;
    result.folder = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    if (!isSafeFileName(name)) {
        result.error = QDir::toNativeSeparators(path) + QStringLiteral(": недопустимое имя папки");
        return result;
    }
    if (!makeFolder(path)) {
        result.error = QDir::toNativeSeparators(path) + QStringLiteral(": не удалось создать папку");
        return result;
    }
    QByteArray text = descriptionText(information);
    WriteResult written =
        writeWholeFile(result.folder + name + QStringLiteral(".txt"), text.constData(), std::size_t(text.size()));
    result.descriptionWritten = written.ok;
    result.error = written.error;
    return result;
}

}  // namespace orvista::session
