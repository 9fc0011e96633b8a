// The synchronisation page's camera side: capture on command (present with the trigger feature) with its
// delay and exposure sliders, the signal level read but never offered, and the camera's signal lines as
// the signal word (0x1C14) and the output states (0x1E14) describe them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "signal_features.h"

namespace orvista {

inline constexpr std::uint32_t kSignalLevelFeature = 0x3820;
inline constexpr std::uint32_t kSignalInfoFeature = 0x1C14;
inline constexpr std::uint32_t kOutputStatesFeature = 0x1E14;
inline constexpr std::uint32_t kFirstOutputFeature = 0x1E00;
inline constexpr int kOutputCount = 4;
inline constexpr std::uint32_t kCommandSliderMaximum = 10000;  // milliseconds

// The delay and exposure of capture on command, each sending its position on release.
inline constexpr std::array<SignalFeature, 2> kCommandSliders{{
    {0x1E50, "Время задержки :", false, false, false},
    {0x1E54, "Время экспозиции:", false, false, false},
}};

struct SyncReading {
    // Delay and exposure, present (0 to 10000) when the camera has the trigger feature.
    std::vector<FeatureReading> commandSliders;
    bool triggerOn = false;           // capture on command is on
    std::uint32_t signalLevel = 255;  // as the camera reports it
    std::uint32_t signalWord = 0;     // 0x1C14
    std::uint32_t outputStates = 0;   // 0x1E14: bit k for output k
    bool operator==(const SyncReading&) const = default;
};

// A refresh: the camera's parameters; with the trigger the delay, the exposure and the trigger mode;
// the signal level's switch and value; the signal word and the output states. Nothing when the
// parameters cannot be had.
std::optional<SyncReading> readSyncPage(CameraSdk& sdk, const CameraDescriptor* camera);

// What the external-signal controls show for a signal word and the output states.
struct SignalLines {
    bool groupEnabled = false;                       // the word is not 0
    bool outputsLabelEnabled = false;                // bit 0 or bit 1
    std::array<bool, kOutputCount> outputEnabled{};  // output k: the low four bits, as a number, exceed k
    std::array<bool, kOutputCount> outputChecked{};  // output k: bit k of the output states
    bool inputsLabelEnabled = false;                 // any of bits 4 to 7
    bool operator==(const SignalLines&) const = default;
};
SignalLines signalLines(std::uint32_t signalWord, std::uint32_t outputStates);

// Output `output`'s box was clicked and is now `checked`.
FeatureWrite onOutputClicked(int output, bool checked);

}  // namespace orvista
