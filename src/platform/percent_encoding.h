// The %XX escapes of URLs and form bodies.
#pragma once

#include <string>
#include <string_view>

// Keeps ASCII letters, digits and the given characters.
std::string lwPercentEncode(std::string_view bytes, std::string_view kept = "-._~");

// A "%" without two hexadecimal digits stays, and so does "+".
std::string lwPercentDecode(std::string_view text);
