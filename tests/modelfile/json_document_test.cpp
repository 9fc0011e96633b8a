// The JSON document of a model file: the same document as the JSON library reads, and every error of the
// text, of any kind, as a text naming the field where there is one.
#include "modelfile/json_document.h"

#include <new>
#include <stdexcept>

#include <gtest/gtest.h>

#include "modelfile/json_fields.h"

namespace modelfile {
namespace {

// The text holds every kind of JSON value, nesting in both lists and objects, a string that looks
// like a hex number and must stay a string, and the largest unsigned 64-bit number, which must not
// count as too large to read.
TEST(JsonDocument, ReadsTheDocumentTheJsonLibraryReads) {
    const std::string text = R"({"name": "n", "list": [1, -2, 2.5, "0x10", true, null, [], {}],
        "nested": {"a": [{"b": 18446744073709551615}], "c": {"d": "e"}}, "empty": ""})";
    std::string error;
    std::optional<json> document = parseDocument(text, error);
    ASSERT_TRUE(document) << error;
    // Equality with json::parse shows an accepted document comes out unchanged.
    EXPECT_EQ(*document, json::parse(text));
    // A bare number is a document too; the root need not be an object.
    EXPECT_EQ(parseDocument("7", error), json(7));
}

// Duplicate keys are checked per object: the same key in sibling objects or in different list
// entries is accepted.
TEST(JsonDocument, KeysMayRepeatInDifferentObjects) {
    std::string error;
    EXPECT_TRUE(parseDocument(R"({"a": {"x": 1}, "b": {"x": 1}, "c": [{"x": 1}, {"x": 2}]})", error))
        << error;
}

// One refused text; its name becomes the test name's suffix through the lambda at the end of the
// instantiation.
struct DocumentErrorCase {
    const char* name;
    std::string text;
    std::string error;  // the whole text, or its start when `prefixOnly`
    bool prefixOnly = false;
};

class JsonDocumentErrorTest : public ::testing::TestWithParam<DocumentErrorCase> {};

TEST_P(JsonDocumentErrorTest, IsAnErrorText) {
    std::string error;
    EXPECT_FALSE(parseDocument(GetParam().text, error));
    // rfind from position 0 returns 0 exactly when error begins with the expected text.
    if (GetParam().prefixOnly) {
        EXPECT_EQ(error.rfind(GetParam().error, 0), 0u) << error;
    } else {
        EXPECT_EQ(error, GetParam().error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonDocumentErrorTest,
    ::testing::Values(
        DocumentErrorCase{"Syntax", "{\n  \"name\": \"n\",\n  \"serial\": 12,,\n}",
                          "not valid JSON: parse error at line 3, column 16: syntax error", true},
        DocumentErrorCase{"Empty", "", "not valid JSON: parse error at line 1, column 1", true},
        DocumentErrorCase{"TrailingText", "{} {}", "not valid JSON: parse error at line 1, column 4", true},
        DocumentErrorCase{"BrokenUtf8", "{\"name\": \"\xFF\"}", "not valid JSON: parse error", true},
        DocumentErrorCase{"RawControlCharacter", "{\"name\": \"a\nb\"}", "not valid JSON: parse error", true},
        DocumentErrorCase{"HugeNumber", R"({"serial": 1e400})",
                          "field 'serial' holds a number too large to read (1e400)"},
        DocumentErrorCase{"HugeNegativeNumber", R"({"formats": [{"width": 1}, {"width": -1e999}]})",
                          "field 'formats[1].width' holds a number too large to read (-1e999)"},
        DocumentErrorCase{"HugeNumberInAList", R"({"informationBlock": [1, 2, 1E+400]})",
                          "field 'informationBlock[2]' holds a number too large to read (1E+400)"},
        DocumentErrorCase{"HugeNumberAfterANestedList", R"({"a": [[1], 1e400]})",
                          "field 'a[1]' holds a number too large to read (1e400)"},
        DocumentErrorCase{"HugeNumberAlone", "1e400", "not valid JSON: number overflow parsing '1e400'"},
        DocumentErrorCase{"KeyTwice", R"({"name": "a", "serial": 1, "name": "b"})",
                          "field 'name' is given twice"},
        DocumentErrorCase{"KeyTwiceInAListedObject", R"({"formats": [{}, {"width": 1, "width": 1}]})",
                          "field 'formats[1].width' is given twice"},
        DocumentErrorCase{"KeyTwiceDeepDown", R"({"a": {"b": {"c": 1, "c": {}}}})",
                          "field 'a.b.c' is given twice"}),
    [](const auto& param) { return std::string(param.param.name); });

// nullopt means success; the reader callback receives the parsed document.
TEST(ReadDocument, HandsTheDocumentToTheReader) {
    json seen;
    EXPECT_EQ(readDocument(R"({"a": 1})", "m.json", [&](const json& document) { seen = document; }),
              std::nullopt);
    EXPECT_EQ(seen, json({{"a", 1}}));
}

// Whatever the reader raises is an error of the file; nothing leaves readDocument.
TEST(ReadDocument, EveryErrorIsATextNamingTheSource) {
    struct Case {
        const char* what;
        std::string text;
        std::function<void(const json&)> read;
        std::string error;
    };
    // Each error comes back prefixed with the source name. The cases cover a field error raised
    // through fail, the JSON library's type and range exceptions, bad_alloc, any other std
    // exception, and an error of the text itself, where the reader does nothing.
    const Case cases[] = {
        {"a field error", "{}", [](const json&) { fail("field 'x' is missing"); },
         "m.json: field 'x' is missing"},
        {"a JSON type error", R"({"a": "text"})", [](const json& d) { (void)d.at("a").get<int>(); },
         "m.json: type must be number, but is string"},
        {"a JSON range error", "[]", [](const json& d) { (void)d.at(3); },
         "m.json: array index 3 is out of range"},
        {"running out of memory", "{}", [](const json&) { throw std::bad_alloc(); },
         "m.json: too large to read (out of memory)"},
        {"any other error", "{}", [](const json&) { throw std::runtime_error("broken"); }, "m.json: broken"},
        {"a document error", R"({"serial": 1e400})", [](const json&) {},
         "m.json: field 'serial' holds a number too large to read (1e400)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readDocument(c.text, "m.json", c.read), c.error);
    }
}

}  // namespace
}  // namespace modelfile
