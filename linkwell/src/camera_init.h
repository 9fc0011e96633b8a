// Opening a camera for use in this process: the preset push and the record changes that follow the
// current preset.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "device_state.h"

namespace linkwell {

// One command of the preset push: the preset field sent, the feature identifier it goes out as, the
// command code, and when it is sent.
enum class PushWhen { Always, IfPresent, IfSeveralFormats };
struct PushStep {
    PresetField field;
    std::uint32_t identifier;
    std::uint8_t command;
    PushWhen when;
    std::uint32_t presenceIdentifier;  // the feature whose inquiry word decides IfPresent
};

// The commands that push preset `preset` of the working copy to the camera, in order, with their
// values: identifier, value and command code. Pure; reads only the device's tables.
struct PushCommand {
    std::uint8_t command;
    std::uint32_t identifier;
    std::uint32_t value;
};
std::vector<PushCommand> presetPushCommands(DeviceState& device, int preset);

// Applies preset `preset` of the working copy to the record and the scan area: current format, that
// format's size and position, the scan area, and the shutter maximum (bits 0 to 11 of the shutter
// inquiry word) := the height, except when `honourShutterFlag` is set and bit 29 of that word says to
// keep the maximum as stored.
void applyPresetToRecord(DeviceState& device, int preset, bool honourShutterFlag);

// A SaveData block fit for use: its current preset index is 0 to 3 and that preset's format is one
// of the record's formats.
bool presetBlockUsable(DeviceState& device, std::span<const std::uint8_t> block);

}  // namespace linkwell
