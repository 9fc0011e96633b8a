// The colour page's features: white balance as three gains (red, green and blue) that share the white
// balance's inquiry word, and saturation with a word of its own. Each slider sends its position when
// the mouse is released; the white balance's "Однократно" and "Автоматически" boxes only show what the
// camera reports.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "signal_features.h"

namespace orvista {

inline constexpr std::uint32_t kWhiteBalanceFeature = 0x80C;

// The sliders in the page's order: saturation, then the red, green and blue gains.
inline constexpr std::array<SignalFeature, 4> kColourSliders{{
    {0x814, "Насыщенность", false, false, false},
    {0x80D, "Красный", false, false, false},
    {0x80E, "Зеленый", false, false, false},
    {0x80F, "Синий", false, false, false},
}};

struct ColourReading {
    // In kColourSliders' order; the gains are present, and ranged, as the white balance's word says.
    std::vector<FeatureReading> sliders;
    FeatureRange whiteBalance;
    bool onceAvailable = false;     // the white balance's on/off switch (bit 26 of its word)
    std::optional<bool> automatic;  // the white balance's automatic mode, read when offered
    std::optional<bool> once;       // its on/off state, read when offered
    bool operator==(const ColourReading&) const = default;
};

// A refresh: the camera's parameters; with white balance the three gains, its automatic mode and its
// on/off state where offered; then saturation when present. Nothing when the parameters cannot be had.
std::optional<ColourReading> readColourPage(CameraSdk& sdk, const CameraDescriptor* camera);

}  // namespace orvista
