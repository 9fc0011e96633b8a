/*
 * Builds the session description as one UTF-8 text from the name, the four fields and the
 * comments.
 */
#include "session/description_file.h"

#include <QStringList>

namespace orvista::session {

QByteArray descriptionText(const SessionInformation& information) {
    const QStringList lines = {
        QStringLiteral("Описание сессии: \n \n"),
        QStringLiteral("Название - ") + information.name + QStringLiteral(" \n"),
        QStringLiteral("Поле 1 - ") + information.field1 + QStringLiteral(" \n"),
        QStringLiteral("Поле 2 - ") + information.field2 + QStringLiteral(" \n"),
        QStringLiteral("Поле 3 - ") + information.field3 + QStringLiteral(" \n"),
        QStringLiteral("Поле 4 - ") + information.field4 + QStringLiteral(" \n"),
        QStringLiteral("Комментарии - ") + information.comments + QStringLiteral(" \n"),
    };
    // Each line carries its own "\n", so the lines are joined with nothing between them.
    QByteArray text = lines.join(QString()).toUtf8();
    // The replacement runs after encoding, so every LF, including one typed inside a field,
    // becomes CR LF.
    text.replace("\n", "\r\n");
    return text;
}

}  // namespace orvista::session
