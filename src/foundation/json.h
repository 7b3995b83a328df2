// Reading JSON by paths such as "data.list[2].name", tolerating missing members, wrong types and numbers sent as
// strings. Nothing here throws.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <string_view>

bool lwJsonParse(const std::string& text, Json::Value& root);

// One line, members sorted by name.
std::string lwJsonWrite(const Json::Value& value);

const Json::Value& lwJsonFind(const Json::Value& root, std::string_view path,
                              const Json::Value& fallback = Json::Value::nullSingleton());

int lwJsonGetInt(const Json::Value& root, std::string_view path);
std::int64_t lwJsonGetInt64(const Json::Value& root, std::string_view path);
double lwJsonGetDouble(const Json::Value& root, std::string_view path, double fallback = 0);
std::string lwJsonGetString(const Json::Value& root, std::string_view path, const std::string& fallback = {});
