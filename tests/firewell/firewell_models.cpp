/*
 * Builds the small test camera as JSON, parses it through the same parseModel that reads model
 * files, and writes models to disk for tests that load them by path. Tests copy and edit the JSON
 * before parsing, so each rule can be broken on its own.
 */
#include "firewell_models.h"

#include <fstream>

#include <gtest/gtest.h>

namespace firewell::test {

json smallModel() {
    // Hex values are given as strings such as "0x0102", which the model format reads as numbers.
    return json::parse(R"({
      "name": "Test IIDC camera",
      "vendor": "Test vendor",
      "modelCode": "0x0102",
      "serial": "0x030405",
      "firmwareVersion": 7,
      "basicFunctionInquiry": "0x3",
      "inputStates": "0x05",
      "outputLines": 2,
      "formats": [
        {"name": "64 x 32 Format 7", "format": 7, "mode": 0, "frameRate": 240, "width": 64, "height": 32,
         "outputBits": 24, "maxWidth": 128, "maxHeight": 64, "unitWidth": 8, "unitHeight": 2, "left": 8, "top": 4},
        {"name": "32 x 16 RGB", "format": 0, "mode": 4, "frameRate": 240, "width": 32, "height": 16,
         "transferBits": 8, "outputBits": 24, "pixelCode": 1},
        {"name": "32 x 16 Mono", "format": 0, "mode": 5, "frameRate": 240, "width": 32, "height": 16,
         "transferBits": 16, "outputBits": 8, "pixelCode": 12}
      ],
      "currentFormat": 1,
      "featureInquiry": {
        "0x800": {"min": 0, "max": 255},
        "0x80C": {"min": 0, "max": 255, "auto": true, "flag29": true},
        "0x830": {"min": 0, "max": 1, "onOff": true}
      },
      "features": {"0x800": 128, "0x80C": "0x808080"},
      "registers": {"0x1E50": 5, "0x3820": 0},
      "memoryChannels": [{"currentFormat": 0, "features": {"0x800": 100}}]
    })");
}

// A refusal is recorded as a non-fatal failure carrying the parser's error, and a default Model is
// returned so the caller can go on.
Model parsed(const json& model) {
    ModelResult result = parseModel(model.dump(), "test.json");
    EXPECT_TRUE(result.model) << result.error;
    return result.model.value_or(Model{});
}

std::string writeModel(const std::string& folder, const std::string& name, const json& model) {
    const std::string path = folder + "/" + name;
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete when the path is returned; write errors are not checked.
    std::ofstream(path) << model.dump(2);
    return path;
}

}  // namespace firewell::test
