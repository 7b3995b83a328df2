// Texts and integers of an INI file, read the way that operators who edit it by hand expect.
#pragma once

#include <string>

#include "platform/ini_file.h"

// Without the quotes that may surround it, and cut at 1022 characters.
std::wstring qvReadIniString(const LwIniFile& file, const std::wstring& section, const std::wstring& key,
                             const std::wstring& fallback = {});

// A key that is missing or empty gives the fallback; a text that starts with no number gives 0.
int qvReadIniInt(const LwIniFile& file, const std::wstring& section, const std::wstring& key, int fallback);
