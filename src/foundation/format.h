// printf-style formatting that is type-safe and ignores the locale. "%s" takes any string of the format's own width.
#pragma once

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <string>
#include <string_view>

std::string qvFormatArguments(std::string_view format, fmt::printf_args arguments);
std::wstring qvFormatArguments(std::wstring_view format, fmt::wprintf_args arguments);

// Both cut their result at 4095 characters, so long texts are joined rather than formatted.
template <typename... Arguments>
std::string qvFormatString(std::string_view format, const Arguments&... arguments) {
    return qvFormatArguments(format, fmt::make_format_args<fmt::printf_context>(arguments...));
}

template <typename... Arguments>
std::wstring qvFormatWstring(std::wstring_view format, const Arguments&... arguments) {
    return qvFormatArguments(format, fmt::make_format_args<fmt::wprintf_context>(arguments...));
}
