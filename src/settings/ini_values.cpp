#include "settings/ini_values.h"

#include "foundation/text.h"

namespace {

constexpr std::size_t kMaxValueLength = 1022;

std::wstring unquoted(const std::wstring& text) {
    const bool quoted = text.size() >= 2 && text.front() == text.back() && (text[0] == L'"' || text[0] == L'\'');
    return quoted ? text.substr(1, text.size() - 2) : text;
}

}  // namespace

std::wstring qvReadIniString(const LwIniFile& file, const std::wstring& section, const std::wstring& key,
                             const std::wstring& fallback) {
    return unquoted(file.value(section, key).value_or(fallback)).substr(0, kMaxValueLength);
}

int qvReadIniInt(const LwIniFile& file, const std::wstring& section, const std::wstring& key, int fallback) {
    const std::wstring text = qvReadIniString(file, section, key);
    return text.empty() ? fallback : lwLeadingInt(text);
}
