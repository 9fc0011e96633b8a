#include "modelfile/json_document.h"

#include <new>
#include <vector>

#include "modelfile/json_fields.h"

namespace modelfile {

namespace {

// nlohmann's messages start with "[json.exception.parse_error.101] "; the rest says where and what.
std::string withoutTag(const char* what) {
    std::string text = what;
    auto tagEnd = text.find("] ");
    return text.rfind("[json.exception.", 0) == 0 && tagEnd != std::string::npos ? text.substr(tagEnd + 2)
                                                                                 : text;
}

constexpr int kNumberOverflow = 406;  // nlohmann's out_of_range id for a number beyond a double

// Builds the document from the parser's events, as nlohmann's own DOM builder does, and keeps the path to
// the value being read, so that an error names its field.
class DocumentBuilder final : public nlohmann::json_sax<json> {
public:
    explicit DocumentBuilder(json& root) : root_(root) {}

    const std::string& error() const { return error_; }

    bool null() override { return place(nullptr); }
    bool boolean(bool value) override { return place(value); }
    bool number_integer(number_integer_t value) override { return place(value); }
    bool number_unsigned(number_unsigned_t value) override { return place(value); }
    bool number_float(number_float_t value, const string_t&) override { return place(value); }
    bool string(string_t& value) override { return place(std::move(value)); }
    bool binary(binary_t& value) override { return place(json::binary(std::move(value))); }

    bool start_object(std::size_t) override { return open(json::object()); }
    bool start_array(std::size_t) override { return open(json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& key) override {
        Level& level = levels_.back();
        if (level.container->contains(key)) {
            level.key = key;
            error_ = fieldName(path()) + " is given twice";
            return false;
        }
        level.member = &(*level.container)[key];
        level.key = std::move(key);
        return true;
    }

    bool parse_error(std::size_t, const std::string& token, const json::exception& error) override {
        std::string field = path();
        if (error.id == kNumberOverflow && !field.empty()) {
            error_ = fieldName(field) + " holds a number too large to read (" + token + ")";
        } else {
            error_ = "not valid JSON: " + withoutTag(error.what());
        }
        return false;
    }

private:
    struct Level {
        json* container;
        json* member = nullptr;  // objects: where the value of the last key goes
        std::string key;         // objects: the last key
    };

    // Where the next value goes; nullptr before the document begins.
    json* slot() {
        if (levels_.empty()) {
            return &root_;
        }
        Level& level = levels_.back();
        if (level.container->is_array()) {
            level.container->push_back(nullptr);
            return &level.container->back();
        }
        return level.member;
    }

    bool place(json value) {
        *slot() = std::move(value);
        return true;
    }

    bool open(json container) {
        json* at = slot();
        *at = std::move(container);
        levels_.push_back(Level{at, nullptr, {}});
        return true;
    }

    bool close() {
        levels_.pop_back();
        return true;
    }

    // "formats[1].width": the value the parser is at. An array's index is that of its open element,
    // or of the next one when the array itself is innermost.
    std::string path() const {
        std::string text;
        for (std::size_t i = 0; i < levels_.size(); ++i) {
            const Level& level = levels_[i];
            if (level.container->is_array()) {
                std::size_t count = level.container->size();
                std::size_t index = i + 1 < levels_.size() && count > 0 ? count - 1 : count;
                text.append("[").append(std::to_string(index)).append("]");
            } else {
                text = subfield(text, level.key);
            }
        }
        return text;
    }

    json& root_;
    std::vector<Level> levels_;
    std::string error_;
};

}  // namespace

std::optional<json> parseDocument(const std::string& text, std::string& error) {
    json document;
    DocumentBuilder builder(document);
    if (!json::sax_parse(text, &builder)) {
        error = builder.error();
        return std::nullopt;
    }
    return document;
}

std::optional<std::string> readDocument(const std::string& text, const std::string& sourceName,
                                        const std::function<void(const json&)>& read) {
    std::string error;
    try {
        if (std::optional<json> document = parseDocument(text, error)) {
            read(*document);
            return std::nullopt;
        }
    } catch (const ModelError& failure) {
        error = failure.text;
    } catch (const std::bad_alloc&) {
        error = "too large to read (out of memory)";
    } catch (const std::exception& failure) {
        error = withoutTag(failure.what());
    }
    return sourceName + ": " + error;
}

}  // namespace modelfile
