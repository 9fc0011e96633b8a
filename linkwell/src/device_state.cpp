#include "device_state.h"

#include <algorithm>

#include "device_table.h"

namespace linkwell {

DeviceState& deviceState(int index) {
    // Never destroyed: read threads may still touch their device while the process exits.
    static auto* devices = new std::array<DeviceState, kMaxDevices>;
    return (*devices)[static_cast<std::size_t>(index)];
}

std::uint32_t usableFormatCount(const CameraDataRecord& record) {
    return std::min<std::uint32_t>(record.uFormatCount, LINKWELL_MAX_FORMATS);
}

std::uint32_t* featureInquiry(CameraDataRecord& record, std::uint32_t identifier) {
    auto index = featureInquiryIndex(identifier);
    return index ? &record.uFeatureInquiry[*index] : nullptr;
}

}  // namespace linkwell
