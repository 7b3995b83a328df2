#include "foundation/format.h"

namespace {

constexpr std::size_t kMaxLength = 4095;

template <typename Text>
Text cut(Text text) {
    text.resize(std::min({text.size(), text.find(typename Text::value_type()), kMaxLength}));
    return text;
}

// fmt refuses a format that does not fit its arguments by throwing, which no log line is worth.
template <typename Char, typename Arguments>
std::basic_string<Char> formatted(std::basic_string_view<Char> format, Arguments arguments) {
    try {
        return cut(fmt::vsprintf(fmt::basic_string_view<Char>(format), arguments));
    } catch (const fmt::format_error&) {
        return cut(std::basic_string<Char>(format));
    }
}

}  // namespace

std::string qvFormatArguments(std::string_view format, fmt::printf_args arguments) {
    return formatted(format, arguments);
}

std::wstring qvFormatArguments(std::wstring_view format, fmt::wprintf_args arguments) {
    return formatted(format, arguments);
}
