/*
 * Decodes inquiry words from the camera's parameter record and turns page control events into
 * feature writes. readFeatures copies each requested inquiry word out of the record, then reads a
 * value or an automatic mode only where the word offers it. The on* functions use the feature
 * table's flags to decide whether an event sends a write, and apply() hands that write to the SDK.
 */
#include "signal_features.h"

#include <algorithm>
#include <cstdio>

namespace orvista {

namespace {

constexpr std::uint32_t kPresentBit = 1u << 31;
constexpr std::uint32_t kAutomaticBit = 1u << 25;
constexpr double kGammaStep = 0.05;

}  // namespace

const SignalFeature* signalFeature(std::uint32_t id) {
    auto found = std::find_if(kSignalFeatures.begin(), kSignalFeatures.end(),
                              [id](const SignalFeature& feature) { return feature.id == id; });
    return found != kSignalFeatures.end() ? &*found : nullptr;
}

FeatureRange rangeOf(std::uint32_t word) {
    // Example: 0x82064190 has bits 31 and 25 set, a minimum of (0x82064190 >> 12) & 0xFFF = 0x064
    // = 100, and a maximum of 0x190 = 400. It therefore reads as present, automatic available, 100
    // to 400.
    return {(word & kPresentBit) != 0, (word & kAutomaticBit) != 0, (word >> 12) & 0xFFF, word & 0xFFF};
}

std::uint32_t inquiryWord(const CameraDataRecord& record, std::uint32_t feature) {
    // Identifiers step by 4, so one that is not a multiple of 4 has no slot.
    if (feature % 4 != 0) {
        return 0;
    }
    if (feature >= 0x800 && feature <= 0x830) {
        // 0x800 to 0x830 map to slots 0 to 12; for example, gamma 0x818 reads slot 6.
        return record.uFeatureInquiry[(feature - 0x800) / 4];
    }
    if (feature >= 0x880 && feature <= 0x88C) {
        // 0x880 to 0x88C follow at slots 13 to 16; for example, 0x884 reads slot 14.
        return record.uFeatureInquiry[13 + (feature - 0x880) / 4];
    }
    return 0;
}

std::string valueText(const SignalFeature& feature, int position) {
    char buffer[32];
    if (feature.displayOnly) {
        return {};
    }
    if (feature.gammaText) {
        // For example, position 22 reads as "1.10".
        std::snprintf(buffer, sizeof(buffer), "%.2f", position * kGammaStep);
    } else {
        std::snprintf(buffer, sizeof(buffer), "%d", position);
    }
    return buffer;
}

std::vector<FeatureReading> readFeatures(CameraSdk& sdk, const CameraDescriptor* camera,
                                         std::span<const std::uint32_t> order) {
    // A null camera is treated as parameters that cannot be had.
    const CameraDataRecord* record = camera != nullptr ? sdk.getCameraParams(camera) : nullptr;
    if (record == nullptr) {
        return {};
    }
    // The record is the library's and is overwritten by the next parameter read: the words are taken first.
    std::vector<std::uint32_t> words(order.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        words[i] = inquiryWord(*record, order[i]);
    }
    std::vector<FeatureReading> readings;
    for (std::size_t i = 0; i < words.size(); ++i) {
        FeatureReading reading{order[i], rangeOf(words[i]), std::nullopt, std::nullopt};
        std::uint32_t value = 0;
        // A failed read leaves the value empty rather than 0. `value` is reused for the automatic
        // read below, which overwrites it.
        if (reading.range.present && sdk.getCameraFeature(camera, reading.id, value)) {
            reading.value = value;
        }
        // The automatic mode is read only when bit 25 offers it, independently of presence.
        if (reading.range.automaticAvailable && sdk.getAutoFeature(camera, reading.id, value)) {
            reading.automatic = value != 0;
        }
        readings.push_back(reading);
    }
    return readings;
}

std::vector<FeatureReading> readSignalPage(CameraSdk& sdk, const CameraDescriptor* camera) {
    return readFeatures(sdk, camera, kSignalRefreshOrder);
}

std::optional<FeatureWrite> onSliderRedrawn(const SignalFeature& feature, bool present, int position) {
    // Only features flagged to send while dragged act here, and only when present. Negative
    // positions are never sent.
    if (!feature.sentWhileDragged || !present || position < 0) {
        return std::nullopt;
    }
    return FeatureWrite{FeatureWrite::Kind::Value, feature.id, static_cast<std::uint32_t>(position)};
}

std::optional<FeatureWrite> onSliderReleased(const SignalFeature& feature, int position) {
    // The mirror of onSliderRedrawn: a feature sent while dragged is skipped here, so no feature
    // sends from both paths.
    if (feature.sentWhileDragged || feature.displayOnly || position < 0) {
        return std::nullopt;
    }
    return FeatureWrite{FeatureWrite::Kind::Value, feature.id, static_cast<std::uint32_t>(position)};
}

std::optional<FeatureWrite> onAutomaticClicked(const SignalFeature& feature, bool checked) {
    if (!feature.automaticSent) {
        return std::nullopt;
    }
    // The box's checked state is sent as 1 and unchecked as 0.
    return FeatureWrite{FeatureWrite::Kind::Automatic, feature.id, checked ? 1u : 0u};
}

void apply(CameraSdk& sdk, const CameraDescriptor* camera, const FeatureWrite& write) {
    // With no camera the write is dropped, and the SDK's result is not examined.
    if (camera == nullptr) {
        return;
    }
    if (write.kind == FeatureWrite::Kind::Automatic) {
        sdk.setAutoFeature(camera, write.id, write.value);
    } else {
        sdk.setCameraFeature(camera, write.id, write.value);
    }
}

}  // namespace orvista
