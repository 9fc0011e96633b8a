/*
 * Turns one stored preset into an ordered list of camera commands, and applies a preset's geometry
 * to the camera record. Each push table row names a preset field, the feature identifier and
 * command it goes out as, and the condition for sending it. appendSteps filters a table through
 * stepApplies and reads each value from the working copy, sending 0 for a field that cannot be
 * read. presetPushCommands chooses the basic table, or for the extended layout the initialise or
 * load table followed by four output commands. sendValue is the one send path, while
 * applyPresetToRecord only updates the record and the scan area.
 */
#include "preset_push.h"

#include <array>

#include "linkwell/linkwell.h"
#include "packets.h"

namespace linkwell {

namespace {

// Always sends unconditionally. IfPresent needs the feature's inquiry word to exist and mark the
// feature present. IfSeveralFormats needs at least two usable formats.
enum class PushWhen { Always, IfPresent, IfSeveralFormats };

// One row of a push table; the order of the rows is the order in which the camera receives the
// commands.
struct PushStep {
    PresetField field;
    std::uint32_t identifier;
    std::uint8_t command;
    PushWhen when;
};

using F = PresetField;
using W = PushWhen;

// The basic layout sends no colour, optics, trigger or output values: only gain, brightness,
// shutter, bits and format.
constexpr std::array kBasicPush = {
    PushStep{F::Gain, 0x820, kCmdSetValue, W::IfPresent},
    PushStep{F::Brightness, 0x800, kCmdSetValue, W::IfPresent},
    PushStep{F::Shutter, kShutterId, kCmdSetValue, W::IfPresent},
    PushStep{F::Bits, 0x3840, kCmdSetValue, W::Always},
    PushStep{F::Format, kFormatId, kCmdSetValue, W::IfSeveralFormats},
};

// Trigger mode goes out with the on/off command rather than the value command. The two command
// timing fields are sent whether or not any inquiry lists them.
constexpr std::array kExtendedInitialisePush = {
    PushStep{F::Gain, 0x820, kCmdSetValue, W::IfPresent},
    PushStep{F::Brightness, 0x800, kCmdSetValue, W::IfPresent},
    PushStep{F::Shutter, kShutterId, kCmdSetValue, W::IfPresent},
    PushStep{F::Sharpness, 0x808, kCmdSetValue, W::IfPresent},
    PushStep{F::AutoExposure, 0x804, kCmdSetValue, W::IfPresent},
    PushStep{F::Iris, 0x824, kCmdSetValue, W::IfPresent},
    PushStep{F::Bits, 0x3840, kCmdSetValue, W::Always},
    PushStep{F::Format, kFormatId, kCmdSetValue, W::IfSeveralFormats},
    PushStep{F::Pan, 0x884, kCmdSetValue, W::IfPresent},
    PushStep{F::Tilt, 0x888, kCmdSetValue, W::IfPresent},
    PushStep{F::FrameExposure, 0x810, kCmdSetValue, W::IfPresent},
    PushStep{F::TriggerMode, 0x830, kCmdSetOnOff, W::IfPresent},
    PushStep{F::CommandDelay, 0x1E50, kCmdSetValue, W::Always},
    PushStep{F::CommandExposure, 0x1E54, kCmdSetValue, W::Always},
};

// A load sends the frame exposure right after the shutter and leaves the trigger mode alone.
constexpr std::array kExtendedLoadPush = {
    PushStep{F::Gain, 0x820, kCmdSetValue, W::IfPresent},
    PushStep{F::Brightness, 0x800, kCmdSetValue, W::IfPresent},
    PushStep{F::Shutter, kShutterId, kCmdSetValue, W::IfPresent},
    PushStep{F::FrameExposure, 0x810, kCmdSetValue, W::IfPresent},
    PushStep{F::Sharpness, 0x808, kCmdSetValue, W::IfPresent},
    PushStep{F::AutoExposure, 0x804, kCmdSetValue, W::IfPresent},
    PushStep{F::Iris, 0x824, kCmdSetValue, W::IfPresent},
    PushStep{F::Bits, 0x3840, kCmdSetValue, W::Always},
    PushStep{F::Format, kFormatId, kCmdSetValue, W::IfSeveralFormats},
    PushStep{F::Pan, 0x884, kCmdSetValue, W::IfPresent},
    PushStep{F::Tilt, 0x888, kCmdSetValue, W::IfPresent},
    PushStep{F::CommandDelay, 0x1E50, kCmdSetValue, W::Always},
    PushStep{F::CommandExposure, 0x1E54, kCmdSetValue, W::Always},
};

// The four outputs close every extended push, each with its bit of uiStateComplete.
constexpr std::uint32_t kFirstOutputId = 0x1E00;
// Bit n of uiStateComplete goes out to identifier 0x1E00 + n, for n from 0 to 3.
constexpr int kOutputCount = 4;

// A null inquiry word counts as absent. The return after the switch is reached only by a value
// outside the three enumerators.
bool stepApplies(const PushStep& step, DeviceState& device) {
    switch (step.when) {
        case W::Always:
            return true;
        case W::IfSeveralFormats:
            return usableFormatCount(device.record) >= 2;
        case W::IfPresent: {
            const std::uint32_t* inquiry = featureInquiry(device.record, step.identifier);
            return inquiry != nullptr && featurePresent(*inquiry);
        }
    }
    return false;
}

// Commands are appended in table order, and a step that does not apply leaves no gap or
// placeholder.
template <std::size_t N>
void appendSteps(const std::array<PushStep, N>& steps, DeviceState& device, int preset,
                 std::vector<PushCommand>& commands) {
    for (const PushStep& step : steps) {
        if (stepApplies(step, device)) {
            std::uint32_t value =
                readPresetField(device.working(), device.layout(), preset, step.field).value_or(0);
            commands.push_back({step.command, step.identifier, value});
        }
    }
}

}  // namespace

// The basic layout returns early, without output commands. For the extended layout, outputs 0b0101
// send 1 to 0x1E00, 0 to 0x1E01, 1 to 0x1E02 and 0 to 0x1E03.
std::vector<PushCommand> presetPushCommands(DeviceState& device, int preset, PushPlan plan) {
    std::vector<PushCommand> commands;
    if (device.layout() == PresetLayout::Basic) {
        appendSteps(kBasicPush, device, preset, commands);
        return commands;
    }
    if (plan == PushPlan::Initialise) {
        appendSteps(kExtendedInitialisePush, device, preset, commands);
    } else {
        appendSteps(kExtendedLoadPush, device, preset, commands);
    }
    std::uint32_t outputs =
        readPresetField(device.working(), device.layout(), preset, F::uiStateComplete).value_or(0);
    for (int output = 0; output < kOutputCount; ++output) {
        commands.push_back(
            {kCmdSetValue, kFirstOutputId + static_cast<std::uint32_t>(output), (outputs >> output) & 1u});
    }
    return commands;
}

// A nonzero result from SendCommand counts as success. The index is passed as int8_t, and the last
// argument is always 0.
bool sendValue(int index, std::uint8_t command, std::uint32_t identifier, std::uint32_t value) {
    return SendCommand(static_cast<int8_t>(index), command, identifier, value, 0) != 0;
}

// Bits 12 to 31 of the inquiry word, the keep flag among them, are kept and bits 0 to 11 are
// replaced. Word 0x20000FFF with height 0x1E0 gives 0x200001E0, and height 0x1000 gives a maximum
// of 0.
void setShutterMaximum(CameraDataRecord& record, std::uint32_t height) {
    std::uint32_t* shutter = featureInquiry(record, kShutterId);
    *shutter = (*shutter & ~0xFFFu) | (height & 0xFFFu);
}

void applyPresetToRecord(DeviceState& device, int preset) {
    auto field = [&](PresetField f) {
        return readPresetField(device.working(), device.layout(), preset, f).value_or(0);
    };
    const std::uint32_t left = field(F::Left);
    const std::uint32_t top = field(F::Top);
    const std::uint32_t width = field(F::Width);
    const std::uint32_t height = field(F::Height);
    const std::uint32_t format = field(F::Format);
    CameraDataRecord& record = device.record;
    // The current format is stored even when it is out of range; only the write into the Formats
    // table is guarded.
    record.uCurrentFormat = format;
    if (format < LINKWELL_MAX_FORMATS) {
        FormatEntry& entry = record.Formats[format];
        entry.uHeight = height;
        entry.uWidth = width;
        // Left goes into the high 16 bits and top into the low 16 bits, so left 16 and top 8 give
        // 0x00100008.
        entry.uPosition = left << 16 | top;
    }
    // The shutter maximum follows the preset height only while bit 29 of the shutter inquiry word
    // is clear.
    if ((*featureInquiry(record, kShutterId) & kShutterKeepFlag) == 0) {
        setShutterMaximum(record, height);
    }
    device.scanArea = {left, top, width, height};
}

}  // namespace linkwell
