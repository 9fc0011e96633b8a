// Reading model files: the catalogue, a complete model, and the errors of malformed ones.
#include "camsim/model.h"

#include <fstream>

#include <gtest/gtest.h>

#include "camsim_requests.h"

namespace camsim {
namespace {

using test::PrintTo;
TEST(ModelCatalogue, ColourAndMonoLoadAsDistinctCameras) {
    ModelResult colour = loadModelFile(CAMSIM_MODEL_DIR "/colour.json");
    ModelResult mono = loadModelFile(CAMSIM_MODEL_DIR "/mono.json");
    ASSERT_TRUE(colour.model) << colour.error;
    ASSERT_TRUE(mono.model) << mono.error;
    EXPECT_EQ(colour.model->firmwareVersion, 3u);
    EXPECT_EQ(mono.model->firmwareVersion, 1u);
    EXPECT_NE(colour.model->modelCode, mono.model->modelCode);
    EXPECT_NE(colour.model->serial, mono.model->serial);
    // The presence probe reads register 1 of the register device; both answer it with a value of their own.
    EXPECT_EQ(colour.model->registers.count(1), 1u);
    EXPECT_EQ(mono.model->registers.count(1), 1u);
}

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

TEST(ModelParsing, OptionalFieldsDefaultToZeroAndEmpty) {
    ModelResult parsed =
        parseModel(R"({"name": "n", "modelCode": 1, "serial": 0, "firmwareVersion": 1})", "m.json");
    ASSERT_TRUE(parsed.model) << parsed.error;
    EXPECT_EQ(parsed.model->statusWord, 0u);
    EXPECT_EQ(parsed.model->inputSignals, 0);
    EXPECT_TRUE(parsed.model->registers.empty());
    EXPECT_TRUE(parsed.model->features.empty());
    EXPECT_TRUE(parsed.model->identificationBytes.empty());
}

// A valid model with `extra` merged in after its own fields; a field given twice keeps the later value.
std::string modelWith(const std::string& extra) {
    return R"({"name": "n", "modelCode": 1, "serial": 2, "firmwareVersion": 3)" +
           (extra.empty() ? std::string() : ", " + extra) + "}";
}

struct MalformedCase {
    const char* name;
    std::string text;
    std::string expectedError;
};

class MalformedModelTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedModelTest, IsRefusedNamingTheFileAndTheField) {
    ModelResult parsed = parseModel(GetParam().text, "colour.json");
    EXPECT_FALSE(parsed.model);
    EXPECT_EQ(parsed.error, "colour.json: " + GetParam().expectedError);
}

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
                      "field 'identificationBytes.8' must be 0..255"}),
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
    EXPECT_EQ(loaded.error, path + ": cannot open: No such file or directory");
}

TEST(ModelFile, ADirectoryIsNotAModel) {
    test::TempDir dir;
    ModelResult loaded = loadModelFile(dir.path());
    EXPECT_FALSE(loaded.model);
    EXPECT_EQ(loaded.error, dir.path() + ": cannot read: Is a directory");
}

TEST(ModelFile, ErrorsInTheFileNameThePath) {
    test::TempDir dir;
    std::string path = dir.path() + "/wrong.json";
    std::ofstream(path) << modelWith(R"("serial": "0x1000000")");
    ModelResult loaded = loadModelFile(path);
    EXPECT_FALSE(loaded.model);
    EXPECT_EQ(loaded.error, path + ": field 'serial' must be 0..16777215");
}

}  // namespace
}  // namespace camsim
