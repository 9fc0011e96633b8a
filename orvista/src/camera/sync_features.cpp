/*
 * Reads the synchronisation page's camera state and decodes the signal word into which
 * external-signal controls are enabled. readSyncPage first tests the trigger feature's inquiry
 * word. Only with the trigger are the two command sliders given a 0 to 10000 range and read, and
 * the trigger's on/off state queried. The signal level, the signal word and the output states are
 * read in every case.
 */
#include "sync_features.h"

namespace orvista {

namespace {

constexpr std::uint32_t kOutputCountBits = 0xF;
constexpr std::uint32_t kOutputsLabelBits = 0x3;
constexpr std::uint32_t kInputBits = 0xF0;

}  // namespace

std::optional<SyncReading> readSyncPage(CameraSdk& sdk, const CameraDescriptor* camera) {
    const CameraDataRecord* record = camera != nullptr ? sdk.getCameraParams(camera) : nullptr;
    if (record == nullptr) {
        return std::nullopt;
    }
    // Only the present bit of the trigger's inquiry word decides whether capture on command is
    // offered.
    const bool trigger = rangeOf(inquiryWord(*record, OPTIPORT_FEATURE_TRIGGER_MODE)).present;
    SyncReading reading;
    for (const SignalFeature& slider : kCommandSliders) {
        // Without the trigger, each slider keeps an empty range and no value. There is still one
        // entry per slider, in kCommandSliders' order.
        FeatureReading sliderReading{slider.id, {}, std::nullopt, std::nullopt};
        std::uint32_t value = 0;
        if (trigger) {
            sliderReading.range = {true, false, 0, kCommandSliderMaximum};
            if (sdk.getCameraFeature(camera, slider.id, value)) {
                sliderReading.value = value;
            }
        }
        reading.commandSliders.push_back(sliderReading);
    }
    // Reads that leave the result untouched report the value passed in.
    std::uint32_t state = 0;
    if (trigger) {
        // A failed read counts as off.
        reading.triggerOn = sdk.getOnOffFeature(camera, OPTIPORT_FEATURE_TRIGGER_MODE, state) && state != 0;
    }
    state = 0;
    sdk.getOnOffFeature(camera, kSignalLevelFeature, state);  // the switch is read but never shown
    // These read straight into the result's fields. A read that leaves them untouched keeps the
    // defaults of 255, 0 and 0.
    sdk.getCameraFeature(camera, kSignalLevelFeature, reading.signalLevel);
    sdk.getCameraFeature(camera, kSignalInfoFeature, reading.signalWord);
    sdk.getCameraFeature(camera, kOutputStatesFeature, reading.outputStates);
    return reading;
}

SignalLines signalLines(std::uint32_t signalWord, std::uint32_t outputStates) {
    SignalLines lines;
    // Example: word 0x23 enables the group and the outputs label (bit 0 or 1). Its low four bits
    // are 3, which enables outputs 0 to 2 but not 3. Bit 5 enables the inputs label.
    lines.groupEnabled = signalWord != 0;
    lines.outputsLabelEnabled = (signalWord & kOutputsLabelBits) != 0;
    const std::uint32_t outputs = signalWord & kOutputCountBits;
    for (int k = 0; k < kOutputCount; ++k) {
        lines.outputEnabled[static_cast<std::size_t>(k)] = outputs > static_cast<std::uint32_t>(k);
        // For example, output states 0b0101 check outputs 0 and 2.
        lines.outputChecked[static_cast<std::size_t>(k)] = (outputStates >> k & 1u) != 0;
    }
    lines.inputsLabelEnabled = (signalWord & kInputBits) != 0;
    return lines;
}

FeatureWrite onOutputClicked(int output, bool checked) {
    // Output k writes feature 0x1E00 + k; for example, output 2 writes 0x1E02 with 1 when checked.
    // `output` is not range-checked.
    return {FeatureWrite::Kind::Value, kFirstOutputFeature + static_cast<std::uint32_t>(output),
            checked ? 1u : 0u};
}

}  // namespace orvista
