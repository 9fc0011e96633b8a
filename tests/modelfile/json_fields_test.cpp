// The field rules of model files that the model readers do not pin themselves: what a text may hold.
#include "modelfile/json_fields.h"

#include <gtest/gtest.h>

namespace modelfile {
namespace {

// The text, or the error it is refused with.
std::string textOrError(const std::string& text, std::size_t maxLength = 8) {
    // readText throws ModelError when it refuses a text; catching it turns both outcomes into one
    // string to compare.
    try {
        return readText(json(text), "name", maxLength);
    } catch (const ModelError& error) {
        return error.text;
    }
}

TEST(ReadText, RefusesControlCharactersOfEveryKind) {
    const std::string refused = "field 'name' may not contain control characters";
    // Every case must be refused. The NUL case is built with an explicit length of 3, since a
    // string built from a char pointer alone would end before the NUL.
    for (const std::string& text :
         {std::string("a\tb"), std::string("a\nb"), std::string("a\rb"), std::string("a\0b", 3),
          std::string("a\x1F"), std::string("\x7F"), std::string("a\xC2\x85"), std::string("\xC2\x80"),
          std::string("\xC2\x9F")}) {
        SCOPED_TRACE(::testing::PrintToString(text));
        EXPECT_EQ(textOrError(text), refused);
    }
}

TEST(ReadText, KeepsPrintableTextOfAnyScript) {
    // The limit is raised to 32 here so that length never decides these cases.
    for (const std::string& text : {std::string("a b~"), std::string("\xC2\xA0\xC2\xBF"),
                                    std::string("Камера"), std::string("\xE2\x80\xA8")}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(textOrError(text, 32), text);
    }
}

// The limit counts bytes: 8 pass, 9 fail, and an empty text fails with its own message.
TEST(ReadText, CountsTheLimitInBytes) {
    EXPECT_EQ(textOrError("12345678"), "12345678");
    EXPECT_EQ(textOrError("123456789"), "field 'name' must be at most 8 bytes");
    EXPECT_EQ(textOrError("Камера"), "field 'name' must be at most 8 bytes") << "six letters, twelve bytes";
    EXPECT_EQ(textOrError(""), "field 'name' must be a non-empty text");
}

TEST(ReadOptionalFlag, GivesTheFlagOrTheDefault) {
    // An absent key gives the default; the error names the field as the prefix 'f' and the key
    // joined by a dot.
    const json object = {{"on", true}, {"off", false}, {"text", "yes"}};
    EXPECT_TRUE(readOptionalFlag(object, "on", "f", false));
    EXPECT_FALSE(readOptionalFlag(object, "off", "f", true));
    EXPECT_TRUE(readOptionalFlag(object, "absent", "f", true));
    EXPECT_FALSE(readOptionalFlag(object, "absent", "f", false));
    // ADD_FAILURE runs only if the call returns instead of throwing.
    try {
        readOptionalFlag(object, "text", "f", false);
        ADD_FAILURE() << "a text taken for a flag";
    } catch (const ModelError& error) {
        EXPECT_EQ(error.text, "field 'f.text' must be true or false");
    }
}

}  // namespace
}  // namespace modelfile
