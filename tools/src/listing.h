// The camera list as 'list' prints it: aligned lines for people, or JSON for scripts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "camera_text.h"

namespace cameratool {

struct ListedCamera {
    std::string name;
    std::optional<Identity> identity;  // none when the camera did not answer
};

// A JSON string literal of the text (quotes, backslashes and control characters escaped; bytes of
// 0x80 and above passed through, as the names are UTF-8 or plain ASCII).
std::string jsonString(std::string_view text);

// [{"index": 0, "bus": "USB", "name": "...", "modelCode": "000a", "serial": 1021}, ...]; an unanswered
// identification gives null model code and serial.
std::string listJson(const std::vector<ListedCamera>& cameras);

// "0  USB        USB Colour LC130-0  model 000a  serial 00001021", one line per camera; "no camera" when
// there is none.
std::vector<std::string> listLines(const std::vector<ListedCamera>& cameras);

// The cameras that arrived and left between two lists. A camera is the same camera when its bus, model
// code and serial number are (its name may change as the USB cameras are renumbered), or, without an
// identification, when its name is.
struct CameraChanges {
    std::vector<ListedCamera> arrived;
    std::vector<ListedCamera> left;
};
CameraChanges compareLists(const std::vector<ListedCamera>& before, const std::vector<ListedCamera>& after);

// "USB Colour LC130-0 (USB, model 000a, serial 00001021)"
std::string cameraSummary(const ListedCamera& camera);

}  // namespace cameratool
