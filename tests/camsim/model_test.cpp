// Reading model files: the catalogue, a complete model, and the errors of malformed ones.
#include "camsim/model.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "camsim/flash_content.h"
#include "camsim/simulator.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "camsim_requests.h"
#include "fifo_guard.h"

namespace camsim {
namespace {

using test::PrintTo;

// Every model file of the catalogue, by file name.
std::map<std::string, Model> catalogue() {
    // Loads every ".json" file in the model directory and keys it by file name alone, so the map
    // comes out sorted by name, whatever order the directory listing gives. A file that fails to
    // load is left out of the map, but its error is recorded in the calling test. The other files
    // still load and are checked.
    std::map<std::string, Model> models;
    for (const auto& entry : std::filesystem::directory_iterator(CAMSIM_MODEL_DIR)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        ModelResult loaded = loadModelFile(entry.path());
        // EXPECT rather than ASSERT: gtest's ASSERT macros can only return from a void function,
        // and this one returns the map, so a failure is recorded and the loop moves on.
        EXPECT_TRUE(loaded.model) << loaded.error;
        if (loaded.model) {
            models.emplace(entry.path().filename(), *loaded.model);
        }
    }
    return models;
}

// Bits of a feature inquiry word. Bit 31 marks the feature as present and bit 29 is the flag the
// catalogue test looks for. For example, "flag29": true with min 1 and max 4095 becomes 0xA0001FFF
// in the flash test: 0x80000000 + 0x20000000 + (1 << 12) + 0xFFF.
constexpr std::uint32_t kPresentBit = 1u << 31;
constexpr std::uint32_t kOwnFlagBit = 1u << 29;

// The pixel codes the library delivers a frame for, by transfer bits and output bits.
const std::map<std::pair<std::uint32_t, std::uint32_t>, std::set<std::uint32_t>> kDeliveredCodes = {
    {{8, 24}, {1, 10, 255}}, {{8, 8}, {1, 2}}, {{16, 24}, {200, 210}}, {{16, 8}, {12, 100, 110, 115}}};

// models[...] would insert an empty Model if the name were missing, so the two ASSERTs above stop
// the test before that can happen. front() on an empty format list would also be undefined.
TEST(ModelCatalogue, ColourAndMonoAreTheCamerasOfTheRunCommand) {
    std::map<std::string, Model> models = catalogue();
    ASSERT_EQ(models.count("colour.json"), 1u);
    ASSERT_EQ(models.count("mono.json"), 1u);
    EXPECT_EQ(models["colour.json"].formats.front().outputBits, 24u);
    EXPECT_EQ(models["mono.json"].formats.front().outputBits, 8u);
}

// Each model is a camera of its own that the library can use as it stands: the presence probe reads
// register 1, every format delivers frames, and every preset names a format and a scan area it allows.
TEST(ModelCatalogue, EveryModelIsAUsableCameraOfItsOwn) {
    // insert().second is false when two models yield the same flash file name. That would make two
    // simulated cameras share one flash file.
    std::set<std::string> flashFiles;
    for (const auto& [file, model] : catalogue()) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(flashFiles.insert(flashFileName(model)).second) << "model code and serial taken twice";
        EXPECT_EQ(model.registers.count(1), 1u);
        for (const VideoFormat& format : model.formats) {
            // Looks up the pair (transferBits, outputBits). ASSERT_NE ends the test on a pair
            // outside the table, before codes->second would dereference end().
            auto codes = kDeliveredCodes.find({format.transferBits, format.outputBits});
            ASSERT_NE(codes, kDeliveredCodes.end()) << format.name;
            EXPECT_EQ(codes->second.count(format.pixelCode), 1u) << format.name;
        }
        // Each preset's Format is an index into model.formats. ASSERT_LT checks it before
        // indexing, so a bad index fails the test instead of reading out of bounds.
        for (const PresetValues& preset : initialPresets(model)) {
            ASSERT_LT(preset.Format, model.formats.size());
            const VideoFormat& format = model.formats[preset.Format];
            // A partial format allows any scan area inside its maximum on its unit grid. The OR
            // tests left and width together. For a power-of-two unit such as 8, 16 | 1280 = 1296
            // is a multiple of 8 only because both values are.
            if (format.partial) {
                EXPECT_LE(preset.Left + preset.Width, format.maxWidth) << format.name;
                EXPECT_LE(preset.Top + preset.Height, format.maxHeight) << format.name;
                EXPECT_EQ((preset.Left | preset.Width) % format.unitWidth, 0) << format.name;
                EXPECT_EQ((preset.Top | preset.Height) % format.unitHeight, 0) << format.name;
            } else {
                EXPECT_EQ(preset.Width, format.width) << format.name;
                EXPECT_EQ(preset.Height, format.height) << format.name;
            }
        }
    }
}

// The catalogue holds a camera of every kind the library tells apart.
TEST(ModelCatalogue, CoversTheKindsOfCamera) {
    // Each set records which values occur across the whole catalogue. A std::set<bool> equals
    // {false, true} only when at least one model falls on each side.
    std::set<std::uint32_t> firmware;
    std::set<bool> severalFormats, partialFormats, brightnessPresent, shutterFlag, whiteBalanceFlag;
    for (const auto& [file, model] : catalogue()) {
        firmware.insert(model.firmwareVersion);
        severalFormats.insert(model.formats.size() > 1);
        for (const VideoFormat& format : model.formats) {
            partialFormats.insert(format.partial);
        }
        // A feature missing from featureInquiry reads as 0. It therefore counts as absent, and its
        // flag is never looked at.
        auto word = [&](std::uint16_t identifier) {
            auto at = model.featureInquiry.find(identifier);
            return at == model.featureInquiry.end() ? 0u : at->second;
        };
        brightnessPresent.insert((word(0x800) & kPresentBit) != 0);
        // The flag bit is counted only for a word whose present bit is set. A word that is absent
        // but has bit 29 set cannot satisfy the "with and without bit 29" check.
        if ((word(0x81C) & kPresentBit) != 0) {
            shutterFlag.insert((word(0x81C) & kOwnFlagBit) != 0);
        }
        if ((word(0x80C) & kPresentBit) != 0) {
            whiteBalanceFlag.insert((word(0x80C) & kOwnFlagBit) != 0);
        }
    }
    const std::set<bool> both = {false, true};
    const std::set<std::uint32_t> requiredFirmware = {1, 3, 5};
    // std::includes needs sorted ranges, which std::set gives. Firmware versions other than 1, 3
    // and 5 are allowed alongside them.
    EXPECT_TRUE(
        std::includes(firmware.begin(), firmware.end(), requiredFirmware.begin(), requiredFirmware.end()));
    EXPECT_EQ(severalFormats, both) << "one format and several";
    EXPECT_EQ(partialFormats, both) << "fixed and partial formats";
    EXPECT_EQ(brightnessPresent, both) << "a feature present and absent";
    EXPECT_EQ(shutterFlag, both) << "shutter word with and without bit 29";
    EXPECT_EQ(whiteBalanceFlag, both) << "white-balance word with and without bit 29";
}

// Numbers may be plain or "0x" strings, and map keys may be decimal or hex. "7688" is 0x1E08, and
// serial 16777215 is the largest 24-bit value. Each identificationBytes key is a start offset, and
// its array fills the bytes after it: "0xFE": [254, 255] sets bytes 0xFE and 0xFF.
TEST(ModelParsing, ReadsEveryFieldInNumberAndHexForms) {
    ModelResult parsed = parseModel(R"({
        "name": "Test camera",
        "modelCode": "0x0A13",
        "serial": 16777215,
        "firmwareVersion": "0xFFFFFFFF",
        "statusWord": 5,
        "inputSignals": "0xff",
        "registers": {"0x01": "0x0130", "32": 65535},
        "features": {"0x800": 128, "7688": "0x12345678"},
        "identificationBytes": {"0": [1, "0x02", 3], "0xFE": [254, 255]}
    })",
                                    "test.json");
    ASSERT_TRUE(parsed.model) << parsed.error;
    const Model& model = *parsed.model;
    EXPECT_EQ(model.name, "Test camera");
    EXPECT_EQ(model.modelCode, 0x0A13);
    EXPECT_EQ(model.serial, 0xFFFFFFu);
    EXPECT_EQ(model.firmwareVersion, 0xFFFFFFFFu);
    EXPECT_EQ(model.statusWord, 5u);
    EXPECT_EQ(model.inputSignals, 0xFF);
    EXPECT_EQ(model.registers, (std::map<std::uint8_t, std::uint16_t>{{1, 0x130}, {32, 0xFFFF}}));
    EXPECT_EQ(model.features, (std::map<std::uint16_t, std::uint32_t>{{0x800, 128}, {0x1E08, 0x12345678}}));
    EXPECT_EQ(model.identificationBytes,
              (std::map<std::uint8_t, std::uint8_t>{{0, 1}, {1, 2}, {2, 3}, {0xFE, 254}, {0xFF, 255}}));
}

// Covers the format, inquiry and preset sections that feed the camera's flash and registers,
// including values the parser fills in by itself.
TEST(ModelParsing, ReadsTheFlashContent) {
    ModelResult parsed = parseModel(R"({
        "name": "Flash camera", "modelCode": 1, "serial": 2, "firmwareVersion": 5,
        "formats": [
            {"name": "full", "width": 1280, "height": 1024, "transferBits": 16, "outputBits": 8,
             "pixelCode": "0x0C", "partial": true, "maxWidth": 1296, "maxHeight": 1040, "unitWidth": 8,
             "unitHeight": 2, "left": 16, "top": 16},
            {"name": "half", "width": 640, "height": 512, "transferBits": 8, "outputBits": 24, "pixelCode": 1,
             "partial": false, "left": 4, "top": 2}
        ],
        "currentFormat": 1,
        "formatCountOverride": 40,
        "basicFunctionInquiry": "0x3",
        "featureInquiry": {"0x800": "0x800000FF", "2076": {"min": 1, "max": 4095, "flag29": true},
                           "0x80C": {"present": false, "auto": true, "onOff": true}},
        "presets": [{"Width": 640, "Saturation": 255, "Tilt": 65535}, {"Gain": "0xFF"}],
        "currentPreset": 1,
        "savedPresetIndexOverride": 200,
        "frameRate": 1000,
        "informationBlock": [7, "0xFFFFFFFF"]
    })",
                                    "flash.json");
    ASSERT_TRUE(parsed.model) << parsed.error;
    const Model& model = *parsed.model;
    ASSERT_EQ(model.formats.size(), 2u);
    const VideoFormat& full = model.formats[0];
    EXPECT_EQ(full.name, "full");
    EXPECT_EQ(full.width, 1280);
    EXPECT_EQ(full.height, 1024);
    EXPECT_EQ(full.transferBits, 16u);
    EXPECT_EQ(full.outputBits, 8u);
    EXPECT_EQ(full.pixelCode, 12u);
    EXPECT_TRUE(full.partial);
    EXPECT_EQ(full.maxWidth, 1296);
    EXPECT_EQ(full.maxHeight, 1040);
    EXPECT_EQ(full.unitWidth, 8);
    EXPECT_EQ(full.unitHeight, 2);
    EXPECT_EQ(full.left, 16);
    EXPECT_EQ(full.top, 16);
    const VideoFormat& half = model.formats[1];
    EXPECT_FALSE(half.partial);
    // "half" is not partial and gives no maxima, so they default to left + width = 4 + 640 = 644
    // and top + height = 2 + 512 = 514. The units default to 1.
    EXPECT_EQ(half.maxWidth, 644) << "left + width when not given";
    EXPECT_EQ(half.maxHeight, 514);
    EXPECT_EQ(half.unitWidth, 1);
    EXPECT_EQ(half.unitHeight, 1);
    EXPECT_EQ(model.currentFormat, 1u);
    EXPECT_EQ(model.formatCountOverride, 40u);
    EXPECT_EQ(model.basicFunctionInquiry, 3u);
    // Object-form inquiry entries are packed into words. 0x81C: bits 31 and 29, min 1 at bit 12,
    // max 4095 in the low 12 bits, giving 0xA0001FFF. 0x80C: "present": false leaves bit 31 clear,
    // while "auto" and "onOff" set bits 25 and 26, giving 0x06000000.
    EXPECT_EQ(model.featureInquiry, (std::map<std::uint16_t, std::uint32_t>{
                                        {0x800, 0x800000FF}, {0x81C, 0xA0001FFF}, {0x80C, 0x06000000}}));
    ASSERT_EQ(model.presets.size(), 2u);
    // "first" starts from a default-constructed PresetValues. The whole-struct comparison
    // therefore also proves that every field the JSON leaves out keeps its default.
    PresetValues first;
    first.Width = 640;
    first.Saturation = 255;
    first.Tilt = 65535;
    EXPECT_EQ(model.presets[0], first);
    EXPECT_EQ(model.presets[1].Gain, 255);
    EXPECT_EQ(model.currentPreset, 1);
    // 200 is accepted even though only two presets exist. Judging by the malformed cases, the
    // override is checked only against the byte range 0..255.
    EXPECT_EQ(model.savedPresetIndexOverride, 200);
    EXPECT_EQ(model.frameRate, 1000u);
    EXPECT_EQ(model.informationBlock, (std::vector<std::uint32_t>{7, 0xFFFFFFFF}));
}

// Only the four required fields are given. Everything optional must come out empty, zero or
// nullopt, except the frame rate.
TEST(ModelParsing, OptionalFieldsDefaultToZeroAndEmpty) {
    ModelResult parsed =
        parseModel(R"({"name": "n", "modelCode": 1, "serial": 0, "firmwareVersion": 1})", "m.json");
    ASSERT_TRUE(parsed.model) << parsed.error;
    EXPECT_EQ(parsed.model->statusWord, 0u);
    EXPECT_EQ(parsed.model->inputSignals, 0);
    EXPECT_TRUE(parsed.model->registers.empty());
    EXPECT_TRUE(parsed.model->features.empty());
    EXPECT_TRUE(parsed.model->identificationBytes.empty());
    EXPECT_TRUE(parsed.model->formats.empty());
    EXPECT_EQ(parsed.model->currentFormat, 0u);
    EXPECT_EQ(parsed.model->formatCountOverride, std::nullopt);
    EXPECT_EQ(parsed.model->basicFunctionInquiry, std::nullopt);
    EXPECT_TRUE(parsed.model->featureInquiry.empty());
    EXPECT_TRUE(parsed.model->presets.empty());
    EXPECT_EQ(parsed.model->currentPreset, 0);
    EXPECT_EQ(parsed.model->savedPresetIndexOverride, std::nullopt);
    // An absent frame rate is not zero but kDefaultFrameRate. A rate of 0 is refused when given
    // explicitly.
    EXPECT_EQ(parsed.model->frameRate, kDefaultFrameRate);
    EXPECT_EQ(parsed.model->informationBlock, std::nullopt);
}

// Whether the members `text` ("key": value, ...) give `key` themselves, not inside a value.
bool givesKey(const std::string& text, const std::string& key) {
    // The match needs the colon right after the closing quote, as the helpers here write it.
    // "\"serial\" :" with a space would not be found.
    const std::string quoted = "\"" + key + "\":";
    int depth = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Only depth 0 counts. In "formats": [{"name": "f"}] the format's "name" sits at depth 2,
        // so it does not count as the model's own "name".
        if (depth == 0 && text.compare(at, quoted.size(), quoted) == 0) {
            return true;
        }
        // A quoted string is skipped whole to its closing quote, and the loop's ++at then steps
        // past that quote. Braces and brackets inside strings never change the depth.
        if (text[at] == '"') {
            at = text.find('"', at + 1);  // the test texts escape no quotes
            // An unterminated string ends the scan, and the key counts as not given.
            if (at == std::string::npos) {
                break;
            }
        } else if (text[at] == '{' || text[at] == '[') {
            ++depth;
        } else if (text[at] == '}' || text[at] == ']') {
            --depth;
        }
    }
    return false;
}

// The fields of `base` ("key": value) that `extra` does not give, then `extra`: an object's members with
// `extra` merged over them (a key given twice is an error of its own).
std::string mergedFields(const std::vector<std::pair<std::string, std::string>>& base,
                         const std::string& extra) {
    // A base field is kept only if extra does not give the same key at its top level. For example,
    // base name, modelCode, serial and firmwareVersion with extra "serial": 16777216 yields
    // "name": "n", "modelCode": 1, "firmwareVersion": 3, "serial": 16777216.
    std::string fields;
    for (const auto& [key, value] : base) {
        if (!givesKey(extra, key)) {
            fields += (fields.empty() ? "" : ", ") + ("\"" + key + "\": " + value);
        }
    }
    // Commas are placed only between non-empty parts, so an empty extra leaves just the base
    // fields. If extra gives a key twice, both copies pass through untouched, which is how the
    // duplicate-key cases reach the parser.
    return fields + (extra.empty() ? "" : (fields.empty() ? "" : ", ") + extra);
}

// A valid model with `extra` merged over its own fields.
std::string modelWith(const std::string& extra) {
    // The base model is firmware version 3. At that version the ExtendedSaturationAboveByte case
    // is refused only for its range, while the basic-layout case has to override firmwareVersion
    // to 1.
    return "{" +
           mergedFields({{"name", "\"n\""}, {"modelCode", "1"}, {"serial", "2"}, {"firmwareVersion", "3"}},
                        extra) +
           "}";
}

// A count of zero or less yields an empty string. The callers build counts one past a limit: "{}"
// plus 16 times ", {}" is 17 formats, and 64 times "0, " plus "0" is 65 words.
std::string repeated(const std::string& text, int count) {
    std::string all;
    for (int i = 0; i < count; ++i) {
        all += text;
    }
    return all;
}

// A valid model with one format whose fields are `fields` merged over a good one.
std::string formatWith(const std::string& fields) {
    // The format's fields are merged separately, and the whole "formats" array is passed to
    // modelWith as extra. The format's inner "name" stays at depth 2 there and does not displace
    // the model's name.
    return modelWith(R"("formats": [{)" +
                     mergedFields({{"name", "\"f\""},
                                   {"width", "640"},
                                   {"height", "480"},
                                   {"transferBits", "8"},
                                   {"outputBits", "8"},
                                   {"pixelCode", "1"}},
                                  fields) +
                     "}]");
}

// expectedError holds the message without the file prefix. The test adds "colour.json: " itself,
// and name becomes the test's name through test::caseName.
struct MalformedCase {
    const char* name;
    std::string text;
    std::string expectedError;
};

class MalformedModelTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedModelTest, IsRefusedNamingTheFileAndTheField) {
    // The file name passed here must come back as the error prefix, followed by ": " and the
    // field's own message.
    ModelResult parsed = parseModel(GetParam().text, "colour.json");
    EXPECT_FALSE(parsed.model);
    EXPECT_EQ(parsed.error, "colour.json: " + GetParam().expectedError);
}

// Several cases sit exactly one past a limit: serial 16777216, inputSignals 256, five presets, 65
// information words. "0x1234567890abcdef01" must fail on range rather than wrap to a small value.
// Identification bytes 3 to 7 are taken by the model code and serial, so "2": [0, 0] covers bytes
// 2 and 3 and collides. "0xFF": [1, 2] needs byte 256. "0x10": [1, 2] covers 16 and 17, which
// clashes with "17".
INSTANTIATE_TEST_SUITE_P(
    Documents, MalformedModelTest,
    ::testing::Values(
        MalformedCase{"Name", R"({"modelCode": 1, "serial": 2, "firmwareVersion": 3})",
                      "field 'name' is missing"},
        MalformedCase{"ModelCode", R"({"name": "n", "serial": 2, "firmwareVersion": 3})",
                      "field 'modelCode' is missing"},
        MalformedCase{"Serial", R"({"name": "n", "modelCode": 1, "firmwareVersion": 3})",
                      "field 'serial' is missing"},
        MalformedCase{"Firmware", R"({"name": "n", "modelCode": 1, "serial": 2})",
                      "field 'firmwareVersion' is missing"},
        MalformedCase{"NotAnObject", R"([1, 2, 3])", "a model must be a JSON object"},
        MalformedCase{"SerialAbove24Bits", modelWith(R"("serial": 16777216)"),
                      "field 'serial' must be 0..16777215"},
        MalformedCase{"SerialNegative", modelWith(R"("serial": -1)"), "field 'serial' must be 0..16777215"},
        MalformedCase{"SerialFraction", modelWith(R"("serial": 1.5)"), "field 'serial' must be 0..16777215"},
        MalformedCase{"SerialDecimalString", modelWith(R"("serial": "12")"),
                      "field 'serial' must be a number or a \"0x...\" string"},
        MalformedCase{"ModelCodeHexTooBig", modelWith(R"("modelCode": "0x10000")"),
                      "field 'modelCode' must be 0..65535"},
        MalformedCase{"ModelCodeHexWithoutDigits", modelWith(R"("modelCode": "0x")"),
                      "field 'modelCode' must be a number or a \"0x...\" string"},
        MalformedCase{"ModelCodeHexHugeSaturates", modelWith(R"("modelCode": "0x1234567890abcdef01")"),
                      "field 'modelCode' must be 0..65535"},
        MalformedCase{"FirmwareBoolean", modelWith(R"("firmwareVersion": true)"),
                      "field 'firmwareVersion' must be a number or a \"0x...\" string"},
        MalformedCase{"NameNotText", modelWith(R"("name": 7)"), "field 'name' must be a non-empty text"},
        MalformedCase{"NameEmpty", modelWith(R"("name": "")"), "field 'name' must be a non-empty text"},
        MalformedCase{"StatusAbove32Bits", modelWith(R"("statusWord": 4294967296)"),
                      "field 'statusWord' must be 0..4294967295"},
        MalformedCase{"InputSignalsAboveByte", modelWith(R"("inputSignals": 256)"),
                      "field 'inputSignals' must be 0..255"},
        MalformedCase{"UnknownField", modelWith(R"("serail": 1)"), "unknown field 'serail'"},
        MalformedCase{"RegistersNotObject", modelWith(R"("registers": [1, 2])"),
                      "field 'registers' must be an object"},
        MalformedCase{"RegisterNumberTooBig", modelWith(R"("registers": {"0x100": 1})"),
                      "field 'registers' has key '0x100': keys must be 0..255 (decimal or \"0x...\")"},
        MalformedCase{"RegisterNumberNotNumber", modelWith(R"("registers": {"one": 1})"),
                      "field 'registers' has key 'one': keys must be 0..255 (decimal or \"0x...\")"},
        MalformedCase{"RegisterValueTooBig", modelWith(R"("registers": {"0x01": "0x10000"})"),
                      "field 'registers.0x01' must be 0..65535"},
        MalformedCase{"RegisterGivenTwice", modelWith(R"("registers": {"1": 1, "0x01": 2})"),
                      "field 'registers' gives key 1 more than once"},
        MalformedCase{"FeatureIdentifierTooBig", modelWith(R"("features": {"0x10000": 1})"),
                      "field 'features' has key '0x10000': keys must be 0..65535 (decimal or \"0x...\")"},
        MalformedCase{"FeatureValueText", modelWith(R"("features": {"0x800": "bright"})"),
                      "field 'features.0x800' must be a number or a \"0x...\" string"},
        MalformedCase{"IdentificationNotArray", modelWith(R"("identificationBytes": {"8": 1})"),
                      "field 'identificationBytes.8' must be an array of bytes"},
        MalformedCase{"IdentificationOverModelCode", modelWith(R"("identificationBytes": {"2": [0, 0]})"),
                      "field 'identificationBytes.2' overlaps the model code and serial (bytes 3 to 7)"},
        MalformedCase{"IdentificationOverSerial", modelWith(R"("identificationBytes": {"7": [0]})"),
                      "field 'identificationBytes.7' overlaps the model code and serial (bytes 3 to 7)"},
        MalformedCase{
            "IdentificationPastTheEnd", modelWith(R"("identificationBytes": {"0xFF": [1, 2]})"),
            "field 'identificationBytes.0xFF' runs past the end of the identification memory (256 bytes)"},
        MalformedCase{"IdentificationEntriesOverlap",
                      modelWith(R"("identificationBytes": {"0x10": [1, 2], "17": [3]})"),
                      "field 'identificationBytes.17' overlaps another entry at byte 17"},
        MalformedCase{"IdentificationByteTooBig", modelWith(R"("identificationBytes": {"8": [256]})"),
                      "field 'identificationBytes.8' must be 0..255"},
        // The name, "-N" and a zero must fit the descriptor's 252-byte name text, or the camera can
        // never be opened.
        MalformedCase{"NameTooLongToOpen", modelWith("\"name\": \"" + std::string(250, 'n') + "\""),
                      "field 'name' must be at most 249 bytes"},
        MalformedCase{"NameWithZeroCharacter", modelWith(R"("name": "a\u0000b")"),
                      "field 'name' may not contain control characters"},
        MalformedCase{"NameWithLineBreak", modelWith(R"("name": "a\nb")"),
                      "field 'name' may not contain control characters"},
        MalformedCase{"NameWithTab", modelWith(R"("name": "a\tb")"),
                      "field 'name' may not contain control characters"},
        MalformedCase{"FormatNameWithLineBreak", formatWith(R"("name": "f\r")"),
                      "field 'formats[0].name' may not contain control characters"},
        MalformedCase{"SerialTooLargeToRead", modelWith(R"("serial": 1e400)"),
                      "field 'serial' holds a number too large to read (1e400)"},
        MalformedCase{"KeyGivenTwice", modelWith(R"("serial": 5, "serial": 5)"),
                      "field 'serial' is given twice"},
        MalformedCase{"RegisterKeyGivenTwice", modelWith(R"("registers": {"0x01": 1, "0x01": 2})"),
                      "field 'registers.0x01' is given twice"},
        MalformedCase{"FormatsNotArray", modelWith(R"("formats": {})"), "field 'formats' must be an array"},
        MalformedCase{"SeventeenFormats", modelWith(R"("formats": [{})" + repeated(", {}", 16) + "]"),
                      "field 'formats' may hold at most 16 entries"},
        MalformedCase{"FormatNotObject", modelWith(R"("formats": [1])"),
                      "field 'formats[0]' must be an object"},
        MalformedCase{"FormatWithoutName", modelWith(R"("formats": [{"width": 1}])"),
                      "field 'formats[0].name' is missing"},
        MalformedCase{"FormatNameTooLong", formatWith("\"name\": \"" + std::string(52, 'f') + "\""),
                      "field 'formats[0].name' must be at most 51 bytes"},
        MalformedCase{"FormatWidthZero", formatWith(R"("width": 0)"),
                      "field 'formats[0].width' must be 1..65535"},
        MalformedCase{"FormatHeightAbove16Bits", formatWith(R"("height": 65536)"),
                      "field 'formats[0].height' must be 1..65535"},
        MalformedCase{"FormatTransferBits12", formatWith(R"("transferBits": 12)"),
                      "field 'formats[0].transferBits' must be 8 or 16"},
        MalformedCase{"FormatOutputBits16", formatWith(R"("outputBits": 16)"),
                      "field 'formats[0].outputBits' must be 8 or 24"},
        MalformedCase{"FormatPartialNotFlag", formatWith(R"("partial": 1)"),
                      "field 'formats[0].partial' must be true or false"},
        MalformedCase{"FormatMisspeltField", formatWith(R"("maxwidth": 1)"),
                      "unknown field 'formats[0].maxwidth'"},
        MalformedCase{"FormatWiderThanItsMaximum", formatWith(R"("left": 8, "maxWidth": 647)"),
                      "field 'formats[0]': left + width (648) runs past the maximum width"},
        MalformedCase{"FormatTallerThanItsMaximum", formatWith(R"("maxHeight": 479)"),
                      "field 'formats[0]': top + height (480) runs past the maximum height"},
        MalformedCase{"FormatRunningPast16Bits", formatWith(R"("left": 65000)"),
                      "field 'formats[0]': left + width (65640) runs past the maximum width"},
        MalformedCase{"CurrentFormatBeyondTheFormats",
                      modelWith(R"("formats": [{"name": "f", "width": 1, "height": 1, "transferBits": 8,
                                                "outputBits": 8, "pixelCode": 1}], "currentFormat": 1)"),
                      "field 'currentFormat' must be 0..0"},
        MalformedCase{"CurrentFormatWithoutFormats", modelWith(R"("currentFormat": 1)"),
                      "field 'currentFormat' must be 0..0"},
        MalformedCase{"InquiryForFeatureWithoutWord", modelWith(R"("featureInquiry": {"0x80D": 1})"),
                      "field 'featureInquiry' has key '0x80D': not a feature with an inquiry word (0x800 to "
                      "0x830 and 0x880 to 0x88C, steps of 4)"},
        MalformedCase{"InquiryWordAbove32Bits", modelWith(R"("featureInquiry": {"0x800": 4294967296})"),
                      "field 'featureInquiry.0x800' must be 0..4294967295"},
        MalformedCase{"InquiryMaximumAbove12Bits", modelWith(R"("featureInquiry": {"0x800": {"max": 4096}})"),
                      "field 'featureInquiry.0x800.max' must be 0..4095"},
        MalformedCase{"InquiryMinimumAboveMaximum",
                      modelWith(R"("featureInquiry": {"0x81C": {"min": 10, "max": 9}})"),
                      "field 'featureInquiry.0x81C' has min above max"},
        MalformedCase{"InquiryMisspeltFlag", modelWith(R"("featureInquiry": {"0x81C": {"flag28": true}})"),
                      "unknown field 'featureInquiry.0x81C.flag28'"},
        MalformedCase{"InquiryGivenTwice", modelWith(R"("featureInquiry": {"0x800": 1, "2048": 2})"),
                      "field 'featureInquiry' gives key 2048 more than once"},
        MalformedCase{"NoPresets", modelWith(R"("presets": [])"),
                      "field 'presets' must hold at least one preset"},
        MalformedCase{"FivePresets", modelWith(R"("presets": [{}, {}, {}, {}, {}])"),
                      "field 'presets' may hold at most 4 entries"},
        MalformedCase{"PresetFieldMisspelt", modelWith(R"("presets": [{"width": 1}])"),
                      "unknown field 'presets[0].width'"},
        MalformedCase{"PresetGainAboveByte", modelWith(R"("presets": [{"Gain": 256}])"),
                      "field 'presets[0].Gain' must be 0..255"},
        MalformedCase{"ExtendedSaturationAboveByte", modelWith(R"("presets": [{}, {"Saturation": 256}])"),
                      "field 'presets[1].Saturation' must be 0..255"},
        MalformedCase{"PresetWidthAbove16Bits", modelWith(R"("presets": [{"Width": 65536}])"),
                      "field 'presets[0].Width' must be 0..65535"},
        MalformedCase{"ExtendedFieldInBasicLayout",
                      modelWith(R"("firmwareVersion": 1, "presets": [{"Iris": 1}])"),
                      "field 'presets[0].Iris' is not kept in the basic preset layout (firmware version 1)"},
        MalformedCase{"CurrentPresetBeyondThePresets",
                      modelWith(R"("presets": [{}, {}], "currentPreset": 2)"),
                      "field 'currentPreset' must be 0..1"},
        MalformedCase{"SavedPresetIndexAboveByte", modelWith(R"("savedPresetIndexOverride": 256)"),
                      "field 'savedPresetIndexOverride' must be 0..255"},
        MalformedCase{"FrameRateZero", modelWith(R"("frameRate": 0)"), "field 'frameRate' must be 1..1000"},
        MalformedCase{"InformationBlockNotAList", modelWith(R"("informationBlock": 7)"),
                      "field 'informationBlock' must be an array"},
        MalformedCase{"InformationWordAbove32Bits", modelWith(R"("informationBlock": [1, 4294967296])"),
                      "field 'informationBlock[1]' must be 0..4294967295"},
        MalformedCase{"InformationBlockOf65Words",
                      modelWith(R"("informationBlock": [)" + repeated("0, ", 64) + "0]"),
                      "field 'informationBlock' may hold at most 64 entries"}),
    test::caseName<MalformedCase>);

TEST(ModelParsing, SyntaxErrorsSayWhere) {
    ModelResult parsed = parseModel("{\n  \"name\": \"n\",\n  \"serial\": 12,,\n}", "broken.json");
    EXPECT_FALSE(parsed.model);
    EXPECT_EQ(parsed.error.rfind("broken.json: not valid JSON: parse error at line 3, column 16", 0), 0u)
        << parsed.error;
}

TEST(ModelFile, MissingFileNamesThePath) {
    test::TempDir dir;
    std::string path = dir.path() + "/absent.json";
    ModelResult loaded = loadModelFile(path);
    EXPECT_FALSE(loaded.model);
    // The error appends the system's text for the failed open after the path, here the one for a
    // file that does not exist.
    EXPECT_EQ(loaded.error, path + ": cannot open: No such file or directory");
}

// 249 bytes is the longest accepted name, one below the 250 the malformed case refuses.
TEST(ModelParsing, TheLongestNameThatCanBeOpenedIsTaken) {
    ModelResult parsed = parseModel(modelWith("\"name\": \"" + std::string(249, 'n') + "\""), "m.json");
    ASSERT_TRUE(parsed.model) << parsed.error;
    EXPECT_EQ(parsed.model->name.size(), 249u);
}

TEST(ModelFile, OnlyARegularFileIsAModel) {
    test::TempDir dir;
    std::string fifo = dir.path() + "/fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Both a directory and a FIFO are refused. The call is wrapped so the test checks that it
    // returns while no process writes into the FIFO; opening a FIFO for reading would otherwise
    // wait for a writer.
    for (const std::string& path : {dir.path(), fifo}) {
        SCOPED_TRACE(path);
        ModelResult loaded;
        EXPECT_TRUE(testsupport::returnsWithoutAWriter(path, [&] { loaded = loadModelFile(path); }));
        EXPECT_FALSE(loaded.model);
        EXPECT_EQ(loaded.error, path + ": not a regular file");
    }
}

TEST(ModelFile, AFileAboveTheCapIsRefused) {
    test::TempDir dir;
    std::string path = dir.path() + "/large.json";
    // The file is a valid model followed by kMaxModelFileBytes spaces. Trailing whitespace is
    // still valid JSON, so only the file's size can be the reason it is refused.
    std::ofstream(path) << modelWith("") << std::string(kMaxModelFileBytes, ' ');
    ModelResult loaded = loadModelFile(path);
    EXPECT_FALSE(loaded.model);
    EXPECT_EQ(loaded.error, path + ": larger than a model file can be (1 MiB)");
}

TEST(ModelFile, ErrorsInTheFileNameThePath) {
    test::TempDir dir;
    std::string path = dir.path() + "/wrong.json";
    // "0x1000000" is 16777216, one above the 24-bit serial range. The loader reports it with the
    // full path as prefix, as parseModel does with the name it is given.
    std::ofstream(path) << modelWith(R"("serial": "0x1000000")");
    ModelResult loaded = loadModelFile(path);
    EXPECT_FALSE(loaded.model);
    EXPECT_EQ(loaded.error, path + ": field 'serial' must be 0..16777215");
}

}  // namespace
}  // namespace camsim
