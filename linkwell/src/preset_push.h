// Sending a preset to the camera: which fields go out, as which feature, in which order, for an
// initialisation and for a preset load (the two orders differ), and the record changes that follow a
// preset.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "device_state.h"

namespace linkwell {

enum class PushPlan { Initialise, Load };

// One command of a push: command code, feature identifier, value.
struct PushCommand {
    std::uint8_t command;
    std::uint32_t identifier;
    std::uint32_t value;
};

// The commands that send preset `preset` of the working copy, in order. Fields of absent features are
// skipped, the format only goes out when the record lists several. Pure: reads the device's tables.
std::vector<PushCommand> presetPushCommands(DeviceState& device, int preset, PushPlan plan);

// Sends the commands one by one to device `index`; false at the first that fails (nothing after it is
// sent). `sent` is called after each command that succeeded.
template <typename AfterEach>
bool sendPush(int index, const std::vector<PushCommand>& commands, AfterEach sent);

// Applies preset `preset` of the working copy to the record and the scan area at initialisation:
// current format, that format's size and position, the scan area, and the shutter maximum := the
// height unless bit 29 of the shutter inquiry word says to keep it.
void applyPresetToRecord(DeviceState& device, int preset);

// Sets the shutter maximum (bits 0 to 11 of the shutter inquiry word) to the low 12 bits of `height`.
void setShutterMaximum(CameraDataRecord& record, std::uint32_t height);

// The format identifier of the camera, and the shutter's.
inline constexpr std::uint32_t kFormatId = 0x1FF;
inline constexpr std::uint32_t kShutterId = 0x81C;
inline constexpr std::uint32_t kShutterKeepFlag = 1u << 29;

// Sends one command, with the pause of the command channel; the value's low 16 bits travel.
bool sendValue(int index, std::uint8_t command, std::uint32_t identifier, std::uint32_t value);

template <typename AfterEach>
bool sendPush(int index, const std::vector<PushCommand>& commands, AfterEach sent) {
    for (const PushCommand& command : commands) {
        if (!sendValue(index, command.command, command.identifier, command.value)) {
            return false;
        }
        sent(command);
    }
    return true;
}

}  // namespace linkwell
