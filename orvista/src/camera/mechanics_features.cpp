/*
 * Refreshes the mechanics page by reading its six features, in the table's order, through the
 * shared feature reader.
 */
#include "mechanics_features.h"

namespace orvista {

std::vector<FeatureReading> readMechanicsPage(CameraSdk& sdk, const CameraDescriptor* camera) {
    std::array<std::uint32_t, kMechanicsFeatures.size()> order{};
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = kMechanicsFeatures[i].id;
    }
    return readFeatures(sdk, camera, order);
}

}  // namespace orvista
