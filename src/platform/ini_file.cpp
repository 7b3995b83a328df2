#include "platform/ini_file.h"

#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <algorithm>

#include "platform/encoding.h"
#include "platform/files.h"

// Held as UTF-8, where no byte of a Chinese character looks like "]" or "=".
struct LwIniFile::Entries : CSimpleIniA {
    Entries() {
        SetUnicode();
        SetSpaces(false);
    }
};

LwIniFile::LwIniFile(std::wstring path) : path_(std::move(path)), entries_(std::make_unique<Entries>()) {
    const std::string bytes = lwReadFile(path_).value_or("");
    entries_->LoadData(lwIsUtf8(bytes) ? bytes : lwWstringToUtf8(lwAnsiToWstring(bytes)));
}

LwIniFile::~LwIniFile() = default;

std::optional<std::wstring> LwIniFile::value(const std::wstring& section, const std::wstring& key) const {
    const char* found = entries_->GetValue(lwWstringToUtf8(section).c_str(), lwWstringToUtf8(key).c_str());
    return found ? std::optional(lwUtf8ToWstring(found)) : std::nullopt;
}

void LwIniFile::setValue(const std::wstring& section, const std::wstring& key, std::wstring value) {
    // A line break would let a value that came from outside write keys of its own.
    std::ranges::replace(value, L'\r', L' ');
    std::ranges::replace(value, L'\n', L' ');
    entries_->SetValue(lwWstringToUtf8(section).c_str(), lwWstringToUtf8(key).c_str(), lwWstringToUtf8(value).c_str());
}

bool LwIniFile::save() const {
    std::string text;
    return entries_->Save(text) >= SI_OK && lwWriteFile(path_, lwWstringToAnsi(lwUtf8ToWstring(text)));
}
