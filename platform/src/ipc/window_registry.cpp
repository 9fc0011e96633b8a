/*
 * Keeps one file per message window in the windows runtime directory, named after its handle and
 * holding an encoded WindowEntry. Handles come from a counter file under a file lock.
 * registerWindow creates the entry exclusively and moves on to a fresh handle when the name is
 * already taken. lookUp reads a single entry. findByNames scans all entries in handle order,
 * returns the first match whose process is alive, and deletes the entry and socket files of dead
 * processes it passes.
 */
#include "window_registry.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "ipc_files.h"
#include "platform/device_wire.h"
#include "platform/ipc/process.h"

namespace platform::registry {

namespace {

// A few rounds in case someone left an entry under a handle the counter hands out again (a counter file
// removed by hand); each round takes the next handle.
constexpr int kRegisterRounds = 16;

std::string entryName(WindowHandle window) {
    char name[16];
    // Handle 0x1a becomes "w0000001a", ten bytes with the NUL, which fits the buffer.
    std::snprintf(name, sizeof(name), "w%08x", window);
    return name;
}

std::optional<WindowHandle> handleFromEntryName(const char* name) {
    unsigned value = 0;
    int consumed = 0;
    // Requires exactly 'w', eight hex digits and the end of the name, and a nonzero value, so ".",
    // "..", "w1a" and "w0000001a.tmp" are all skipped.
    if (name[0] != 'w' || std::sscanf(name + 1, "%8x%n", &value, &consumed) != 1 || consumed != 8 ||
        name[9] != '\0' || value == 0) {
        return std::nullopt;
    }
    return static_cast<WindowHandle>(value);
}

// The next value of the handle counter (never 0).
std::optional<WindowHandle> nextHandle(const std::string& directory) {
    std::string path = directory + "/next-handle";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return std::nullopt;
    }
    // The lock makes the read, increment and write one step across processes, so two registrations
    // cannot get the same handle.
    ipcfiles::lockFile(fd);
    std::uint8_t bytes[4] = {};
    // A freshly created, empty counter file reads zero bytes and leaves the buffer zeroed, so the
    // first handle is 1.
    bool readable = ::pread(fd, bytes, sizeof(bytes), 0) >= 0;
    WindowHandle handle = getU32(bytes) + 1;
    // Wraps 0xFFFFFFFF + 1 to 1, because 0 means no window to every caller.
    if (handle == 0) {
        handle = 1;
    }
    putU32(bytes, handle);
    bool written = readable && ::pwrite(fd, bytes, sizeof(bytes), 0) == static_cast<ssize_t>(sizeof(bytes));
    ipcfiles::unlockFile(fd);
    ::close(fd);
    return written ? std::optional<WindowHandle>(handle) : std::nullopt;
}

std::optional<WindowEntry> readEntry(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return std::nullopt;
    }
    // The largest valid entry is an 8-byte header plus three texts, each a 4-byte length and at
    // most kMaxEntryText bytes. The extra byte lets an oversized file read one byte more, which
    // decoding then rejects as trailing data.
    std::vector<std::uint8_t> bytes(3 * (kMaxEntryText + 4) + 8 + 1);
    ssize_t length = ::read(fd, bytes.data(), bytes.size());
    ::close(fd);
    if (length < 0) {
        return std::nullopt;
    }
    bytes.resize(static_cast<std::size_t>(length));
    return decodeWindowEntry(bytes);
}

}  // namespace

std::optional<std::string> windowsDirectory() {
    return ipcfiles::ipcDirectory("windows", nullptr);
}

WindowHandle registerWindow(const WindowEntry& entry) {
    auto directory = windowsDirectory();
    if (!directory) {
        return 0;
    }
    std::vector<std::uint8_t> bytes = encodeWindowEntry(entry);
    for (int round = 0; round < kRegisterRounds; ++round) {
        auto handle = nextHandle(*directory);
        if (!handle) {
            return 0;
        }
        int fd = ipcfiles::createFileExclusive(*directory + "/" + entryName(*handle), bytes, 0, false);
        if (fd >= 0) {
            ::close(fd);
            return *handle;
        }
        // EEXIST means the handle is already taken, so the loop tries the next one; any other
        // error gives up.
        if (errno != EEXIST) {
            return 0;
        }
    }
    return 0;
}

void unregisterWindow(WindowHandle window) {
    if (auto directory = windowsDirectory()) {
        ::unlink((*directory + "/" + entryName(window)).c_str());
    }
}

std::optional<WindowEntry> lookUp(WindowHandle window) {
    auto directory = windowsDirectory();
    if (!directory || window == 0) {
        return std::nullopt;
    }
    return readEntry(*directory + "/" + entryName(window));
}

WindowHandle findByNames(const char* className, const char* windowName) {
    auto directory = windowsDirectory();
    if (!directory) {
        return 0;
    }
    std::vector<WindowHandle> handles;
    if (DIR* dir = ::opendir(directory->c_str())) {
        while (const dirent* item = ::readdir(dir)) {
            if (auto handle = handleFromEntryName(item->d_name)) {
                handles.push_back(*handle);
            }
        }
        ::closedir(dir);
    }
    // readdir returns names in no set order; sorting makes the lowest matching handle win.
    std::sort(handles.begin(), handles.end());
    for (WindowHandle handle : handles) {
        std::string path = *directory + "/" + entryName(handle);
        auto entry = readEntry(path);
        if (!entry || (className != nullptr && entry->className != className) ||
            (windowName != nullptr && entry->windowName != windowName)) {
            continue;
        }
        // An entry whose process is gone is deleted along with its socket file, and the scan
        // continues.
        if (processAlive(entry->pid)) {
            return handle;
        }
        ::unlink(path.c_str());  // left behind by a process that died
        ::unlink(entry->socketPath.c_str());
    }
    return 0;
}

}  // namespace platform::registry
