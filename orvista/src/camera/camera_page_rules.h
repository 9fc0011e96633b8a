// The camera page's rules without widgets: the entries of the camera choice and which one shows the
// current camera, the mode choice of a camera data record, the firmware text, and which preset buttons
// the camera offers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "optiport/optiport.h"

namespace orvista {

inline constexpr const char* kNoDeviceText = "Device is not present";
inline constexpr int kPresetCount = 8;  // "Станд." and "A" to "G"

// "Цифровая камера N" for the listed camera N (from 0).
std::string cameraEntryText(std::size_t index);
// The camera choice is offered only between more than one camera.
bool cameraChoiceEnabled(std::size_t cameras);
// The entry of the camera whose name equals `current` exactly; 0 when none does.
std::size_t cameraEntryOf(const std::vector<std::string>& names, const std::string& current);

// The name of a descriptor or a format entry, read no further than its field.
std::string nameText(const char* text, std::size_t field);

// The mode (video format) choice: the record's format names in order, the current format selected (0
// with only one format, or when the record names none of its formats), offered only between more than
// one format.
struct ModeChoice {
    bool enabled = false;
    std::vector<std::string> names;
    int selected = 0;
    bool operator==(const ModeChoice&) const = default;
};
ModeChoice modeChoiceOf(const CameraDataRecord& record);

// The firmware version in lower-case hexadecimal without prefix.
std::string firmwareText(std::uint32_t version);

// The preset buttons for M = the highest preset the camera offers (low 4 bits of the basic-function
// inquiry word) and the current preset: the group, load, save, "Станд." and "A" need M above 0; "B" to
// "E" an index of at most M; "F" M above 5, "G" M above 6. The current preset is checked; saving is off
// while it is "Станд.".
struct PresetButtons {
    bool groupEnabled = false;  // the group, "Загрузить" and "Сохранить"
    bool saveEnabled = false;
    std::array<bool, kPresetCount> enabled{};
    int checked = 0;
    bool operator==(const PresetButtons&) const = default;
};
PresetButtons presetButtons(std::uint32_t basicFunctionInquiry, std::uint32_t currentPreset);
// Clicking a preset selects it; "Сохранить" is then enabled for "A" to "G", never for "Станд.".
bool saveEnabledFor(int preset);

}  // namespace orvista
