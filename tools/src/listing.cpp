/*
 * Formats a camera list for output and compares two lists. listLines pads the columns so the lines
 * align, and listJson builds the JSON array by hand, with jsonString quoting each text. Both
 * number the cameras by their position in the vector. compareLists runs missingFrom in both
 * directions, and missingFrom matches cameras through sameCamera.
 */
#include "listing.h"

#include <algorithm>
#include <cstdio>

namespace cameratool {

namespace {

// When both cameras answered, they match on bus and identity, so a renumbered USB name still
// matches. If either has no identity, only the exact name counts.
bool sameCamera(const ListedCamera& a, const ListedCamera& b) {
    if (a.identity && b.identity) {
        return busName(a.name) == busName(b.name) && *a.identity == *b.identity;
    }
    return a.name == b.name;
}

// The cameras of `from` that `other` lacks.
std::vector<ListedCamera> missingFrom(const std::vector<ListedCamera>& from,
                                      const std::vector<ListedCamera>& other) {
    std::vector<ListedCamera> missing;
    for (const auto& camera : from) {
        // A linear scan for each camera, so the work grows with the product of the two list sizes.
        const bool found =
            std::any_of(other.begin(), other.end(), [&](const auto& o) { return sameCamera(camera, o); });
        if (!found) {
            missing.push_back(camera);
        }
    }
    return missing;
}

}  // namespace

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

std::string listJson(const std::vector<ListedCamera>& cameras) {
    std::string out = "[";
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        const ListedCamera& camera = cameras[i];
        // The first element opens on a new line and each later one after a comma, so no comma
        // trails; an empty list gives [].
        out += i == 0 ? "\n" : ",\n";
        out += "  {\"index\": " + std::to_string(i) + ", \"bus\": " + jsonString(busName(camera.name)) +
               ", \"name\": " + jsonString(camera.name) + ", \"modelCode\": ";
        out += camera.identity ? jsonString(modelCodeText(*camera.identity)) : "null";
        out += ", \"serial\": ";
        out += camera.identity ? std::to_string(camera.identity->serial) : "null";
        out += "}";
    }
    return out + (cameras.empty() ? "]" : "\n]");
}

std::vector<std::string> listLines(const std::vector<ListedCamera>& cameras) {
    if (cameras.empty()) {
        return {"no camera"};
    }
    std::size_t nameWidth = 0;
    for (const auto& camera : cameras) {
        nameWidth = std::max(nameWidth, camera.name.size());
    }
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        const ListedCamera& camera = cameras[i];
        std::string bus(busName(camera.name));
        // The bus is padded to 9 characters and the name to the longest name, so the model columns
        // start in one place.
        bus.resize(9, ' ');
        std::string name = camera.name;
        name.resize(nameWidth, ' ');
        std::string line = std::to_string(i) + "  " + bus + "  " + name + "  ";
        line += camera.identity
                    ? "model " + modelCodeText(*camera.identity) + "  serial " + serialText(*camera.identity)
                    : "no identification";
        lines.push_back(line);
    }
    return lines;
}

CameraChanges compareLists(const std::vector<ListedCamera>& before, const std::vector<ListedCamera>& after) {
    // Arrived holds the cameras of `after` absent from `before`; left holds the reverse.
    return {missingFrom(after, before), missingFrom(before, after)};
}

std::string cameraSummary(const ListedCamera& camera) {
    std::string text = camera.name + " (" + std::string(busName(camera.name));
    if (camera.identity) {
        text += ", model " + modelCodeText(*camera.identity) + ", serial " + serialText(*camera.identity);
    }
    return text + ")";
}

}  // namespace cameratool
