// Model files: the shipped models load, the small test model reads into the words the registers answer,
// and every rule of the format refuses a model that breaks it, naming the field.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "firewell_models.h"
#include "model.h"

namespace firewell {
namespace {

using test::json;

TEST(FirewellModel, ShippedModelsLoad) {
    struct Case {
        const char* file;
        const char* name;
        std::size_t formats;
        std::size_t format7Modes;
    };
    for (const Case& c : {Case{"colour-cf200.json", "IIDC Colour CF-200", 3, 1},
                          Case{"mono-mf130.json", "IIDC Mono MF-130", 3, 2}}) {
        SCOPED_TRACE(c.file);
        ModelResult result = loadModelFile(std::string(FIREWELL_MODEL_DIR) + "/" + c.file);
        ASSERT_TRUE(result.model) << result.error;
        EXPECT_EQ(result.model->name, c.name);
        EXPECT_EQ(result.model->formats.size(), c.formats);
        std::size_t format7 = 0;
        for (const FormatModel& format : result.model->formats) {
            format7 += format.isFormat7() ? 1 : 0;
        }
        EXPECT_EQ(format7, c.format7Modes);
    }
}

TEST(FirewellModel, ReadsIdentityFormatsAndFeatureWords) {
    const Model model = test::parsed(test::smallModel());
    EXPECT_EQ(model.modelCode, 0x0102);
    EXPECT_EQ(model.serial, 0x030405u);
    EXPECT_EQ(model.highestChannel(), 3u);
    ASSERT_EQ(model.formats.size(), 3u);
    EXPECT_EQ(model.currentFormat, 1u);
    const FormatModel& format7 = model.formats[0];
    EXPECT_TRUE(format7.isFormat7());
    EXPECT_EQ(format7.rateCode, 7u);  // 240 frames a second
    EXPECT_EQ(format7.maxWidth, 128u);
    EXPECT_EQ(format7.left, 8u);
    EXPECT_EQ(model.formats[2].transferBits, 16u);
    EXPECT_EQ(model.formats[2].pixelCode, 12u);
    // Inquiry words: presence bit 31, on/off bit 26, automatic bit 25, own flag bit 29, minimum, maximum.
    EXPECT_EQ(model.featureInquiry[0], 0x800000FFu);
    EXPECT_EQ(model.featureInquiry[3], 0xA20000FFu);
    EXPECT_EQ(model.featureInquiry[12], 0x84000001u);
    EXPECT_EQ(model.featureInquiry[1], 0u);
    EXPECT_EQ(model.featureControls[0], 128u);
    EXPECT_EQ(model.featureControls[3], 0x808080u);
    ASSERT_EQ(model.channels.size(), 1u);
    EXPECT_EQ(model.channels[0].currentFormat, 0u);
}

TEST(FirewellModel, RefusesModelsThatBreakTheRules) {
    struct Case {
        const char* what;
        std::function<void(json&)> change;
        const char* error;
    };
    const Case cases[] = {
        {"a USB name", [](json& m) { m["name"] = "usb camera"; }, "must not begin with \"USB\""},
        {"an unknown field", [](json& m) { m["colour"] = 1; }, "'colour' is not a field"},
        {"format-7 modes out of order", [](json& m) { m["formats"][0]["mode"] = 1; }, "order of their modes"},
        {"a format and mode twice", [](json& m) { m["formats"][2]["mode"] = 4; }, "repeats the format and mode"},
        {"a width off the unit", [](json& m) { m["formats"][0]["width"] = 60; }, "multiples of unitWidth"},
        {"an image beyond the sensor", [](json& m) { m["formats"][0]["left"] = 72; }, "within maxWidth"},
        {"a frame rate IIDC lacks", [](json& m) { m["formats"][1]["frameRate"] = 25; }, "formats[1].frameRate"},
        {"a sensor for a fixed format", [](json& m) { m["formats"][1]["maxWidth"] = 64; }, "only format 7"},
        {"16 output bits", [](json& m) { m["formats"][1]["outputBits"] = 16; }, "8 or 24"},
        {"a current format beyond the list", [](json& m) { m["currentFormat"] = 3; }, "'currentFormat' must be 0 to 2"},
        {"a value for an absent feature", [](json& m) { m["features"]["0x81C"] = 1; }, "features.0x81C' names no feature"},
        {"a switch the feature lacks", [](json& m) { m["features"]["0x800"] = json{{"value", 1}, {"on", true}}; },
         "has no on/off switch"},
        {"an inquiry for no feature", [](json& m) { m["featureInquiry"]["0x900"] = json::object(); }, "names no feature"},
        {"an own register among the IIDC ones", [](json& m) { m["registers"]["0x600"] = 1; }, "0x1000 to 0x7FFC"},
        {"the outputs as an own register", [](json& m) { m["registers"]["0x1E14"] = 1; }, "other than 0x1E14"},
        {"more channels than offered", [](json& m) { m["basicFunctionInquiry"] = 0; }, "at most 0 channels"},
        {"a channel register the model lacks", [](json& m) { m["memoryChannels"][0]["registers"]["0x1E54"] = 1; },
         "not one of the model's registers"},
        {"a serial beyond 24 bits", [](json& m) { m["serial"] = 0x1000000; }, "'serial' must be"},
        {"a malformed hex text", [](json& m) { m["modelCode"] = "0xZZ"; }, "'modelCode' must be"},
        {"a missing name", [](json& m) { m.erase("name"); }, "'name' is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json model = test::smallModel();
        c.change(model);
        const ModelResult result = parseModel(model.dump());
        EXPECT_FALSE(result.model);
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    }
}

TEST(FirewellModel, RefusesTextThatIsNoModel) {
    EXPECT_EQ(parseModel("{").error, "the model is not valid JSON");
    EXPECT_EQ(parseModel("[1]").error, "a model must be a JSON object");
    const ModelResult missing = loadModelFile("/nonexistent/model.json");
    EXPECT_FALSE(missing.model);
    EXPECT_EQ(missing.error, "cannot read /nonexistent/model.json");
}

}  // namespace
}  // namespace firewell
