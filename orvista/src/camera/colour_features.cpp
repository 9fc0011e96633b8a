/*
 * Reads the colour settings page for a camera. The white-balance and saturation inquiry words are
 * taken from the camera data record first, and the current values and states come from feature
 * reads after that. In the resulting slider list, saturation comes first with its own range. Each
 * further kColourSliders entry follows as a gain that shares the white-balance range and is read
 * only when white balance is present.
 */
#include "colour_features.h"

namespace orvista {

namespace {

// This bit of the white-balance inquiry word marks that the camera offers a one-shot ("once")
// balance.
constexpr std::uint32_t kOnOffBit = 1u << 26;

// A feature's value, when the camera gives it.
std::optional<std::uint32_t> valueOf(CameraSdk& sdk, const CameraDescriptor* camera, std::uint32_t feature) {
    std::uint32_t value = 0;
    // A failed read gives no value rather than 0.
    return sdk.getCameraFeature(camera, feature, value) ? std::optional(value) : std::nullopt;
}

}  // namespace

std::optional<ColourReading> readColourPage(CameraSdk& sdk, const CameraDescriptor* camera) {
    // A null camera or a failed record read leaves the whole page empty.
    const CameraDataRecord* record = camera != nullptr ? sdk.getCameraParams(camera) : nullptr;
    if (record == nullptr) {
        return std::nullopt;
    }
    // The record is overwritten by the next parameter read: the words are taken first.
    const std::uint32_t whiteBalanceWord = inquiryWord(*record, kWhiteBalanceFeature);
    // The saturation range is also taken from the record before any later call can overwrite it.
    const FeatureRange saturation = rangeOf(inquiryWord(*record, kColourSliders[0].id));
    ColourReading reading;
    reading.whiteBalance = rangeOf(whiteBalanceWord);
    reading.onceAvailable = (whiteBalanceWord & kOnOffBit) != 0;
    // The gain values are read before the automatic, once and saturation reads, but they are
    // placed after saturation in the final list.
    std::vector<FeatureReading> gains;
    for (std::size_t i = 1; i < kColourSliders.size(); ++i) {
        const std::uint32_t id = kColourSliders[i].id;
        gains.push_back({id, reading.whiteBalance,
                         reading.whiteBalance.present ? valueOf(sdk, camera, id) : std::nullopt,
                         std::nullopt});
    }
    // A library that leaves the result untouched reports the state passed in: off.
    std::uint32_t state = 0;
    // The automatic state is asked for only when the white-balance range offers it; otherwise
    // `automatic` keeps ColourReading's default.
    if (reading.whiteBalance.automaticAvailable && sdk.getAutoFeature(camera, kWhiteBalanceFeature, state)) {
        reading.automatic = state != 0;
    }
    // The state is reset to 0 for the once read, for the same reason as before the automatic read.
    state = 0;
    if (reading.onceAvailable && sdk.getOnOffFeature(camera, kWhiteBalanceFeature, state)) {
        reading.once = state != 0;
    }
    // Saturation goes first in the list even though it is read last.
    reading.sliders.push_back({kColourSliders[0].id, saturation,
                               saturation.present ? valueOf(sdk, camera, kColourSliders[0].id) : std::nullopt,
                               std::nullopt});
    reading.sliders.insert(reading.sliders.end(), gains.begin(), gains.end());
    return reading;
}

}  // namespace orvista
