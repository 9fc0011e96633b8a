// The recent-file list: the last 4 files opened, newest first, kept in the settings under
// "Recent File List" as "File1" to "File4".
#pragma once

#include <QStringList>

class QSettings;

namespace orvista {

inline constexpr int kRecentFilesKept = 4;

class RecentFiles {
public:
    explicit RecentFiles(QSettings& settings);

    const QStringList& files() const { return files_; }
    // Puts the file first (once), keeps 4 and saves the list.
    // (By value: the path may be one of the list's own entries.)
    void add(QString path);
    void remove(QString path);

private:
    void save();

    QSettings& settings_;
    QStringList files_;
};

}  // namespace orvista
