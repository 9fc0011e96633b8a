// Camera models for the tests: a small, fast camera whose pictures are cheap to check, written to files
// when a test needs model files.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "camera_registers.h"
#include "model.h"

namespace firewell::test {

using nlohmann::json;

inline constexpr std::uint32_t kBase = iidc::kRegisterBase;

// A colour camera with three formats: format 7 mode 0 (64 x 32 of a 128 x 64 sensor, units 8 x 2), 32 x 16
// colour (format 0 mode 4, the current format) and 32 x 16 grey (format 0 mode 5), all at 240 frames a
// second; brightness (0x800, value 128), white balance with an automatic mode (0x80C), trigger with an
// on/off switch (0x830); channels 1 to 3, channel 1 given (format 7, brightness 100); two output lines,
// inputs 0x5; own registers 0x1E50 = 5 and 0x3820 = 0.
json smallModel();

// The model parsed; the test fails when it is refused.
Model parsed(const json& model);

// Writes the model into `folder` as `name` and returns its path.
std::string writeModel(const std::string& folder, const std::string& name, const json& model);

}  // namespace firewell::test
