// Which changes of the device directory count as device changes: real inotify events of a watched
// folder, read as the watcher reads them.
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

#include "device_watch.h"
#include "test_support.h"

namespace {

using testsupport::TempDir;

struct WatchCase {
    const char* name;
    std::function<void(const TempDir&)> change;
    bool concernsDevices;
};

class WatchedFolder : public testing::TestWithParam<WatchCase> {};

// A real inotify instance watches the temporary folder for entries created, deleted or moved in
// and out; IN_ONLYDIR makes the watch fail unless the path is a folder.
TEST_P(WatchedFolder, EventsOfEntriesOtherThanFoldersAreDeviceChanges) {
    TempDir folder;
    int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, folder.path().c_str(),
                                  IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_ONLYDIR),
              0);
    GetParam().change(folder);
    // The buffer is aligned for inotify_event so the records can be read in place; with
    // IN_NONBLOCK a change that made no events gives -1 at once instead of blocking.
    alignas(inotify_event) char events[4096];
    ssize_t length = ::read(watch, events, sizeof(events));
    ::close(watch);
    ASSERT_GT(length, 0) << "the change made events";
    // concernsDevices is given the raw batch and its length, as read from the watch.
    EXPECT_EQ(linkwell::concernsDevices(events, static_cast<std::size_t>(length)),
              GetParam().concernsDevices);
}

// Creates an empty file and closes it at once, making only the creation event the test needs.
void makeFile(const std::string& path) {
    ::close(::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
}

// Events about folders alone do not count, events about any other entry do, and a batch whose
// folder events come first still counts, so the events after the first are examined too.
INSTANTIATE_TEST_SUITE_P(
    Changes, WatchedFolder,
    testing::Values(WatchCase{"FolderMadeAndRemoved",
                              [](const TempDir& d) {
                                  ::mkdir(d.file(".plug").c_str(), 0700);
                                  ::rmdir(d.file(".plug").c_str());
                              },
                              false},
                    WatchCase{"EntryAppears", [](const TempDir& d) { makeFile(d.file("cam-0001")); }, true},
                    WatchCase{"EntryRemoved",
                              [](const TempDir& d) {
                                  // The file must exist before it can be removed, so this batch
                                  // holds a create and a delete for the same entry.
                                  makeFile(d.file("cam-0001"));
                                  ::unlink(d.file("cam-0001").c_str());
                              },
                              true},
                    WatchCase{"EntryMovedInFromAStagingFolderAfterFolderEvents",
                              [](const TempDir& d) {
                                  ::mkdir(d.file(".plug").c_str(), 0700);
                                  // Inotify does not watch into subfolders, so creating the file
                                  // inside .plug adds no event to the watched folder's batch.
                                  makeFile(d.file(".plug/s"));
                                  // The move into the watched folder arrives there as a moved-in
                                  // event for cam-0001.
                                  std::rename(d.file(".plug/s").c_str(), d.file("cam-0001").c_str());
                                  ::rmdir(d.file(".plug").c_str());
                              },
                              true}),
    [](const testing::TestParamInfo<WatchCase>& change) { return change.param.name; });

TEST(WatchedFolderEvents, TruncatedBatchConcernsNothing) {
    // One byte less than a single event header, so no whole event can be read from it.
    alignas(inotify_event) char events[sizeof(inotify_event) - 1] = {};
    EXPECT_FALSE(linkwell::concernsDevices(events, sizeof(events)));
    // An empty batch concerns nothing either.
    EXPECT_FALSE(linkwell::concernsDevices(events, 0));
}

}  // namespace
