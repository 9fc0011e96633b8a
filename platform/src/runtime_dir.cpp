/*
 * Finds and checks the per-user runtime directory: LINKWELL_RUNTIME_DIR if set, else linkwell
 * under XDG_RUNTIME_DIR, else /tmp/linkwell-<euid>. The directory is created with mode 0700 when
 * missing. It must then be a real directory owned by the effective user with no group or other
 * permission bits; otherwise the reason comes back as text. The device directory is devices
 * beneath it, unless LINKWELL_DEVICE_DIR names one, which is returned as given without these
 * checks.
 */
#include "platform/runtime_dir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string envOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return (value != nullptr && *value != '\0') ? std::string(value) : fallback;
}

}  // namespace

std::optional<std::string> ensurePrivateDirectory(const std::string& path) {
    // EEXIST is accepted so that an existing directory goes on to the checks below.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return "cannot create " + path + ": " + std::strerror(errno);
    }
    struct stat info {};
    // lstat does not follow a symlink, so a link placed at the path fails the directory test.
    if (::lstat(path.c_str(), &info) != 0) {
        return "cannot inspect " + path + ": " + std::strerror(errno);
    }
    if (!S_ISDIR(info.st_mode)) {
        return path + " is not a directory";
    }
    if (info.st_uid != ::geteuid()) {
        return path + " belongs to another user";
    }
    // Mode 0750 fails here and 0700 passes.
    if ((info.st_mode & 077) != 0) {
        return path + " is open to other users (mode must be 0700)";
    }
    return std::nullopt;
}

std::optional<std::string> runtimeDirectory(std::string* error) {
    std::string path = envOr("LINKWELL_RUNTIME_DIR", "");
    if (path.empty()) {
        std::string xdg = envOr("XDG_RUNTIME_DIR", "");
        // With euid 1000 and no XDG_RUNTIME_DIR, the path is /tmp/linkwell-1000.
        path = xdg.empty() ? "/tmp/linkwell-" + std::to_string(::geteuid()) : xdg + "/linkwell";
    }
    if (auto refusal = ensurePrivateDirectory(path)) {
        if (error != nullptr) {
            *error = *refusal;
        }
        return std::nullopt;
    }
    return path;
}

std::optional<std::string> deviceDirectory(std::string* error) {
    std::string explicitDir = envOr("LINKWELL_DEVICE_DIR", "");
    if (!explicitDir.empty()) {
        return explicitDir;
    }
    auto runtime = runtimeDirectory(error);
    if (!runtime) {
        return std::nullopt;
    }
    return *runtime + "/devices";
}

}  // namespace platform
