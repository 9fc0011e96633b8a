// The JSON document of a model file. Every error of reading it, of any kind, becomes an error text that
// names the source and, where there is one, the field: the text is no JSON, a number does not fit
// (1e400), an object gives a key twice (the later value would silently win). Nothing is thrown out.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace modelfile {

using nlohmann::json;

// The document of `text`; nullopt with the reason in `error` (without a source name), e.g.
// "not valid JSON: parse error at line 3, column 16: …", "field 'serial' holds a number too large to
// read (1e400)", "field 'registers.0x01' is given twice".
std::optional<json> parseDocument(const std::string& text, std::string& error);

// Parses `text` and hands the document to `read`, which raises ModelError (json_fields.h) for a field
// that breaks its rule. The error text, "<sourceName>: <what is wrong>", when the text is no document,
// or `read` raises ModelError or any other error (running out of memory included); nullopt when `read`
// returned.
std::optional<std::string> readDocument(const std::string& text, const std::string& sourceName,
                                        const std::function<void(const json&)>& read);

}  // namespace modelfile
