/*
 * Keeps the recent-file list in memory and mirrors it to its settings group. The constructor reads
 * File1 to File4 once. add and remove edit the list, then save rewrites all four keys and syncs
 * the settings.
 */
#include "recent_files.h"

#include <QSettings>

namespace orvista {

namespace {

const QString kGroup = QStringLiteral("Recent File List");

QString keyOf(int index) {
    // Keys are numbered from 1: index 0 becomes "File1".
    return QStringLiteral("File%1").arg(index + 1);
}

}  // namespace

RecentFiles::RecentFiles(QSettings& settings) : settings_(settings) {
    settings_.beginGroup(kGroup);
    for (int i = 0; i < kRecentFilesKept; ++i) {
        QString path = settings_.value(keyOf(i)).toString();
        // Empty entries and duplicates read from the settings are dropped, so the list may hold
        // fewer than four files.
        if (!path.isEmpty() && !files_.contains(path)) {
            files_ << path;
        }
    }
    settings_.endGroup();
}

void RecentFiles::add(QString path) {
    // Removing the path first means re-adding an entry moves it to the front instead of listing it
    // twice.
    files_.removeAll(path);
    files_.prepend(path);
    while (files_.size() > kRecentFilesKept) {
        files_.removeLast();
    }
    save();
}

void RecentFiles::remove(QString path) {
    files_.removeAll(path);
    save();
}

void RecentFiles::save() {
    settings_.beginGroup(kGroup);
    for (int i = 0; i < kRecentFilesKept; ++i) {
        if (i < files_.size()) {
            settings_.setValue(keyOf(i), files_[i]);
        } else {
            // Slots past the list's end are removed, so a shorter list leaves no stale keys
            // behind.
            settings_.remove(keyOf(i));
        }
    }
    settings_.endGroup();
    settings_.sync();
}

}  // namespace orvista
