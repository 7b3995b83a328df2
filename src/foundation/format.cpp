#include "foundation/format.h"

namespace {

constexpr std::size_t kMaxLength = 4095;

template <typename Text>
Text cut(Text text) {
    text.resize(std::min({text.size(), text.find(typename Text::value_type()), kMaxLength}));
    return text;
}

}  // namespace

std::string qvFormatArguments(std::string_view format, fmt::printf_args arguments) {
    return cut(fmt::vsprintf(fmt::string_view(format), arguments));
}

std::wstring qvFormatArguments(std::wstring_view format, fmt::wprintf_args arguments) {
    return cut(fmt::vsprintf(fmt::wstring_view(format), arguments));
}
