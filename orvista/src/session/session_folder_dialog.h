// The dialog in which the operator names the session folder when the session information is confirmed:
// a save dialog without owner, filter or default extension, titled "Установите имя папки для файлов
// сессии". Its answer goes to createSessionFolder() (session_saving.h).
#pragma once

#include <QString>

namespace orvista::session {

inline constexpr const char* kSessionFolderDialogTitle = "Установите имя папки для файлов сессии";

// The full path the operator chose (its last part is the name typed), or an empty text on "Cancel".
QString askSessionFolderPath();

}  // namespace orvista::session
