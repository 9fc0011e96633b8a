// The signal page's seven features: what each offers (from its inquiry word), how its value reads, and
// which requests the page's controls send. The page reads the features with readSignalPage().
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "camera_sdk.h"

namespace orvista {

struct SignalFeature {
    std::uint32_t id;
    const char* caption;
    bool automaticSent;     // clicking "Автоматически" switches the camera's automatic mode
    bool sentWhileDragged;  // the value goes out at every redraw of the slider, not on release
    bool gammaText;         // the value reads as position × 0.05 with two decimals
    // The slider only shows the camera's value: nothing is sent and the edit stays empty.
    bool displayOnly = false;
};

// In the page's order from top to bottom.
inline constexpr std::array<SignalFeature, 7> kSignalFeatures{{
    {0x820, "Усиление", true, false, false},
    {0x800, "Яркость", false, false, false},
    {0x804, "Контраст", false, false, false},
    {0x808, "Четкость", false, false, false},
    {0x818, "Гамма", false, false, true},
    {0x81C, "Электронный затвор", true, true, false},
    {0x810, "Кадровое накопление", false, false, false},
}};

// The order in which a refresh reads them.
inline constexpr std::array<std::uint32_t, 7> kSignalRefreshOrder{0x800, 0x804, 0x808, 0x818,
                                                                  0x820, 0x81C, 0x810};

const SignalFeature* signalFeature(std::uint32_t id);

// What an inquiry word says: present (bit 31), automatic mode available (bit 25), range (minimum in
// bits 12 to 23, maximum in bits 0 to 11).
struct FeatureRange {
    bool present = false;
    bool automaticAvailable = false;
    std::uint32_t minimum = 0;
    std::uint32_t maximum = 0;
    bool operator==(const FeatureRange&) const = default;
};
FeatureRange rangeOf(std::uint32_t inquiryWord);

// The record's inquiry word of a feature identifier (0x800 to 0x830 and 0x880 to 0x88C); 0 for others.
std::uint32_t inquiryWord(const CameraDataRecord& record, std::uint32_t feature);

// The value text of the feature's edit: decimal, or for gamma position × 0.05 as "%.2f"; empty for a
// display-only feature.
std::string valueText(const SignalFeature& feature, int position);

// One feature as a refresh found it. Value and automatic mode are read only when offered.
struct FeatureReading {
    std::uint32_t id = 0;
    FeatureRange range;
    std::optional<std::uint32_t> value;
    std::optional<bool> automatic;
    bool operator==(const FeatureReading&) const = default;
};

// A refresh of the features `order` names: the camera's parameters, then, in that order, each present
// feature's value and each automatic mode offered. Empty when the parameters cannot be had.
std::vector<FeatureReading> readFeatures(CameraSdk& sdk, const CameraDescriptor* camera,
                                         std::span<const std::uint32_t> order);
// The signal page's refresh: its features in refresh order.
std::vector<FeatureReading> readSignalPage(CameraSdk& sdk, const CameraDescriptor* camera);

// A request a control sends.
struct FeatureWrite {
    enum class Kind { Value, Automatic } kind = Kind::Value;
    std::uint32_t id = 0;
    std::uint32_t value = 0;
    bool operator==(const FeatureWrite&) const = default;
};

// The slider was redrawn at `position` (dragged, or set by a refresh): the shutter sends it.
std::optional<FeatureWrite> onSliderRedrawn(const SignalFeature& feature, bool present, int position);
// The mouse was released on the slider: every feature but the shutter (and the display-only ones) sends
// its position.
std::optional<FeatureWrite> onSliderReleased(const SignalFeature& feature, int position);
// "Автоматически" was clicked and is now `checked`: gain and shutter switch the automatic mode.
std::optional<FeatureWrite> onAutomaticClicked(const SignalFeature& feature, bool checked);

// Sends a write to the camera.
void apply(CameraSdk& sdk, const CameraDescriptor* camera, const FeatureWrite& write);

}  // namespace orvista
