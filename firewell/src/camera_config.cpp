/*
 * Works out which model files describe the cameras. A set FIREWELL_CAMERAS variable decides on its
 * own; otherwise a cameras file in the runtime directory is read; otherwise the list is empty.
 * splitPathList and parseCamerasFile both use the local split helper, which keeps empty parts so
 * that each caller decides what to drop, and parseCamerasFile also trims each line. No failure
 * here is fatal: each one gives an empty list.
 */
#include "camera_config.h"

#include <cstdlib>

#include <sys/stat.h>

#include "modelfile/file_text.h"
#include "platform/runtime_dir.h"
#include "platform/trace.h"

namespace firewell {

namespace {

// Strips spaces, tabs and carriage returns from both ends, so lines ending in CRLF parse too. An
// all-blank line becomes empty; otherwise find_last_not_of finds a character, and the length is at
// least 1.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The parts of `text` between `separator`s.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Each pass takes the part before the separator just found and resumes after it. The part
    // after the last separator is added below, so "a::b" gives "a", "", "b", and an empty text
    // gives one empty part.
    for (std::size_t end = text.find(separator); end != std::string_view::npos;
         end = text.find(separator, start)) {
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

}  // namespace

std::vector<std::string> splitPathList(std::string_view value) {
    std::vector<std::string> paths;
    // Empty parts come from doubled, leading or trailing colons; ":a::b:" gives just "a" and "b".
    for (std::string_view part : split(value, ':')) {
        if (!part.empty()) {
            paths.emplace_back(part);
        }
    }
    return paths;
}

std::vector<std::string> parseCamerasFile(std::string_view text, const std::string& folder) {
    std::vector<std::string> paths;
    for (std::string_view line : split(text, '\n')) {
        line = trimmed(line);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        // A line starting with '/' is kept as it is; any other line is joined to folder, so
        // "x.model" in folder "/run/u" becomes "/run/u/x.model".
        paths.push_back(line.front() == '/' ? std::string(line) : folder + "/" + std::string(line));
    }
    return paths;
}

std::vector<std::string> configuredModelFiles() {
    // A set variable wins even when it is empty: an empty value gives no paths, and the cameras
    // file is then never looked at.
    if (const char* value = std::getenv(kCamerasVariable)) {
        return splitPathList(value);
    }
    std::string error;
    const auto runtime = platform::runtimeDirectory(&error);
    if (!runtime) {
        platform::trace("Firewell: no runtime directory for the cameras file: %s\n", error.c_str());
        return {};
    }
    const std::string path = *runtime + "/" + kCamerasFileName;
    struct stat info {};
    // A missing file quietly means no cameras, whereas the other failures are traced.
    if (::stat(path.c_str(), &info) != 0) {
        return {};  // no cameras file: no cameras
    }
    modelfile::FileText file = modelfile::readFileText(path, kMaxCamerasFileBytes, "a cameras file");
    if (!file.text) {
        platform::trace("Firewell: cameras file refused: %s\n", file.error.c_str());
        return {};
    }
    // Relative lines are resolved against the runtime directory, which is the folder that holds
    // the cameras file.
    return parseCamerasFile(*file.text, *runtime);
}

}  // namespace firewell
