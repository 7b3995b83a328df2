// An INI file held in memory. Keys that nobody asks for survive a save.
#pragma once

#include <memory>
#include <optional>
#include <string>

class LwIniFile {
public:
    // Reads the ANSI code page or UTF-8; a missing file is an empty one.
    explicit LwIniFile(std::wstring path);
    ~LwIniFile();

    std::optional<std::wstring> value(const std::wstring& section, const std::wstring& key) const;
    void setValue(const std::wstring& section, const std::wstring& key, std::wstring value);

    // Replaces the file at one stroke, in the ANSI code page.
    bool save() const;

private:
    struct Entries;

    std::wstring path_;
    std::unique_ptr<Entries> entries_;
};
