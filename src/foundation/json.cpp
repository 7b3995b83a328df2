#include "foundation/json.h"

#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <optional>

#include "foundation/text.h"

namespace {

constexpr std::string_view kSeparators = ".[]";

struct Token {
    std::string_view text;
    bool isIndex = false;
};

std::optional<Token> lwJsonNextToken(std::string_view& path) {
    path.remove_prefix(std::min(path.find_first_not_of(kSeparators), path.size()));
    if (path.empty())
        return std::nullopt;
    const std::string_view text = path.substr(0, path.find_first_of(kSeparators));
    path.remove_prefix(text.size());
    return Token{text, path.starts_with(']')};
}

const Json::Value* child(const Json::Value& parent, const Token& token) {
    if (! token.isIndex)
        return parent.isObject() ? parent.find(token.text.data(), token.text.data() + token.text.size()) : nullptr;
    const Json::ArrayIndex index = lwLeadingInt(token.text.substr(0, token.text.find_first_not_of("0123456789")));
    return parent.isArray() && index < parent.size() ? &parent[index] : nullptr;
}

const Json::Value* find(const Json::Value& root, std::string_view path) {
    const Json::Value* value = &root;
    for (auto token = lwJsonNextToken(path); token && value; token = lwJsonNextToken(path))
        value = child(*value, *token);
    return value;
}

template <typename T, typename FromText>
T get(const Json::Value& root, std::string_view path, T fallback, FromText fromText) {
    const Json::Value* value = find(root, path);
    if (! value || value->isArray() || value->isObject())
        return fallback;
    try {
        return value->isString() ? fromText(value->asString()) : value->as<T>();
    } catch (const Json::Exception&) {
        return fallback;
    }
}

}  // namespace

bool lwJsonParse(const std::string& text, Json::Value& root) {
    try {
        return Json::Reader().parse(text, root, false);
    } catch (const Json::Exception&) {  // nested too deeply
        return false;
    }
}

std::string lwJsonWrite(const Json::Value& value) {
    Json::FastWriter writer;
    writer.omitEndingLineFeed();
    return writer.write(value);
}

const Json::Value& lwJsonFind(const Json::Value& root, std::string_view path, const Json::Value& fallback) {
    const Json::Value* value = find(root, path);
    return value ? *value : fallback;
}

int lwJsonGetInt(const Json::Value& root, std::string_view path) {
    return get(root, path, 0, [](const std::string& text) { return lwLeadingInt(text); });
}

std::int64_t lwJsonGetInt64(const Json::Value& root, std::string_view path) {
    return get<Json::Int64>(root, path, 0, lwLeadingInt64);
}

double lwJsonGetDouble(const Json::Value& root, std::string_view path, double fallback) {
    return get(root, path, fallback, [](const std::string& text) { return lwLeadingDouble(text); });
}

std::string lwJsonGetString(const Json::Value& root, std::string_view path, const std::string& fallback) {
    return get(root, path, fallback, [](std::string text) { return text; });
}
