// Model files: the shipped models load, the small test model reads into the words the registers answer,
// and every rule of the format refuses a model that breaks it, naming the field.
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fifo_guard.h"
#include "firewell_models.h"
#include "model.h"
#include "test_support.h"

namespace firewell {
namespace {

using test::json;

// Loads each shipped file from FIREWELL_MODEL_DIR and counts its format-7 entries through
// isFormat7().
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
        // ASSERT returns from the whole test, not just this iteration, so a refused first file
        // leaves the second unchecked.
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
    // The highest channel comes from basicFunctionInquiry 0x3, giving 3. Setting it to 0 is
    // refused below with "at most 0 channels" because the model still lists one channel.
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
    // Entry 3 is 0x80C, since the index is (address - 0x800) / 4. Presence 0x80000000 | flag29
    // 0x20000000 | auto 0x02000000 | max 0xFF gives 0xA20000FF.
    EXPECT_EQ(model.featureInquiry[3], 0xA20000FFu);
    // Entry 12 is 0x830: presence | on/off 0x04000000 | maximum 1 gives 0x84000001.
    EXPECT_EQ(model.featureInquiry[12], 0x84000001u);
    // 0x804 has no inquiry entry in the model, so its word stays 0.
    EXPECT_EQ(model.featureInquiry[1], 0u);
    EXPECT_EQ(model.featureControls[0], 128u);
    // The value is given in the file as the string "0x808080" and read as a number.
    EXPECT_EQ(model.featureControls[3], 0x808080u);
    ASSERT_EQ(model.channels.size(), 1u);
    EXPECT_EQ(model.channels[0].currentFormat, 0u);
}

// Each case edits a fresh copy of the small model, so exactly one rule is broken. The error must
// start with the source name and contain the quoted fragment.
TEST(FirewellModel, RefusesModelsThatBreakTheRules) {
    struct Case {
        const char* what;
        std::function<void(json&)> change;
        const char* error;
    };
    // Worked cases: width 60 is not a multiple of unitWidth 8, and left 72 + width 64 = 136
    // exceeds maxWidth 128. 0x1000000 needs 25 bits, and 0x600 lies outside 0x1000 to 0x7FFC.
    const Case cases[] = {
        {"a USB name", [](json& m) { m["name"] = "usb camera"; }, "must not begin with \"USB\""},
        {"an unknown field", [](json& m) { m["colour"] = 1; }, "unknown field 'colour'"},
        {"format-7 modes out of order", [](json& m) { m["formats"][0]["mode"] = 1; }, "order of their modes"},
        {"a format and mode twice", [](json& m) { m["formats"][2]["mode"] = 4; },
         "repeats the format and mode"},
        {"a width off the unit", [](json& m) { m["formats"][0]["width"] = 60; }, "multiples of unitWidth"},
        {"an image beyond the sensor", [](json& m) { m["formats"][0]["left"] = 72; }, "within maxWidth"},
        {"a frame rate IIDC lacks", [](json& m) { m["formats"][1]["frameRate"] = 25; },
         "formats[1].frameRate"},
        {"a sensor for a fixed format", [](json& m) { m["formats"][1]["maxWidth"] = 64; }, "only format 7"},
        {"16 output bits", [](json& m) { m["formats"][1]["outputBits"] = 16; }, "8 or 24"},
        {"a current format beyond the list", [](json& m) { m["currentFormat"] = 3; },
         "'currentFormat' must be 0..2"},
        {"a value for an absent feature", [](json& m) { m["features"]["0x81C"] = 1; },
         "features.0x81C' names no feature"},
        {"a switch the feature lacks",
         [](json& m) {
             // The value is given in the object form with an "on" switch, but 0x800's inquiry
             // entry has no onOff, so it is refused.
             m["features"]["0x800"] = json{{"value", 1}, {"on", true}};
         },
         "has no on/off switch"},
        {"an inquiry for no feature", [](json& m) { m["featureInquiry"]["0x900"] = json::object(); },
         "names no feature"},
        {"an own register among the IIDC ones", [](json& m) { m["registers"]["0x600"] = 1; },
         "0x1000 to 0x7FFC"},
        {"the outputs as an own register", [](json& m) { m["registers"]["0x1E14"] = 1; },
         "other than 0x1E14"},
        {"more channels than offered", [](json& m) { m["basicFunctionInquiry"] = 0; }, "at most 0 channels"},
        {"a channel register the model lacks",
         [](json& m) { m["memoryChannels"][0]["registers"]["0x1E54"] = 1; },
         "not one of the model's registers"},
        {"a serial beyond 24 bits", [](json& m) { m["serial"] = 0x1000000; }, "'serial' must be"},
        {"a malformed hex text", [](json& m) { m["modelCode"] = "0xZZ"; }, "'modelCode' must be"},
        {"a missing name", [](json& m) { m.erase("name"); }, "'name' is missing"},
        {"a line break in the name", [](json& m) { m["name"] = "IIDC\ncamera"; },
         "field 'name' may not contain control characters"},
        {"a tab in a format name", [](json& m) { m["formats"][1]["name"] = "32\tx 16"; },
         "field 'formats[1].name' may not contain control characters"},
        {"a vendor with a control character", [](json& m) { m["vendor"] = "\x7F"; },
         "field 'vendor' may not contain control characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json model = test::smallModel();
        c.change(model);
        const ModelResult result = parseModel(model.dump(), "m.json");
        EXPECT_FALSE(result.model);
        // rfind with start position 0 only matches at the front, making this a starts-with check
        // on "m.json: ".
        EXPECT_EQ(result.error.rfind("m.json: ", 0), 0u) << result.error;
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    }
}

// Texts no model can be read from, each refused with an error naming the source and, where there is one,
// the field: the JSON text itself, numbers beyond what can be read, keys given twice.
TEST(FirewellModel, RefusesTextThatIsNoModel) {
    // dump() gives compact text without spaces, so `with` can match exact pieces such as
    // "\"width\":32" and replace their first occurrence. formats[0] has width 64, so that first
    // match is formats[1], which the expected error names. The first "{" is the outer object's
    // brace.
    const std::string model = test::smallModel().dump();
    auto with = [&](const std::string& from, const std::string& to) {
        std::string text = model;
        return text.replace(text.find(from), from.size(), to);
    };
    struct Case {
        const char* what;
        std::string text;
        std::string error;
    };
    for (const Case& c : {
             Case{"no JSON", "{", "m.json: not valid JSON: parse error at line 1, column 2"},
             Case{"no object", "[1]", "m.json: a model must be a JSON object"},
             Case{"a serial too large to read", with("\"serial\":\"0x030405\"", "\"serial\":1e400"),
                  "m.json: field 'serial' holds a number too large to read (1e400)"},
             Case{"a width too large to read", with("\"width\":32", "\"width\":-1e999"),
                  "m.json: field 'formats[1].width' holds a number too large to read (-1e999)"},
             Case{"the name twice", with("{", "{\"name\":\"Other\","), "m.json: field 'name' is given twice"},
             Case{"a register twice", with("\"0x1E50\":5", "\"0x1E50\":5,\"0x1E50\":6"),
                  "m.json: field 'registers.0x1E50' is given twice"},
         }) {
        SCOPED_TRACE(c.what);
        const ModelResult result = parseModel(c.text, "m.json");
        EXPECT_FALSE(result.model);
        // Only the expected prefix is compared, so the error may carry more detail after it.
        EXPECT_EQ(result.error.substr(0, c.error.size()), c.error);
    }
}

// Model files are read from regular files only, up to 1 MiB, and never waited on.
TEST(FirewellModel, RefusesFilesThatAreNoModelFile) {
    testsupport::TempDir dir;
    const std::string fifo = dir.file("fifo.json");
    // Opening a FIFO for reading can block until a writer appears; returnsWithoutAWriter checks
    // that loading returns anyway.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = dir.file("large.json");
    // A valid model followed by 1 MiB of spaces is still valid JSON, so only the size cap can
    // refuse it.
    std::ofstream(large) << test::smallModel().dump() << std::string(1024 * 1024, ' ');
    struct Case {
        const char* what;
        std::string path;
        std::string error;
    };
    for (const Case& c :
         {Case{"a missing file", "/nonexistent/model.json",
               "/nonexistent/model.json: cannot open: No such file or directory"},
          Case{"a FIFO", fifo, fifo + ": not a regular file"},
          Case{"a device", "/dev/zero", "/dev/zero: not a regular file"},
          Case{"a directory", dir.path(), dir.path() + ": not a regular file"},
          Case{"a file above the cap", large, large + ": larger than a model file can be (1 MiB)"}}) {
        SCOPED_TRACE(c.what);
        ModelResult result;
        EXPECT_TRUE(testsupport::returnsWithoutAWriter(c.path, [&] { result = loadModelFile(c.path); }));
        EXPECT_FALSE(result.model);
        EXPECT_EQ(result.error, c.error);
    }
}

}  // namespace
}  // namespace firewell
