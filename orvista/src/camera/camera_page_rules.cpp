/*
 * Pure rules that turn camera data into what the camera page's controls show: entry texts, the
 * camera and mode choices, the firmware text and the preset buttons.
 */
#include "camera_page_rules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace orvista {

std::string cameraEntryText(std::size_t index) {
    return "Цифровая камера " + std::to_string(index);
}

bool cameraChoiceEnabled(std::size_t cameras) {
    return cameras > 1;
}

std::size_t cameraEntryOf(const std::vector<std::string>& names, const std::string& current) {
    auto found = std::find(names.begin(), names.end(), current);
    // A name missing from the list, or an empty list, gives entry 0.
    return found != names.end() ? static_cast<std::size_t>(found - names.begin()) : 0;
}

std::string nameText(const char* text, std::size_t field) {
    // strnlen stops at the field's size, so a field filled without a terminating zero still gives
    // a bounded text.
    return {text, strnlen(text, field)};
}

ModeChoice modeChoiceOf(const CameraDataRecord& record) {
    ModeChoice choice;
    const std::uint32_t count =
        std::min<std::uint32_t>(record.uFormatCount, static_cast<std::uint32_t>(std::size(record.Formats)));
    for (std::uint32_t i = 0; i < count; ++i) {
        choice.names.push_back(nameText(record.Formats[i].szName, sizeof(record.Formats[i].szName)));
    }
    choice.enabled = count > 1;
    // With three formats and a current index of 5 the selection is 0; a single format disables the
    // choice and selects 0.
    choice.selected =
        count > 1 && record.uCurrentFormat < count ? static_cast<int>(record.uCurrentFormat) : 0;
    return choice;
}

std::string firmwareText(std::uint32_t version) {
    char buffer[16];
    // The version is written as lower-case hex without a prefix, so 0x1a2 gives "1a2".
    std::snprintf(buffer, sizeof(buffer), "%x", version);
    return buffer;
}

PresetButtons presetButtons(std::uint32_t basicFunctionInquiry, std::uint32_t currentPreset) {
    // The low four bits give the highest preset. With 4, buttons 0 to 4 are enabled and buttons 5
    // to 7 are not; with 0 the whole group is disabled.
    const int highest = static_cast<int>(basicFunctionInquiry & 0xF);
    PresetButtons buttons;
    buttons.groupEnabled = highest != 0;
    buttons.enabled[0] = buttons.enabled[1] = highest != 0;
    for (int preset = 2; preset <= 5; ++preset) {
        buttons.enabled[static_cast<std::size_t>(preset)] = preset <= highest;
    }
    buttons.enabled[6] = highest > 5;
    buttons.enabled[7] = highest > 6;
    // A preset at or beyond kPresetCount checks no button (−1).
    buttons.checked = currentPreset < kPresetCount ? static_cast<int>(currentPreset) : -1;
    buttons.saveEnabled = buttons.groupEnabled && saveEnabledFor(buttons.checked);
    return buttons;
}

bool saveEnabledFor(int preset) {
    // Neither preset 0 nor the no-preset value −1 can be saved.
    return preset > 0;
}

}  // namespace orvista
