// The names a session save gives its folders and files, and the rule that keeps every file in its folder.
#pragma once

#include <QString>

#include "session/session_saving.h"

namespace orvista::session {

// The session folder's two subfolders: unprocessed frames, and the frames as finally saved.
enum class FrameFolder { originals, finished };
QString frameFolderName(FrameFolder folder);  // "Исходные", "Готовые"

// Whether `name` names a file inside its folder and nothing else: not empty, not "." or "..", without "/"
// (which would lead into another folder) and without NUL (which would cut the path short).
bool isSafeFileName(const QString& name);

// "<session name>_<frame number>_<comment>_<hours>_<minutes>_<seconds>.bmp", numbers without leading zeros.
QString frameFileName(const QString& sessionName, int frameNumber, const QString& comment,
                      const ElapsedTime& elapsed);

}  // namespace orvista::session
