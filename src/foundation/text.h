// Code pages, percent-encoding and numbers read from text whatever the locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/encoding.h"
#include "platform/percent_encoding.h"

// Like atoi and atof: blanks, a sign, then as much of a number as there is, else 0. Too many digits saturate.
int lwLeadingInt(std::string_view text);
int lwLeadingInt(std::wstring_view text);
std::int64_t lwLeadingInt64(std::string_view text);
double lwLeadingDouble(std::string_view text);
double lwLeadingDouble(std::wstring_view text);

// For object keys inside a URL: "/" stays, so that prefixes keep their folders.
std::string lwUrlEncodeString(std::string_view text);
