/*
 * Wraps Qt's folder creation and QSaveFile, so callers get a bool or a WriteResult carrying a
 * readable reason.
 */
#include "session/session_saving_io.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace orvista::session {

bool makeFolder(const QString& path) {
    // mkdir fails for a folder that already exists, so the isDir check turns that case into
    // success.
    return QDir().mkdir(path) || QFileInfo(path).isDir();
}

WriteResult writeWholeFile(const QString& path, const void* data, std::size_t size) {
    QSaveFile file(path);
    bool written =
        file.open(QIODevice::WriteOnly) &&
        file.write(static_cast<const char*>(data), static_cast<qint64>(size)) == static_cast<qint64>(size);
    if (written && file.commit()) {
        return {true, {}};
    }
    QString why = file.errorString();
    file.cancelWriting();
    return {false, QDir::toNativeSeparators(path) + QStringLiteral(": ") + why};
}

}  // namespace orvista::session
