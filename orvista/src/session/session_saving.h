// Saving a session: the session folder with its description file, and the session's frames as BMP files
// with an information band and a ruler band below the picture, written into the session folder's
// "Готовые" (and first, unprocessed, into "Исходные" when frame processing is on).
//
// The session window owns the frames and the session's state; these calls only read them. A frame to be
// processed is processed in a copy, so the frame held in the session stays as it was captured and a
// second save writes the same originals into "Исходные" again.
//
// Every file is written under a temporary name in its destination folder and renamed when complete: a
// save that fails (disk full, folder removed, no permission) leaves no half-written file under a final
// name. The session name and a frame's comment become parts of file names: a name that would leave its
// folder (a "/" or a NUL character in it, or "." or ".." as the whole name) is refused, and that frame
// is skipped; nothing is written outside the session folder.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <span>

#include "picture.h"

namespace orvista::session {

// The texts of the session information dialog.
struct SessionInformation {
    QString name;      // "Название"
    QString field1;    // "Поле 1"
    QString field2;    // "Поле 2"
    QString field3;    // "Поле 3"
    QString field4;    // "Поле 4"
    QString comments;  // "Комментарии"
};

// Time since the session's first frame.
struct ElapsedTime {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
};

// One frame of the session as saving reads it.
struct SessionFrame {
    // The frame's pixels in the session picture's layout: width × height × bits / 8 bytes, bottom-up
    // rows without padding. Null for an empty slot (nothing is written for it).
    const std::uint8_t* pixels = nullptr;
    QDateTime captureTime;  // local date and time the frame was taken
    ElapsedTime elapsed;
    QString comment;  // at most 49 characters
};

// The bands the session toolbar asks for.
struct BandChoice {
    bool information = true;  // the metadata overlay is on: the information band
    bool ruler = false;       // the ruler is on: the ruler band
    QString rulerScale;       // the ruler-scale edit's text (units per pixel; 0 when not a number)
    QString rulerUnit;        // the ruler-unit edit's text
};

// What every save of a session needs besides its frames.
struct SaveSettings {
    QString folder;         // the session folder, ending in "/"; empty when none was chosen
    QString sessionName;    // "Название"
    PictureHeader picture;  // the session picture's header: width, height, 8 or 24 bits
    BandChoice bands;
};

// The outcome of a save, for the window to report.
struct SaveResult {
    // No session folder: nothing was written. The window shows "Отсутствует информация о сессии" in a
    // box captioned "ВНИМАНИЕ!".
    bool noSessionFolder = false;
    QStringList written;  // the files written, in the order written
    QStringList skipped;  // "<file>: <why>" for each file that could not be written
    bool ok() const { return !noSessionFolder && skipped.isEmpty(); }
};

// The frame processing a save applies to the frames of "Готовые": Refinex's by default, another in
// tests. `enabled` is asked once per save; `process` works in place on width × height × bits / 8 bytes.
struct FrameProcessing {
    std::function<bool()> enabled;
    std::function<void(std::uint8_t* pixels, int width, int height, int bits)> process;
};
// GetProcessingStatus and ProcessFrame of librefinex.
FrameProcessing refinexProcessing();

// Saves the frames of slots 0 to frames.size() − 1: with processing on, first every frame unprocessed into
// "Исходные", then every frame processed into "Готовые"; otherwise every frame into "Готовые". Frame file
// names: "<session name>_<slot + 1>_<comment>_<hours>_<minutes>_<seconds>.bmp", replacing a file of that
// name. A frame whose file cannot be written is skipped; the others are still written.
SaveResult saveAllFrames(const SaveSettings& settings, std::span<const SessionFrame> frames,
                         const FrameProcessing& processing = refinexProcessing());

// Saves one frame (slot `slot`, zero-based) the same way: into "Исходные" first when processing is on,
// then into "Готовые". Interval capture saves each frame so.
SaveResult saveOneFrame(const SaveSettings& settings, const SessionFrame& frame, int slot,
                        const FrameProcessing& processing = refinexProcessing());

// The session folder for the path the operator chose in the folder dialog (its last part is the name
// typed): the folder is created (an existing one is fine; its parent must exist) and the description
// file "<name typed>.txt" is written into it (UTF-8, CR LF line ends). The folder is the session's
// folder whether or not the description could be written; the dialog's cancel keeps the old folder
// and does not come here. A name "." or ".." (the chosen folder itself or its parent) is refused: the
// folder is then empty, so that saving reports the missing session information.
struct SessionFolderResult {
    QString folder;  // the chosen path followed by "/"; empty when the name is refused
    bool descriptionWritten = false;
    QString error;  // why the folder or the description failed, for the operator
};
SessionFolderResult createSessionFolder(const QString& chosenPath, const SessionInformation& information);

// The texts the information band writes and the session window's overlay shows: the capture date
// ("17.12.2026"), the capture time ("9:59:50") and the elapsed time ("0:01:05").
QString captureDateText(const QDate& date);
QString captureTimeText(const QTime& time);
QString elapsedTimeText(const ElapsedTime& elapsed);

}  // namespace orvista::session
