// Reading the keys of a model file that describe what the camera keeps in its flash: formats,
// currentFormat, formatCountOverride, basicFunctionInquiry, featureInquiry, presets, currentPreset and
// savedPresetIndexOverride. Errors are raised as modelfile::ModelError.
#pragma once

#include "camsim/model.h"
#include "modelfile/json_fields.h"

namespace camsim {

// The model's firmware version must already be read: it selects the preset layout.
void readCameraData(const modelfile::json& object, Model& model);

}  // namespace camsim
