// Cutting and completing paths and URLs as texts. Both "/" and "\" count as separators.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

// What follows the last separator, and everything up to and including it.
std::string lwFileName(std::string_view path);
std::wstring lwFileName(std::wstring_view path);
std::string lwDirName(std::string_view path);
std::wstring lwDirName(std::wstring_view path);

// The file name before its last point, and from that point on (".jpg", or empty).
std::wstring lwFileStem(std::wstring_view path);
std::wstring lwFileExtension(std::wstring_view path);

std::string lwWithTrailingSlash(std::string path);
std::wstring lwWithTrailingBackslash(std::wstring path);  // appends this platform's separator
std::wstring lwWithoutTrailingSlash(std::wstring path);
