/*
 * Checks, saves and loads presets held in the device's working and flash copies of the preset
 * block. Byte 0 of a block holds the current preset number, and preset n takes presetSize bytes
 * starting at 2 + n·size. saveParams builds the target preset in both copies and checks the flash
 * copy with presetBlockValid before writing it to the camera. loadParams reads flash, copies one
 * preset into the working copy, pushes it, then updates the scan area, the shutter maximum and a
 * shared flag. Both entry points return 1 on success and 0 otherwise.
 */
#include "presets.h"

#include <algorithm>

#include "device_state.h"
#include "device_table.h"
#include "entry_points.h"
#include "flash.h"
#include "linkwell/linkwell.h"
#include "platform/trace.h"
#include "preset_push.h"
#include "process_attach.h"
#include "shared_data.h"

namespace linkwell {

namespace {

using F = PresetField;

// A field whose value must lie in the range given by the inquiry word of inquiryId. With
// onlyWhenPresent, the check is skipped when that feature is absent.
struct RangeRule {
    PresetField field;
    std::uint32_t inquiryId;
    bool onlyWhenPresent;
};

// Stops at the first field out of range. Skipped rules count as holding, so a rule set whose
// features are all absent holds.
bool rulesHold(const CameraDataRecord& record, std::span<const std::uint8_t> block, PresetLayout layout,
               int preset, std::span<const RangeRule> rules) {
    for (const RangeRule& rule : rules) {
        auto index = featureInquiryIndex(rule.inquiryId);
        const std::uint32_t inquiry = record.uFeatureInquiry[*index];
        if (rule.onlyWhenPresent && !featurePresent(inquiry)) {
            continue;
        }
        if (!inRange(readPresetField(block, layout, preset, rule.field).value_or(0), inquiry)) {
            return false;
        }
    }
    return true;
}

// Shutter, brightness and gain are range-checked for every layout, whether or not the feature is
// present.
constexpr RangeRule kAlwaysChecked[] = {
    {F::Shutter, 0x81C, false}, {F::Brightness, 0x800, false}, {F::Gain, 0x820, false}};
// In the basic layout, colour fields are checked even when the feature is absent. Red, green and
// blue all share the range of inquiry word 0x80C.
constexpr RangeRule kBasicColour[] = {{F::Red, 0x80C, false},
                                      {F::Green, 0x80C, false},
                                      {F::Blue, 0x80C, false},
                                      {F::Gamma, 0x818, false},
                                      {F::Saturation, 0x814, false}};
// In the extended layout, the same colour checks apply only to features the camera reports
// present.
constexpr RangeRule kExtendedColour[] = {{F::Red, 0x80C, true},
                                         {F::Green, 0x80C, true},
                                         {F::Blue, 0x80C, true},
                                         {F::Gamma, 0x818, true},
                                         {F::Saturation, 0x814, true}};
constexpr RangeRule kExtendedOptics[] = {
    {F::FrameExposure, 0x810, true}, {F::Sharpness, 0x808, true}, {F::Iris, 0x824, true}};

// A field that cannot be read counts as 0, and 0 is then range-checked like any other value.
std::uint32_t presetValue(std::span<const std::uint8_t> block, PresetLayout layout, int preset,
                          PresetField field) {
    return readPresetField(block, layout, preset, field).value_or(0);
}

}  // namespace

bool presetBlockValid(const CameraDataRecord& record, std::span<const std::uint8_t> block,
                      PresetLayout layout) {
    // The preset named in byte 0 must be below LINKWELL_PRESET_COUNT and no higher than the low 4
    // bits of uBasicFunctionInquiry.
    const int preset = block[0];
    if (preset >= LINKWELL_PRESET_COUNT ||
        static_cast<std::uint32_t>(preset) > (record.uBasicFunctionInquiry & 0xF)) {
        return false;
    }
    // Geometry is checked against the current format. An out-of-range format number is clamped to
    // the last table entry so that the read stays inside Formats.
    const FormatEntry& format =
        record.Formats[std::min<std::uint32_t>(record.uCurrentFormat, LINKWELL_MAX_FORMATS - 1)];
    // uMaxSize packs width into the high 16 bits and height into the low, so 0x05000400 means 1280
    // by 1024.
    const std::uint32_t maxWidth = format.uMaxSize >> 16;
    const std::uint32_t maxHeight = format.uMaxSize & 0xFFFF;
    auto value = [&](PresetField field) { return presetValue(block, layout, preset, field); };
    // Both the sums and the sizes alone must fit. With a maximum width of 1280, left 200 plus
    // width 1100 is 1300, so the check fails.
    if (value(F::Left) + value(F::Width) > maxWidth || value(F::Top) + value(F::Height) > maxHeight ||
        value(F::Width) > maxWidth || value(F::Height) > maxHeight) {
        return false;
    }
    if (!rulesHold(record, block, layout, preset, kAlwaysChecked)) {
        return false;
    }
    // The preset's format must index one of the usable formats.
    const bool formatKnown = value(F::Format) < usableFormatCount(record);
    if (layout == PresetLayout::Basic) {
        return rulesHold(record, block, layout, preset, kBasicColour) && formatKnown;
    }
    return rulesHold(record, block, layout, preset, kExtendedColour) && formatKnown &&
           rulesHold(record, block, layout, preset, kExtendedOptics);
}

// The flash copy receives the current preset with the scan area and current format written over
// its fields; the working copy receives the plain current preset. Byte 0 of both copies becomes
// the target. Validation runs afterwards, so a failed check leaves both in-memory copies changed
// and nothing is written to flash.
std::int32_t saveParams(const char* szCameraName, uint32_t uPreset) {
    auto index = deviceIndexOfName(szCameraName);
    if (!index || uPreset >= LINKWELL_PRESET_COUNT) {
        return 0;
    }
    DeviceState& device = deviceState(*index);
    const PresetLayout layout = device.layout();
    const int current = device.currentPreset();
    const int target = static_cast<int>(uPreset);
    const std::size_t size = presetSize(layout);
    // Preset n starts at 2 + n·size; with size 40, preset 3 takes bytes 122 to 161.
    auto presetBytes = [&](std::span<std::uint8_t> block, int preset) {
        return block.subspan(2 + static_cast<std::size_t>(preset) * size, size);
    };
    // Copy the current preset first: the target may be the current one itself.
    auto working = device.working();
    auto flash = device.flash();
    std::vector<std::uint8_t> currentPreset(presetBytes(working, current).begin(),
                                            presetBytes(working, current).end());
    std::copy(currentPreset.begin(), currentPreset.end(), presetBytes(flash, target).begin());
    const ScanArea& area = device.scanArea;
    writePresetField(flash, layout, target, PresetField::Width, area.Width);
    writePresetField(flash, layout, target, PresetField::Height, area.Height);
    writePresetField(flash, layout, target, PresetField::Left, area.Left);
    writePresetField(flash, layout, target, PresetField::Top, area.Top);
    writePresetField(flash, layout, target, PresetField::Format, device.record.uCurrentFormat);
    std::copy(currentPreset.begin(), currentPreset.end(), presetBytes(working, target).begin());
    working[0] = static_cast<std::uint8_t>(target);
    flash[0] = static_cast<std::uint8_t>(target);
    if (!presetBlockValid(device.record, flash, layout)) {
        platform::trace("USBSaveParams: Validate Params failure. Exit. \r\n");
        return 0;
    }
    // The whole flash copy is written, every preset in it and not only the target.
    return writeFlash(*index, kPresetBlock, static_cast<std::uint32_t>(flash.size()), flash.data()) ? 1 : 0;
}

std::int32_t loadParams(const char* szCameraName, uint32_t uPreset) {
    auto index = deviceIndexOfName(szCameraName);
    if (!index || uPreset >= LINKWELL_PRESET_COUNT) {
        return 0;
    }
    DeviceState& device = deviceState(*index);
    auto flash = device.flash();
    if (!readFlash(*index, kPresetBlock, static_cast<std::uint32_t>(flash.size()), flash.data())) {
        return 0;
    }
    const int preset = static_cast<int>(uPreset);
    const std::size_t size = presetSize(device.layout());
    auto working = device.working();
    // Only the chosen preset is copied from flash into the working copy; the other presets in the
    // working copy keep their values.
    std::copy_n(flash.begin() + 2 + static_cast<long>(preset * size), size,
                working.begin() + 2 + static_cast<long>(preset * size));
    working[0] = static_cast<std::uint8_t>(preset);
    // The record's current format follows a format command only after that command succeeds. A
    // failed command ends the push with the earlier commands already applied and the scan area
    // unchanged.
    const bool pushed =
        sendPush(*index, presetPushCommands(device, preset, PushPlan::Load), [&](const PushCommand& sent) {
            if (sent.identifier == kFormatId) {
                device.record.uCurrentFormat = sent.value;
            }
        });
    if (!pushed) {
        return 0;
    }
    auto field = [&](PresetField f) {
        return readPresetField(working, device.layout(), preset, f).value_or(0);
    };
    device.scanArea = {field(PresetField::Left), field(PresetField::Top), field(PresetField::Width),
                       field(PresetField::Height)};
    // Here the shutter maximum becomes the new height without the keep-flag test that
    // applyPresetToRecord makes.
    setShutterMaximum(device.record, device.scanArea.Height);
    // When shared data is available, the device's bReloadSaveData entry is set to 1; without it,
    // the load still reports success.
    if (SharedData* data = sharedData()) {
        storeShared(data->bReloadSaveData[*index], 1);
    }
    platform::trace("USBLoadParams succesfull\r\n");
    return 1;
}

}  // namespace linkwell
